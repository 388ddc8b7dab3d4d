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

} // namespace kestu::MainBundle
