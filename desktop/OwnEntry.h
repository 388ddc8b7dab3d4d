#pragma once

#include "OwnEntryError.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <optional>

// The launcher's own place in the desktop's applications menu: a desktop entry that
// starts the bundle it runs from, and the bundle's icons in the user's hicolor theme.
// Put in place at every start of the window application, so that it follows the
// bundle when it moves. An entry of the same name that the launcher did not write is
// the user's and is never changed.
namespace kestu::OwnEntry {

// The desktop id without ".desktop", and the icon's name in the theme.
inline const QString name = QStringLiteral("dk.quorelmedia.kestulauncher");
// The key whose line marks an entry as the launcher's; its value is the bundle's path.
inline const QString markerKey = QStringLiteral("X-Kestu-Bundle");
// The class the window has under X11: the application name main() sets.
inline const QString windowClass = QStringLiteral("Kestu Vezuzudi");

// "<data>/applications/dk.quorelmedia.kestulauncher.desktop" and "<data>/icons/hicolor",
// data being XDG_DATA_HOME (else ~/.local/share).
QString desktopFile();
QString iconTheme();

// The bundle's icons, laid out as the theme lays them out:
// "<bundle>/Contents/Resources/icons/hicolor/<size>x<size>/apps/<name>.png" and
// "scalable/apps/<name>.svg".
QString bundleIcons(const QString &bundle);
// The bundle's PNG of that size, when it has one.
std::optional<QString> iconFile(const QString &bundle, int pixels);

// The entry that starts `program`, the executable of the bundle at `bundle`.
QString text(const QString &bundle, const QString &program);

// The system's entry of the launcher (a package's, in the folders of XDG_DATA_DIRS),
// when the one the desktop finds first starts `program`: its TryExec (else Exec's
// program), looked up on PATH when it is a bare name, is that same file.
std::optional<QString> systemEntryFor(const QString &program);

// Writes the entry and copies the bundle's icons into the theme, each file atomically
// and only when its content differs. Returns the files written (none when everything
// was in place already). An entry without the marker stops it before anything is
// written. Where the system's entry starts `program` already, nothing is written, and a
// marked entry in the user's folder goes: it would hide the system's.
Result<QStringList, OwnEntryError> place(const QString &bundle, const QString &program);
// The same for the running program's bundle (MainBundle); nothing without one.
Result<QStringList, OwnEntryError> placeForThisProgram();

} // namespace kestu::OwnEntry
