#include "AppDelegate.h"

#include <gtest/gtest.h>

using namespace kestu;

namespace {

TEST(AppDelegate, ClosingAndLoginLaunch)
{
    struct Case {
        bool stays, tray, quits;
    };
    for (const Case c : {Case{true, true, false}, Case{false, true, true}, Case{true, false, true},
                         Case{false, false, true}})
        EXPECT_EQ(AppDelegate::quitsAfterLastWindowClosed(c.stays, c.tray), c.quits) << c.stays << c.tray;
}

// Hidden only when a tray holds the menu-bar extra: a login launch on a desktop
// without one would otherwise leave nothing to show, and the application would end.
TEST(AppDelegate, ALoginLaunchHidesTheWindowOnlyIntoATray)
{
    struct Case {
        bool login, stays, tray, hides;
    };
    for (const Case c : {Case{true, true, true, true}, Case{true, true, false, false}, Case{true, false, true, false},
                         Case{false, true, true, false}, Case{true, false, false, false}}) {
        EXPECT_EQ(AppDelegate::hidesWindowAtLaunch(c.login, c.stays, c.tray), c.hides)
            << c.login << c.stays << c.tray;
        // Whatever the start did, the process is left with a window or a tray icon.
        if (c.hides) {
            EXPECT_FALSE(AppDelegate::quitsAfterLastWindowClosed(c.stays, c.tray));
        }
    }
}

} // namespace
