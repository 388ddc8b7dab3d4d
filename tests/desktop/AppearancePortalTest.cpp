#include "desktop/AppearancePortal.h"

#include "support/Eventually.h"
#include "support/SessionBus.h"
#include "support/StandInPortal.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

using namespace kestu;

using kestu::test::eventually;
using kestu::test::SessionBus;
using kestu::test::StandInPortal;

namespace {

const QString appearanceSpace = QStringLiteral("org.freedesktop.appearance");
const QString gnomeSpace = QStringLiteral("org.gnome.desktop.interface");

class AppearancePortalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SessionBus::isInstalled())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus.isRunning());
    }
    void TearDown() override { QDBusConnection::disconnectFromBus("client"); }

    QDBusConnection client() { return QDBusConnection::connectToBus(bus.address(), "client"); }

    SessionBus bus;
};

// The desktop's settings as the portal holds them at start, and what they amount to.
struct SettingsCase {
    const char *name;
    QVariantMap settings;
    AppearancePreferences expected;
};

AppearancePreferences preferences(std::optional<bool> dark, bool contrast, bool motion, double scaling = 1.0,
                                  std::optional<double> font = std::nullopt)
{
    return {dark, contrast, motion, scaling, font};
}

class AppearanceSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(AppearanceSettings, AmountToThePreferences)
{
    EXPECT_EQ(AppearancePortal::fromSettings(GetParam().settings), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppearanceSettings,
    ::testing::Values(
        SettingsCase{"nothing", {}, preferences(std::nullopt, false, false)},
        SettingsCase{"noPreference", {{"org.freedesktop.appearance color-scheme", 0u}}, preferences(std::nullopt, false, false)},
        SettingsCase{"dark", {{"org.freedesktop.appearance color-scheme", 1u}}, preferences(true, false, false)},
        SettingsCase{"light", {{"org.freedesktop.appearance color-scheme", 2u}}, preferences(false, false, false)},
        SettingsCase{"unknownScheme", {{"org.freedesktop.appearance color-scheme", 7u}}, preferences(std::nullopt, false, false)},
        SettingsCase{"highContrast", {{"org.freedesktop.appearance contrast", 1u}}, preferences(std::nullopt, true, false)},
        SettingsCase{"gnomeHighContrast", {{"org.gnome.desktop.a11y.interface high-contrast", true}},
                     preferences(std::nullopt, true, false)},
        SettingsCase{"reducedMotion", {{"org.freedesktop.appearance reduced-motion", 1u}}, preferences(std::nullopt, false, true)},
        SettingsCase{"gnomeAnimationsOff", {{"org.gnome.desktop.interface enable-animations", false}},
                     preferences(std::nullopt, false, true)},
        SettingsCase{"gnomeAnimationsOn", {{"org.gnome.desktop.interface enable-animations", true}},
                     preferences(std::nullopt, false, false)},
        SettingsCase{"largeText",
                     {{"org.gnome.desktop.interface text-scaling-factor", 1.25},
                      {"org.gnome.desktop.interface font-name", "Noto Sans Bold 14.5"}},
                     preferences(std::nullopt, false, false, 1.25, 14.5)},
        SettingsCase{"fontWithoutSize", {{"org.gnome.desktop.interface font-name", "Cantarell"}},
                     preferences(std::nullopt, false, false)},
        SettingsCase{"zeroScaling", {{"org.gnome.desktop.interface text-scaling-factor", 0.0}},
                     preferences(std::nullopt, false, false)}),
    [](const auto &info) { return std::string(info.param.name); });

// Read from the portal at start, then changed live by SettingChanged; other
// namespaces' changes and repeats of the same value say nothing.
TEST_F(AppearancePortalTest, ReadsThePortalAndFollowsItsChanges)
{
    StandInPortal portal(bus.address());
    ASSERT_TRUE(portal.isServing());
    portal.set(appearanceSpace, "color-scheme", 1u);
    portal.set(appearanceSpace, "contrast", 1u);
    portal.set(gnomeSpace, "enable-animations", false);
    portal.set(gnomeSpace, "font-name", "Cantarell 11");
    portal.set("org.example.other", "color-scheme", 2u);

    AppearancePortal reader(client());
    int changed = 0;
    QObject::connect(&reader, &AppearancePortal::changed, [&] { ++changed; });
    ASSERT_TRUE(eventually([&] { return reader.isAvailable(); }));
    EXPECT_EQ(reader.preferences(), preferences(true, true, true, 1.0, 11.0));
    EXPECT_EQ(changed, 1);

    portal.change(appearanceSpace, "color-scheme", 2u);
    ASSERT_TRUE(eventually([&] { return reader.preferences().dark == false; }));
    portal.change(appearanceSpace, "contrast", 0u);
    portal.change(gnomeSpace, "enable-animations", true);
    portal.change(gnomeSpace, "text-scaling-factor", 1.5);
    ASSERT_TRUE(eventually([&] { return reader.preferences().textScaling == 1.5; }));
    EXPECT_EQ(reader.preferences(), preferences(false, false, false, 1.5, 11.0));
    EXPECT_EQ(changed, 5);

    portal.change("org.example.other", "color-scheme", 1u);
    portal.change(gnomeSpace, "text-scaling-factor", 1.5);
    portal.change(appearanceSpace, "color-scheme", 0u);
    ASSERT_TRUE(eventually([&] { return !reader.preferences().dark.has_value(); }));
    EXPECT_EQ(changed, 6);
    EXPECT_EQ(portal.readAllCalls(), 1);
}

// A desktop without a portal at start: nothing is preferred. One that comes later
// is followed from its first change on (the reader does not ask it again itself).
TEST_F(AppearancePortalTest, APortalThatComesLaterIsFollowedFromItsFirstChange)
{
    AppearancePortal reader(client());
    int changed = 0;
    QObject::connect(&reader, &AppearancePortal::changed, [&] { ++changed; });
    // One round trip on the same connection: the bus has turned the read away by then.
    EXPECT_FALSE(client().interface()->isServiceRegistered("org.freedesktop.portal.Desktop").value());
    StandInPortal late(bus.address());
    ASSERT_TRUE(late.isServing());
    late.set(appearanceSpace, "contrast", 1u);
    late.change(appearanceSpace, "color-scheme", 1u);
    ASSERT_TRUE(eventually([&] { return reader.preferences().dark == true; }));
    EXPECT_FALSE(reader.isAvailable());
    EXPECT_FALSE(reader.preferences().highContrast);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(late.readAllCalls(), 0);
}

} // namespace
