// Test entry: a Qt application object (translators and event loops need one), then
// GoogleTest. Tests that touch the disk get a scratch HOME, XDG_CONFIG_HOME and TMPDIR.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    qputenv("HOME", scratch.path().toLocal8Bit() + "/home");
    qputenv("XDG_CONFIG_HOME", scratch.path().toLocal8Bit() + "/config");
    qputenv("XDG_CACHE_HOME", scratch.path().toLocal8Bit() + "/cache");
#ifdef KESTU_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
