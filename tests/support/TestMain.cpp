// Test entry: a Qt application object (translators and event loops need one), then
// GoogleTest. Every test process gets a scratch HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME,
// XDG_DATA_HOME, XDG_STATE_HOME and TMPDIR, so that nothing of the user's is read or
// changed.
#include "platform/CryptoLifetime.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#ifdef KESTU_TEST_WIDGETS
#include <QApplication>
#endif
#include <QTemporaryDir>

#include <memory>

int main(int argc, char **argv)
{
    kestu::CryptoLifetime::skipCleanupAtExit();
    QTemporaryDir scratch;
    qputenv("HOME", scratch.path().toLocal8Bit() + "/home");
    qputenv("XDG_CONFIG_HOME", scratch.path().toLocal8Bit() + "/config");
    qputenv("XDG_CACHE_HOME", scratch.path().toLocal8Bit() + "/cache");
    qputenv("XDG_DATA_HOME", scratch.path().toLocal8Bit() + "/data");
    qputenv("XDG_STATE_HOME", scratch.path().toLocal8Bit() + "/state");
    // No administrator's settings of the machine reach a test.
    qputenv("XDG_CONFIG_DIRS", scratch.path().toLocal8Bit() + "/xdg");
    QDir().mkpath(scratch.path() + "/tmp");
    QDir().mkpath(scratch.path() + "/home"); // a missing home sends trashed files to the volume's own trash
    qputenv("TMPDIR", scratch.path().toLocal8Bit() + "/tmp");
#ifdef KESTU_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef KESTU_TEST_WIDGETS
    // Menus and the tray icon are widgets.
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
