#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

// The launcher's own icon, drawn from its SVG (ui/appicon/), which the bundle also
// carries as PNGs: for the window, the tray and the views (LauncherIcon.qml).
namespace kestu::LauncherIcon {

// ":/kestu/appicon/dk.quorelmedia.kestulauncher.svg"
QString file();

// The icon at a size in pixels; null for a size below 1.
QImage image(int pixels);

// The icon with a dot in `badge` at its top right corner, for the tray while there is
// something to tell.
QImage badged(int pixels, const QColor &badge);

// Every size a window decoration or a tray asks for, 16 to 512 pixels.
QIcon icon();

} // namespace kestu::LauncherIcon
