/*
 * Tests a layered key-value settings store: a value comes from the command-line arguments first,
 * then the user's own INI file for the suite, then administrator files in the XDG_CONFIG_DIRS
 * folders, then registered defaults. Keys that an administrator file locks skip the user and
 * argument layers. Arguments are static state shared by every Defaults instance, and each suite
 * persists as a file on disk. The fixture therefore resets both after each test.
 * SystemDefaultsTest also points XDG_CONFIG_DIRS at two temporary folders and restores the old
 * value afterwards.
 */
#include "desktop/Defaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace kestu;

namespace {

class DefaultsTest : public ::testing::Test {
protected:
    // The arguments outlive any instance and the suite file stays on disk, so without this reset a
    // later test would read this test's values.
    void TearDown() override
    {
        Defaults::setArguments({});
        Defaults::removeSuite("test.suite");
    }
};

TEST_F(DefaultsTest, StandardDomainIsTheIniFileInTheConfigFolder)
{
    // The expected path is built from XDG_CONFIG_HOME as read at test time, so the test needs that
    // variable set in the runner's environment.
    EXPECT_EQ(Defaults::standard().fileName(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + "/dk.quorelmedia.kestulauncher.ini");
}

TEST_F(DefaultsTest, LookupOrderIsArgumentsThenStoredThenRegistered)
{
    // Trace: before anything is registered the key is absent; after registration it reads
    // "registered", after setValue "stored", and with arguments "/tmp/k.json". Each higher layer
    // hides the ones below it.
    Defaults suite("test.suite");
    EXPECT_FALSE(suite.contains("katalog"));
    suite.registerDefaults({{"katalog", "registered"}, {"tjekAutomatisk", true}});
    EXPECT_EQ(suite.string("katalog"), "registered");
    EXPECT_TRUE(suite.boolean("tjekAutomatisk"));

    suite.setValue("katalog", "stored");
    EXPECT_EQ(suite.string("katalog"), "stored");

    // Arguments after the program name are read as "-key value" pairs; "-beta" is last with
    // nothing after it, so it yields no entry.
    Defaults::setArguments({"prog", "-katalog", "/tmp/k.json", "-beta"});
    EXPECT_EQ(suite.string("katalog"), "/tmp/k.json");
    EXPECT_FALSE(suite.contains("beta")) << "a flag without a value is no pair";

    // The argument domain is never written.
    suite.synchronize();
    // The file is read directly with QSettings, which bypasses Defaults, to show that synchronize
    // wrote only the stored value and not the argument.
    EXPECT_EQ(QSettings(suite.fileName(), QSettings::IniFormat).value("katalog").toString(), "stored");
    Defaults::setArguments({});
    EXPECT_EQ(suite.string("katalog"), "stored");
    // Removing the stored value uncovers the registered default again.
    suite.remove("katalog");
    EXPECT_EQ(suite.string("katalog"), "registered");
}

TEST_F(DefaultsTest, TypedValuesSurviveAFreshInstance)
{
    const QDateTime when(QDate(2025, 3, 1), QTime(10, 15, 0, 250), Qt::UTC);
    {
        // The inner block ends this instance before a fresh one reads the same file, so every
        // value below has made a round trip through the INI file.
        Defaults suite("test.suite");
        suite.setValue("tal", 42);
        suite.setValue("flag", false);
        // The date is stored with a +01:00 offset. QDateTime equality compares instants, so
        // reading it back equal to the UTC value also shows the 250 ms survive.
        suite.setDate("sidstTjekket", when.toOffsetFromUtc(3600));
        suite.setValue("liste", QStringList{"a", "b"});
        suite.setValue("kort", QVariantMap{{"x", "1.0"}});
        suite.synchronize();
    }
    Defaults fresh("test.suite");
    EXPECT_EQ(fresh.integer("tal"), 42);
    EXPECT_FALSE(fresh.boolean("flag"));
    ASSERT_TRUE(fresh.date("sidstTjekket").has_value());
    EXPECT_EQ(*fresh.date("sidstTjekket"), when);
    EXPECT_EQ(fresh.stringList("liste"), (QStringList{"a", "b"}));
    EXPECT_EQ(fresh.map("kort").value("x").toString(), "1.0");
    // Asking for a date under an integer key gives no value rather than a converted one.
    EXPECT_FALSE(fresh.date("tal").has_value());
}

TEST_F(DefaultsTest, ArgumentBooleansReadLikeTheMac)
{
    // Each "-key value" pair holds a different spelling. "YES", "1" and "true" read as true, "NO"
    // as false, and a key given nowhere reads false.
    Defaults::setArguments({"prog", "-loginLaunch", "YES", "-a", "NO", "-b", "1", "-c", "true"});
    Defaults &d = Defaults::standard();
    EXPECT_TRUE(d.boolean("loginLaunch"));
    EXPECT_FALSE(d.boolean("a"));
    EXPECT_TRUE(d.boolean("b"));
    EXPECT_TRUE(d.boolean("c"));
    EXPECT_FALSE(d.boolean("missing"));
}

TEST_F(DefaultsTest, RemovingASuiteDeletesItsFile)
{
    Defaults suite("test.suite");
    suite.setValue("x", 1);
    suite.synchronize();
    ASSERT_TRUE(QFile::exists(suite.fileName()));
    // removeSuite reports success and deletes the file. A new instance then finds nothing, even
    // though the old one is still alive.
    EXPECT_TRUE(Defaults::removeSuite("test.suite"));
    EXPECT_FALSE(QFile::exists(suite.fileName()));
    EXPECT_FALSE(Defaults("test.suite").contains("x"));
}

// An administrator's files: "<folder>/<suite>.ini" in each folder of XDG_CONFIG_DIRS.
class SystemDefaultsTest : public DefaultsTest {
protected:
    void SetUp() override
    {
        saved = qgetenv("XDG_CONFIG_DIRS");
        // The folders are joined with ':' in the order "first", then "second". They only exist
        // once writeSystem creates them.
        qputenv("XDG_CONFIG_DIRS", (folders.filePath("first") + ":" + folders.filePath("second")).toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_DIRS", saved);
        DefaultsTest::TearDown();
    }
    // The ASSERT inside this void helper only returns from the helper, so a failed open stops the
    // write but not the calling test.
    void writeSystem(const QString &folder, const QByteArray &text)
    {
        QDir().mkpath(folders.filePath(folder));
        QFile file(folders.filePath(folder + "/test.suite.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir folders;
    QByteArray saved;
};

TEST_F(SystemDefaultsTest, TheSystemsValuesLieBeneathTheUsersOwn)
{
    // Trace: katalog is set in both folders and the first one wins. givBesked=false comes from the
    // first folder, tjekAutomatisk=false only from the second, and menulinje is set in no file, so
    // it keeps its registered true.
    writeSystem("first", "[General]\nkatalog=https://intern.example/first.json\ngivBesked=false\n");
    writeSystem("second", "[General]\nkatalog=https://intern.example/second.json\ntjekAutomatisk=false\n");
    Defaults suite("test.suite");
    suite.registerDefaults({{"katalog", "registered"}, {"givBesked", true}, {"tjekAutomatisk", true}, {"menulinje", true}});

    EXPECT_EQ(suite.string("katalog"), "https://intern.example/first.json") << "the first folder matters most";
    // storedString skips the argument layer but still sees the system files.
    EXPECT_EQ(suite.storedString("katalog"), "https://intern.example/first.json");
    EXPECT_FALSE(suite.boolean("givBesked"));
    EXPECT_FALSE(suite.boolean("tjekAutomatisk"));
    EXPECT_TRUE(suite.boolean("menulinje")) << "what no file sets keeps its default";
    // Neither file has a laaste entry, so no key is locked.
    EXPECT_FALSE(suite.isLocked("katalog"));

    // The user's own choice and the command line go above them.
    suite.setValue("givBesked", true);
    EXPECT_TRUE(suite.boolean("givBesked"));
    Defaults::setArguments({"prog", "-katalog", "/tmp/k.json"});
    EXPECT_EQ(suite.string("katalog"), "/tmp/k.json");
    // Nothing of the system's is copied into the user's file.
    suite.synchronize();
    // Only the user's own layer is written, so the key that only the second folder sets is absent
    // from the user's file.
    EXPECT_FALSE(QSettings(suite.fileName(), QSettings::IniFormat).contains("tjekAutomatisk"));
}

TEST_F(SystemDefaultsTest, LockedKeysIgnoreTheUsersValueAndTheCommandLine)
{
    {
        // The user's file gets all four keys first. The locks below must then override the values
        // it holds.
        Defaults user("test.suite");
        user.setValue("katalog", "https://mine.example/k.json");
        user.setValue("installerAutomatisk", true);
        user.setValue("givBesked", false);
        user.setValue("betaversioner", true);
        user.synchronize();
    }
    // laaste takes a comma-separated list, and the space after the comma is accepted.
    writeSystem("first", "[General]\nkatalog=https://intern.example/k.json\ninstallerAutomatisk=false\n"
                         "laaste=katalog, installerAutomatisk\n");
    // A lock in a less important folder holds too, also over a key no file sets.
    writeSystem("second", "[General]\nlaaste=givBesked\n");
    // The command line tries to override two locked keys and one unlocked key.
    Defaults::setArguments({"prog", "-katalog", "/tmp/k.json", "-installerAutomatisk", "YES", "-betaversioner", "NO"});
    Defaults suite("test.suite");
    suite.registerDefaults({{"givBesked", true}});

    for (const char *key : {"katalog", "installerAutomatisk", "givBesked"})
        EXPECT_TRUE(suite.isLocked(key)) << key;
    EXPECT_FALSE(suite.isLocked("betaversioner"));
    EXPECT_FALSE(suite.isLocked("laaste")) << "the list itself is no setting";
    EXPECT_FALSE(suite.contains("laaste"));

    // Locked keys take the system value over both the user's file and the arguments. The locked
    // givBesked has no system value, so it falls to the registered true, not the user's false.
    EXPECT_EQ(suite.string("katalog"), "https://intern.example/k.json");
    EXPECT_EQ(suite.storedString("katalog"), "https://intern.example/k.json");
    EXPECT_FALSE(suite.boolean("installerAutomatisk"));
    EXPECT_TRUE(suite.boolean("givBesked")) << "locked without a value: the default";
    // The unlocked betaversioner follows the argument "NO" over the stored true.
    EXPECT_FALSE(suite.boolean("betaversioner")) << "an unlocked key still follows the command line";
}

TEST(SystemConfigFolders, FollowXdgConfigDirsElseEtcXdg)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_DIRS");
    // Trace: the relative "relative/b" and the empty entry between "::" are dropped, and "/srv/c/"
    // loses its trailing slash, leaving the two absolute folders.
    qputenv("XDG_CONFIG_DIRS", "/srv/a:relative/b::/srv/c/");
    EXPECT_EQ(Defaults::systemConfigFolders(), (QStringList{"/srv/a", "/srv/c"}));
    qputenv("XDG_CONFIG_DIRS", "");
    // An empty or unset variable falls back to the single folder /etc/xdg.
    EXPECT_EQ(Defaults::systemConfigFolders(), QStringList{"/etc/xdg"});
    qunsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(Defaults::systemConfigFolders(), QStringList{"/etc/xdg"});
    qputenv("XDG_CONFIG_DIRS", saved);
}

} // namespace
