#pragma once

#include <QStringList>

namespace kestu::AppDelegate {

// The start was the login item's: "-loginLaunch YES" among the arguments.
bool isLoginLaunch();

// Whether a start hides the window and leaves only the menu-bar extra: a login launch
// with the extra on, and a tray to hold it (without one the window is all there is).
bool hidesWindowAtLaunch(bool loginLaunch, bool staysInMenuBar, bool trayAvailable);

// Whether closing the last window ends the application. Staying in the menu bar needs
// a tray to stay in: without one the process would be left with nothing to show.
bool quitsAfterLastWindowClosed(bool staysInMenuBar, bool trayAvailable);

} // namespace kestu::AppDelegate
