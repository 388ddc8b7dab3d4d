// An administrator's settings for every user of the machine: a file of the user's format
// in a folder of XDG_CONFIG_DIRS gives defaults beneath the user's own, and fixes the
// keys it lists under "laaste".
#include "model/AppSettings.h"
#include "model/ModelPaths.h"
#include "desktop/Defaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace kestu;

namespace {

// Suite name shared by the system file in XDG_CONFIG_DIRS and the user's file in the config
// folder; both files are this name with an .ini ending.
const QString policySuite = QStringLiteral("test.policy");
const QString internal = QStringLiteral("https://intern.example/kestu/katalog.json");

class SettingsPolicy : public ::testing::Test {
protected:
    // XDG_CONFIG_DIRS is pointed at a fresh temporary folder for each test, so the file from
    // writeSystem is the only policy seen; TearDown restores the saved value.
    void SetUp() override
    {
        saved = qgetenv("XDG_CONFIG_DIRS");
        qputenv("XDG_CONFIG_DIRS", system.path().toLocal8Bit());
        Defaults::removeSuite(policySuite);
    }
    void TearDown() override
    {
        // Clears the command-line arguments a test set through the static setter, so they do not
        // reach the next test.
        Defaults::setArguments({});
        Defaults::removeSuite(policySuite);
        qputenv("XDG_CONFIG_DIRS", saved);
    }
    void writeSystem(const QByteArray &text)
    {
        QFile file(system.filePath(policySuite + ".ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    static void writeUser(const QVariantMap &values)
    {
        // Writes straight into the user's ini file with QSettings, without going through Defaults,
        // to play the part of choices the user stored earlier.
        QSettings user(Defaults::configFolder() + "/" + policySuite + ".ini", QSettings::IniFormat);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            user.setValue(it.key(), it.value());
    }

    QTemporaryDir system;
    QByteArray saved;
};

TEST_F(SettingsPolicy, TheAddressAndAutomaticInstallsFollowTheAdministrator)
{
    writeSystem("[General]\n"
                "katalog=" + internal.toUtf8() + "\n"
                "installerAutomatisk=false\n"
                "givBesked=false\n"
                "laaste=katalog, installerAutomatisk\n");
    writeUser({{"katalog", "https://mine.example/k.json"}, {"installerAutomatisk", true}});
    // Command-line values are given as well, so the test shows that a lock beats both the user's
    // file and the arguments.
    Defaults::setArguments({"prog", "-katalog", "/tmp/other.json", "-installerAutomatisk", "YES"});
    Defaults defaults(policySuite);
    AppSettings settings(defaults);

    // isLocked takes property names while laaste lists stored keys; a name that matches no setting
    // is simply not locked.
    EXPECT_TRUE(settings.isLocked("catalog"));
    EXPECT_TRUE(settings.isLocked("installsAutomatically"));
    EXPECT_FALSE(settings.isLocked("notifies"));
    EXPECT_FALSE(settings.isLocked("noSuchSetting"));
    EXPECT_EQ(settings.lockedAddress(), internal);
    EXPECT_FALSE(settings.installsAutomatically()) << "neither the user's file nor the command line";
    // With no address passed in, ModelPaths::resolve picks the locked address.
    EXPECT_EQ(ModelPaths::resolve(defaults, "dk.x", std::nullopt, std::nullopt).address, QUrl(internal));

    // The switch cannot be turned on, and says so again to those who read it.
    int announced = 0;
    QObject::connect(&settings, &AppSettings::installsAutomaticallyChanged, [&] { ++announced; });
    // Setting a locked switch leaves its value unchanged but still emits the change signal once,
    // so a bound view is told the value again.
    settings.setInstallsAutomatically(true);
    EXPECT_FALSE(settings.installsAutomatically());
    EXPECT_EQ(announced, 1);

    // What is not locked is a default: the user's choice goes above it.
    EXPECT_FALSE(settings.notifies());
    settings.setNotifies(true);
    EXPECT_TRUE(settings.notifies());
    // A fresh AppSettings over the same defaults reads the user's choice, so the unlocked value
    // was stored above the system default.
    EXPECT_TRUE(AppSettings(defaults).notifies());
}

TEST_F(SettingsPolicy, WithoutALockTheUsersAddressWins)
{
    // Without laaste, the system address is only a default: it applies until the user stores an
    // address of their own.
    writeSystem("[General]\nkatalog=" + internal.toUtf8() + "\n");
    Defaults defaults(policySuite);
    EXPECT_EQ(ModelPaths::resolve(defaults, "dk.x", std::nullopt, std::nullopt).address, QUrl(internal));
    // lockedAddress is empty whenever the address key is not listed as locked.
    EXPECT_EQ(AppSettings(defaults).lockedAddress(), QString());
    defaults.setValue("katalog", "https://mine.example/k.json");
    EXPECT_EQ(ModelPaths::resolve(defaults, "dk.x", std::nullopt, std::nullopt).address,
              QUrl("https://mine.example/k.json"));
}

// One locked switch: its property name, its stored key, and pointers to its getter and setter. A
// null setter means there is no setter to try.
struct LockCase {
    const char *setting;
    const char *key;
    bool (AppSettings::*read)() const;
    void (AppSettings::*write)(bool);
};

class SettingsLocks : public SettingsPolicy, public ::testing::WithParamInterface<LockCase> {};

// Each of them is fixed at what the administrator chose, against the user's opposite.
TEST_P(SettingsLocks, ALockedSwitchKeepsTheAdministratorsValue)
{
    const LockCase &c = GetParam();
    const QByteArray key = c.key;
    // Each switch is tried with the administrator choosing false and then true, while the user's
    // file and the command line always ask for the opposite, so a pass cannot come from a default
    // that happens to match.
    for (const bool chosen : {false, true}) {
        writeSystem("[General]\n" + key + "=" + (chosen ? "true" : "false") + "\nlaaste=" + key + "\n");
        writeUser({{c.key, !chosen}});
        // For chosen true, the arguments become prog, -key and NO; for false, YES.
        Defaults::setArguments({"prog", "-" + QString(c.key), chosen ? "NO" : "YES"});
        Defaults defaults(policySuite);
        AppSettings settings(defaults);
        EXPECT_TRUE(settings.isLocked(c.setting)) << c.setting;
        EXPECT_EQ((settings.*c.read)(), chosen) << c.setting;
        // updatesItself has a null setter, so only its read is checked.
        if (c.write) {
            (settings.*c.write)(!chosen);
            EXPECT_EQ((settings.*c.read)(), chosen) << c.setting;
        }
    }
}

// Each case is named after its setting field.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLocks,
    ::testing::Values(
        LockCase{"checksAutomatically", "tjekAutomatisk", &AppSettings::checksAutomatically,
                 &AppSettings::setChecksAutomatically},
        LockCase{"installsAutomatically", "installerAutomatisk", &AppSettings::installsAutomatically,
                 &AppSettings::setInstallsAutomatically},
        LockCase{"notifies", "givBesked", &AppSettings::notifies, &AppSettings::setNotifies},
        LockCase{"includesPrereleases", "betaversioner", &AppSettings::includesPrereleases,
                 &AppSettings::setIncludesPrereleases},
        LockCase{"keepsPrevious", "beholdTidligere", &AppSettings::keepsPrevious, &AppSettings::setKeepsPrevious},
        LockCase{"updatesItself", "opdaterSelv", &AppSettings::updatesItself, nullptr}),
    [](const auto &info) { return std::string(info.param.setting); });

} // namespace
