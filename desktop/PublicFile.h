#pragma once

#include "DesktopEntryError.h"
#include "platform/NoFollowFolder.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Files the desktop reads (menu entries, icons) under the user's data folder. The
// data folder itself is the user's choice and is followed; every level below it
// ("applications", "icons/hicolor/48x48/apps") is walked without following a link, and
// one that is a link is refused (`linked`): what lies behind it is not the menu's.
namespace kestu::PublicFile {

// The folder `relative` ("/"-separated) below `root`, made when missing and `make`
// (each level with the umask's mode). Without `make`, a missing level gives nothing
// and no error.
Result<std::optional<NoFollowFolder>, DesktopEntryError> folder(const QString &root, const QString &relative,
                                                                bool make);

// Writes the file `relative` below `root` in one step (the old file or none until the
// new one is whole), mode 0644 whatever the umask, its folders made when missing. A
// link under the file's name is replaced, never written through.
Result<void, DesktopEntryError> write(const QString &root, const QString &relative, const QByteArray &bytes);

// Removes the file `relative` below `root` (a link there as a link); nothing there is
// no failure.
Result<void, DesktopEntryError> remove(const QString &root, const QString &relative);

} // namespace kestu::PublicFile
