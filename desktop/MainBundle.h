#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace kestu::MainBundle {

// The running program's app bundle: the folder two levels above the executable when
// it ends in ".app"; nothing otherwise (then the program has no identity of its own).
std::optional<QString> path();

// The bundle's Contents/Info.plist; empty without a bundle or a readable file.
QVariantMap info();

// What the desktop starts to run this program: the bundle's
// Contents/MacOS/<CFBundleExecutable> when that is a plain file name, so that it stays
// true when the bundle is replaced by an update; else the program's own path.
QString executable();

// Whether the launcher may swap the bundle at `bundle` for a newer release: it does not
// lie under /usr, where the system's package manager keeps what it owns (root could
// write there, but a swap would leave the package's files and records at odds), and the
// user can write both the bundle and the folder holding it.
bool isReplaceableByUser(const QString &bundle);

} // namespace kestu::MainBundle
