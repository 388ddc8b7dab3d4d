#pragma once

// The screen of an X display, read with Xlib: the test's own process stays on the
// offscreen platform and looks at the real window through the X server.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>

namespace kestu::test {

// The whole screen; a null image when the display does not answer.
QImage grabScreen(const QByteArray &display);
bool displayAnswers(const QByteArray &display);

// A window's WM_CLASS: its instance and class names; empty when it has none.
QStringList windowClass(const QByteArray &display, unsigned long window);
// The sizes of the pictures in a window's _NET_WM_ICON.
QList<QSize> windowIconSizes(const QByteArray &display, unsigned long window);

} // namespace kestu::test
