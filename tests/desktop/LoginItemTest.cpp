/*
 * Tests LoginItem, which writes or removes an XDG autostart desktop entry that starts the running
 * program with -loginLaunch YES. SetUp and TearDown delete the autostart folder under
 * Defaults::configFolder(), and any plain file at that path, so each test starts with no entry.
 * TearDown also drops the "test.login" settings suite. Two parameterised tables check which entry
 * contents count as enabled and how execLine quotes a program path.
 */
#include "desktop/Defaults.h"
#include "desktop/LoginItem.h"
#include "support/DesktopEntryChecks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kestu;

namespace {

class LoginItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        autostart = Defaults::configFolder() + "/autostart";
        QDir(autostart).removeRecursively();
        // A plain file is removed too, because AnUnwritableAutostartFolderIsAnError puts one where
        // the folder belongs.
        QFile::remove(autostart);
    }
    void TearDown() override
    {
        QDir(autostart).removeRecursively();
        QFile::remove(autostart);
        Defaults::removeSuite("test.login");
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A missing or unreadable file reads as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        // Parent folders are made first, so entries can be planted before LoginItem has ever
        // created the autostart folder.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QString autostart;
};

TEST_F(LoginItemTest, TheEntryLiesInTheAutostartFolder)
{
    // The expected path is built from XDG_CONFIG_HOME. If that variable is unset, the expectation
    // becomes "/autostart/…" and the test fails.
    EXPECT_EQ(LoginItem::desktopFile(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/dk.quorelmedia.kestulauncher.desktop");
}

// Covers the whole cycle: off, enable, read back, disable, then disable again.
TEST_F(LoginItemTest, EnablingWritesAnEntryThatStartsThisProgramAsALoginLaunch)
{
    EXPECT_FALSE(LoginItem::isEnabled());
    const auto done = LoginItem::setEnabled(true);
    ASSERT_TRUE(done) << done.error().toStdString();
    EXPECT_TRUE(LoginItem::isEnabled());

    const QStringList lines = QString::fromUtf8(read(LoginItem::desktopFile())).split('\n');
    EXPECT_EQ(lines.value(0), "[Desktop Entry]");
    EXPECT_TRUE(lines.contains("Type=Application"));
    // The Exec line must carry the exact application path in double quotes, followed by the launch
    // arguments.
    EXPECT_TRUE(lines.contains("Exec=\"" + QCoreApplication::applicationFilePath() + "\" -loginLaunch YES"))
        << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains("Hidden=true"));
    // The session skips an item whose program is gone instead of failing at every login.
    EXPECT_TRUE(lines.contains("TryExec=" + QCoreApplication::applicationFilePath())) << lines.join('\n').toStdString();
    // An empty string means the desktop validator reported no problems for the written file.
    EXPECT_EQ(test::validationProblems(LoginItem::desktopFile()), QString());
    // Written in one step: no temporary file is left next to it.
    EXPECT_EQ(QDir(autostart).entryList(QDir::Files | QDir::Hidden), QStringList{"dk.quorelmedia.kestulauncher.desktop"});

    ASSERT_TRUE(LoginItem::setEnabled(false));
    EXPECT_FALSE(LoginItem::isEnabled());
    EXPECT_FALSE(QFile::exists(LoginItem::desktopFile()));
    EXPECT_TRUE(LoginItem::setEnabled(false)) << "turning off what is off succeeds";
}

// One row of the table: the bytes written as the entry and whether isEnabled must then report it
// on.
struct EntryCase {
    const char *name;
    QByteArray content;
    bool enabled;
};

// Inherits the fixture, so each row's entry lands in a freshly cleared autostart folder.
class LoginItemEntries : public LoginItemTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(LoginItemEntries, EntriesTurnedOffCountAsOff)
{
    write(LoginItem::desktopFile(), GetParam().content);
    EXPECT_EQ(LoginItem::isEnabled(), GetParam().enabled);
}

// By the rows, Hidden=true and X-GNOME-Autostart-enabled=false turn the entry off only inside
// [Desktop Entry]. Spaces around '=' are accepted, "True" with a capital does not turn it off, and
// an empty file counts as on.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginItemEntries,
    ::testing::Values(
        EntryCase{"hidden", "[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n", false},
        EntryCase{"hiddenSpaced", "[Desktop Entry]\nHidden = true\n", false},
        EntryCase{"notHidden", "[Desktop Entry]\nType=Application\nHidden=false\n", true},
        EntryCase{"hiddenInAnotherGroup", "[Desktop Entry]\nExec=x\n[Desktop Action y]\nHidden=true\n", true},
        EntryCase{"hiddenCapitalised", "[Desktop Entry]\nHidden=True\n", true},
        EntryCase{"empty", "", true},
        EntryCase{"autostartDisabled", "[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n", false},
        EntryCase{"autostartDisabledSpaced", "[Desktop Entry]\nX-GNOME-Autostart-enabled = false\n", false},
        EntryCase{"autostartEnabled", "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
        EntryCase{"autostartDisabledInAnotherGroup",
                  "[Desktop Entry]\nExec=x\n[Desktop Action y]\nX-GNOME-Autostart-enabled=false\n", true}),
    [](const auto &info) { return std::string(info.param.name); });

// A program path and the exact Exec value execLine must give for it.
struct LoginExecCase {
    const char *name;
    QString program;
    QString exec;
};

class LoginItemExec : public ::testing::TestWithParam<LoginExecCase> {};

// Quoting first (", `, $ and \ escaped inside double quotes; % doubled), then the
// escapes of string values (\ doubled): a backslash in a path becomes four.
TEST_P(LoginItemExec, QuotesTheProgramForTheDesktopEntry)
{
    EXPECT_EQ(LoginItem::execLine(GetParam().program), GetParam().exec);
}

// Example of the two stages for the backslash row: "/a/b\c" becomes "/a/b\\c" when quoted, then
// each backslash is doubled again, giving four. A real newline in the path comes out as the
// two-character escape \n.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginItemExec,
    ::testing::Values(
        LoginExecCase{"plain", "/opt/k/Kestulauncher", R"("/opt/k/Kestulauncher" -loginLaunch YES)"},
        LoginExecCase{"space", "/a/Kestu Vezuzudi.app/Contents/MacOS/Kestulauncher",
                 R"("/a/Kestu Vezuzudi.app/Contents/MacOS/Kestulauncher" -loginLaunch YES)"},
        LoginExecCase{"quoteDollarBacktick", "/a/\"x\"$HOME`id`", R"("/a/\\"x\\"\\$HOME\\`id\\`" -loginLaunch YES)"},
        LoginExecCase{"percent", "/a/100%u", R"("/a/100%%u" -loginLaunch YES)"},
        LoginExecCase{"backslash", "/a/b\\c", R"("/a/b\\\\c" -loginLaunch YES)"},
        LoginExecCase{"newline", "/a/b\nc", R"("/a/b\nc" -loginLaunch YES)"}),
    [](const auto &info) { return std::string(info.param.name); });

