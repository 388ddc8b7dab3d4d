/*
 * Tests that the start-at-login setting reads and writes the desktop's login item rather than the
 * user defaults. It covers switching the setting on and off, a refused change that is logged and
 * then read back from the real state, and an autostart entry written by hand that the setting then
 * reports. Each test clears the autostart path before and after it runs, so no entry carries over
 * between tests. Warnings are caught by a message handler that is installed only around the one
 * call expected to fail.
 */
#include "model/AppSettings.h"
#include "desktop/Defaults.h"
#include "desktop/LoginItem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kestu;

namespace {

// Holds the warnings caught while collectWarnings is installed. It is a function-local static so
// that the capture-less handler can reach it, and the test clears it before installing the
// handler.
QStringList &warnings()
{
    static QStringList lines;
    return lines;
}

// Keeps only warnings; messages of every other type are dropped rather than passed on to the
// previous handler.
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings().append(message);
}

// The settings' switch over the desktop's login item.
class SettingsLoginItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The autostart path is removed both as a folder and as a plain file, because one test
        // replaces the folder with a file.
        autostart = Defaults::configFolder() + "/autostart";
        QDir(autostart).removeRecursively();
        QFile::remove(autostart);
    }
    void TearDown() override
    {
        QDir(autostart).removeRecursively();
        QFile::remove(autostart);
        // Also removes the defaults suite the tests create, so its file does not linger into the
        // next test.
        Defaults::removeSuite("test.login");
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

TEST_F(SettingsLoginItemTest, SettingsReadTheLoginItemAndLogARefusal)
{
    Defaults defaults("test.login");
    AppSettings settings(defaults);
    int announced = 0;
    QObject::connect(&settings, &AppSettings::startsAtLoginChanged, [&] { ++announced; });

    settings.setStartsAtLogin(true);
    EXPECT_TRUE(settings.startsAtLogin());
    EXPECT_TRUE(LoginItem::isEnabled());
    settings.setStartsAtLogin(false);
    EXPECT_FALSE(settings.startsAtLogin());
    EXPECT_GE(announced, 2);

    // The desktop refuses: the line goes to the log and the switch reads the real state.
    ASSERT_TRUE(QDir(autostart).removeRecursively());
    // A plain file where the autostart folder should be makes writing the login item fail; this is
    // how the refusal is provoked.
    write(autostart, "not a folder");
    announced = 0;
    warnings().clear();
    // The handler is swapped in only around this one call and the previous handler is restored
    // right after, so only this call's warnings are counted.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    settings.setStartsAtLogin(true);
    qInstallMessageHandler(previous);

    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings().first().startsWith("Kestu Vezuzudi: start ved login kunne ikke ændres: "))
        << warnings().first().toStdString();
    // The logged line must carry a reason after the fixed prefix, not the prefix alone.
    EXPECT_GT(warnings().first().size(), QString("Kestu Vezuzudi: start ved login kunne ikke ændres: ").size());
    EXPECT_FALSE(settings.startsAtLogin());
    EXPECT_GE(announced, 1);
    // Nothing of it lands in the user defaults.
    defaults.synchronize();
    // No defaults file exists after synchronize, which shows that the switch state lives only in
    // the login item.
    EXPECT_FALSE(QFile::exists(defaults.fileName()));
}

TEST_F(SettingsLoginItemTest, AnEntryMadeOutsideTheLauncherIsItsState)
{
    Defaults defaults("test.login");
    const AppSettings settings(defaults);
    EXPECT_FALSE(settings.startsAtLogin());
    // A desktop file written outside the settings object turns the setting on, so startsAtLogin
    // reads the file on each call rather than caching a value. Hidden=true then reads as off.
    write(LoginItem::desktopFile(), "[Desktop Entry]\nType=Application\nExec=x\n");
    EXPECT_TRUE(settings.startsAtLogin());
    write(LoginItem::desktopFile(), "[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n");
    EXPECT_FALSE(settings.startsAtLogin());
}

} // namespace
