#pragma once

#include "DesktopEntryError.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace kestu::PublicFile {

// Writes a file the desktop reads (a menu entry, an icon): in one step (the old file
// or none until the new one is whole), mode 0644 whatever the umask, its folder made
// when missing.
Result<void, DesktopEntryError> write(const QString &path, const QByteArray &bytes);

} // namespace kestu::PublicFile