// At every start an enabled entry is brought back to this program (a bundle that was
// moved); one the user turned off, or none, stays as it is.
TEST_F(LoginItemTest, RefreshFollowsTheProgramAndLeavesATurnedOffOrMissingEntryAlone)
{
    // A fresh entry from setEnabled is the reference that refresh must reproduce byte for byte.
    ASSERT_TRUE(LoginItem::setEnabled(true));
    const QByteArray current = read(LoginItem::desktopFile());
    const QByteArray moved = "[Desktop Entry]\nType=Application\nName=Kestu Vezuzudi\n"
                             "Exec=\"/old/Kestu Vezuzudi.app/Contents/MacOS/Kestulauncher\" -loginLaunch YES\n";
    write(LoginItem::desktopFile(), moved);
    // The entry still points at an old bundle path and is enabled, so refresh rewrites it to this
    // program.
    ASSERT_TRUE(LoginItem::refresh());
    EXPECT_EQ(read(LoginItem::desktopFile()), current);

    // Turned off in the desktop's start-up settings, either way: a start leaves it off.
    for (const QByteArray &off : {QByteArray("Hidden=true\n"), QByteArray("X-GNOME-Autostart-enabled=false\n")}) {
        const QByteArray turnedOff = moved + off;
        write(LoginItem::desktopFile(), turnedOff);
        ASSERT_TRUE(LoginItem::refresh());
        EXPECT_EQ(read(LoginItem::desktopFile()), turnedOff);
        EXPECT_FALSE(LoginItem::isEnabled());
    }

    ASSERT_TRUE(LoginItem::setEnabled(false));
    // With the entry removed, refresh must not bring it back.
    ASSERT_TRUE(LoginItem::refresh());
    EXPECT_FALSE(QFile::exists(LoginItem::desktopFile()));
}

TEST_F(LoginItemTest, AnUnwritableAutostartFolderIsAnError)
{
    // A regular file where the folder should be: even root cannot write into it.
    write(autostart, "not a folder");
    const auto done = LoginItem::setEnabled(true);
    ASSERT_FALSE(done);
    // The error text must name the autostart path, and nothing may be left that counts as enabled.
    EXPECT_TRUE(done.error().contains(autostart)) << done.error().toStdString();
    EXPECT_FALSE(LoginItem::isEnabled());
}

} // namespace
