#include "AppDelegate.h"

#include "desktop/Defaults.h"

namespace kestu::AppDelegate {

bool isLoginLaunch()
{
    return Defaults::argument(QStringLiteral("loginLaunch")) == QStringLiteral("YES");
}

bool hidesWindowAtLaunch(bool loginLaunch, bool staysInMenuBar, bool trayAvailable)
{
    return loginLaunch && staysInMenuBar && trayAvailable;
}

bool quitsAfterLastWindowClosed(bool staysInMenuBar, bool trayAvailable)
{
    return !(staysInMenuBar && trayAvailable);
}

} // namespace kestu::AppDelegate
