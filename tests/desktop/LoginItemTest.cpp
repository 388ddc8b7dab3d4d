#include "desktop/Defaults.h"
#include "desktop/LoginItem.h"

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
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QString autostart;
};

TEST_F(LoginItemTest, TheEntryLiesInTheAutostartFolder)
{
    EXPECT_EQ(LoginItem::desktopFile(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/dk.quorelmedia.kestulauncher.desktop");
}

TEST_F(LoginItemTest, EnablingWritesAnEntryThatStartsThisProgramAsALoginLaunch)
{
    EXPECT_FALSE(LoginItem::isEnabled());
    const auto done = LoginItem::setEnabled(true);
    ASSERT_TRUE(done) << done.error().toStdString();
    EXPECT_TRUE(LoginItem::isEnabled());

    const QStringList lines = QString::fromUtf8(read(LoginItem::desktopFile())).split('\n');
    EXPECT_EQ(lines.value(0), "[Desktop Entry]");
    EXPECT_TRUE(lines.contains("Type=Application"));
    EXPECT_TRUE(lines.contains("Exec=\"" + QCoreApplication::applicationFilePath() + "\" -loginLaunch YES"))
        << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains("Hidden=true"));
    // Written in one step: no temporary file is left next to it.
    EXPECT_EQ(QDir(autostart).entryList(QDir::Files | QDir::Hidden), QStringList{"dk.quorelmedia.kestulauncher.desktop"});

    ASSERT_TRUE(LoginItem::setEnabled(false));
    EXPECT_FALSE(LoginItem::isEnabled());
    EXPECT_FALSE(QFile::exists(LoginItem::desktopFile()));
    EXPECT_TRUE(LoginItem::setEnabled(false)) << "turning off what is off succeeds";
}

struct EntryCase {
    const char *name;
    QByteArray content;
    bool enabled;
};

class LoginItemEntries : public LoginItemTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(LoginItemEntries, HiddenEntriesCountAsOff)
{
    write(LoginItem::desktopFile(), GetParam().content);
    EXPECT_EQ(LoginItem::isEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoginItemEntries,
    ::testing::Values(
        EntryCase{"hidden", "[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n", false},
        EntryCase{"hiddenSpaced", "[Desktop Entry]\nHidden = true\n", false},
        EntryCase{"notHidden", "[Desktop Entry]\nType=Application\nHidden=false\n", true},
        EntryCase{"hiddenInAnotherGroup", "[Desktop Entry]\nExec=x\n[Desktop Action y]\nHidden=true\n", true},
        EntryCase{"hiddenCapitalised", "[Desktop Entry]\nHidden=True\n", true},
        EntryCase{"empty", "", true}),
    [](const auto &info) { return std::string(info.param.name); });

struct ExecCase {
    const char *name;
    QString program;
    QString exec;
};

class LoginItemExec : public ::testing::TestWithParam<ExecCase> {};

// Quoting first (", `, $ and \ escaped inside double quotes; % doubled), then the
// escapes of string values (\ doubled): a backslash in a path becomes four.
TEST_P(LoginItemExec, QuotesTheProgramForTheDesktopEntry)
{
    EXPECT_EQ(LoginItem::execLine(GetParam().program), GetParam().exec);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoginItemExec,
    ::testing::Values(
        ExecCase{"plain", "/opt/k/Kestulauncher", R"("/opt/k/Kestulauncher" -loginLaunch YES)"},
        ExecCase{"space", "/a/Kestu Vezuzudi.app/Contents/MacOS/Kestulauncher",
                 R"("/a/Kestu Vezuzudi.app/Contents/MacOS/Kestulauncher" -loginLaunch YES)"},
        ExecCase{"quoteDollarBacktick", "/a/\"x\"$HOME`id`", R"("/a/\\"x\\"\\$HOME\\`id\\`" -loginLaunch YES)"},
        ExecCase{"percent", "/a/100%u", R"("/a/100%%u" -loginLaunch YES)"},
        ExecCase{"backslash", "/a/b\\c", R"("/a/b\\\\c" -loginLaunch YES)"},
        ExecCase{"newline", "/a/b\nc", R"("/a/b\nc" -loginLaunch YES)"}),
    [](const auto &info) { return std::string(info.param.name); });

// At every start an enabled entry is brought back to this program (a bundle that was
// moved); one the user hid, or none, stays as it is.
TEST_F(LoginItemTest, RefreshFollowsTheProgramAndLeavesAHiddenOrMissingEntryAlone)
{
    ASSERT_TRUE(LoginItem::setEnabled(true));
    const QByteArray current = read(LoginItem::desktopFile());
    const QByteArray moved = "[Desktop Entry]\nType=Application\nName=Kestu Vezuzudi\n"
                             "Exec=\"/old/Kestu Vezuzudi.app/Contents/MacOS/Kestulauncher\" -loginLaunch YES\n";
    write(LoginItem::desktopFile(), moved);
    ASSERT_TRUE(LoginItem::refresh());
    EXPECT_EQ(read(LoginItem::desktopFile()), current);

    const QByteArray hidden = moved + "Hidden=true\n";
    write(LoginItem::desktopFile(), hidden);
    ASSERT_TRUE(LoginItem::refresh());
    EXPECT_EQ(read(LoginItem::desktopFile()), hidden);

    ASSERT_TRUE(LoginItem::setEnabled(false));
    ASSERT_TRUE(LoginItem::refresh());
    EXPECT_FALSE(QFile::exists(LoginItem::desktopFile()));
}

TEST_F(LoginItemTest, AnUnwritableAutostartFolderIsAnError)
{
    // A regular file where the folder should be: even root cannot write into it.
    write(autostart, "not a folder");
    const auto done = LoginItem::setEnabled(true);
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().contains(autostart)) << done.error().toStdString();
    EXPECT_FALSE(LoginItem::isEnabled());
}

} // namespace
