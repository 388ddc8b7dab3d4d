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
    EXPECT_TRUE(AppDelegate::hidesWindowAtLaunch(true, true));
    EXPECT_FALSE(AppDelegate::hidesWindowAtLaunch(true, false));
    EXPECT_FALSE(AppDelegate::hidesWindowAtLaunch(false, true));
}

} // namespace
