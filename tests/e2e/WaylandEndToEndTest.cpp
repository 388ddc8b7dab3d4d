// The real window natively under Wayland: a headless Weston compositor (no X server, no
// Xwayland), the program started with QT_QPA_PLATFORM=wayland on a session bus of its
// own with the accessibility bus, its window read through AT-SPI
// (tests/e2e/accessibility_tree.py), and an app installed by pressing its button through
// AT-SPI alone: under Wayland no tool may move the pointer or type for another client.
#include "support/Nginx.h"
#include "support/PublishedSite.h"
#include "support/TestPki.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kestu::test;

namespace {

class WindowUnderWayland : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *tool : {"weston", "dbus-daemon"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        }
        QProcess probe;
        probe.start("/usr/bin/python3", {"-c", "import pyatspi"});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            GTEST_SKIP() << "python3-pyatspi is not installed (scripts/setup installs it)";

        for (const char *folder : {"config", "cache", "data", "state", "run"})
            QDir().mkpath(m_home.filePath(folder));
        // The compositor and the accessibility bus put their sockets here; Weston
        // insists on a folder that only its owner may enter.
        QFile::setPermissions(m_home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.remove("DISPLAY");
        m_environment.remove("DBUS_SESSION_BUS_ADDRESS");
        m_environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        m_environment.insert("XDG_CACHE_HOME", m_home.filePath("cache"));
        m_environment.insert("XDG_STATE_HOME", m_home.filePath("state"));
        m_environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        m_environment.insert("XDG_RUNTIME_DIR", m_home.filePath("run"));

        const QString socket = "kestu-wayland-" + QString::number(QCoreApplication::applicationPid());
        m_weston.setProcessEnvironment(m_environment);
        m_weston.setProcessChannelMode(QProcess::MergedChannels);
        m_weston.start("weston", {"--backend=headless-backend.so", "--socket=" + socket, "--width=1280",
                                  "--height=800", "--idle-time=0"});
        ASSERT_TRUE(m_weston.waitForStarted()) << "weston did not start";
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(m_home.filePath("run/" + socket)); }, 15000))
            << "no Wayland socket: " << m_weston.readAll().toStdString();
        m_environment.insert("WAYLAND_DISPLAY", socket);
        m_environment.insert("QT_QPA_PLATFORM", "wayland");
        // The headless compositor has no seat; Qt 6.4's Wayland input method then
        // crashes the first Text that asks it for the input direction. A desktop's
        // compositor always has a seat; here Qt's compose input method stands in.
        m_environment.insert("QT_IM_MODULE", "compose");

        m_bus.setProcessEnvironment(m_environment);
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_bus.canReadLine(); }, 10000)) << "no session bus";
        m_environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(m_bus.readLine().trimmed()));
        m_environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        m_environment.insert("KESTU_ANCHORS", TestPki::shared().anchors());
        m_environment.insert("SSL_CERT_FILE", m_authority.certificateFile());
        m_environment.insert("no_proxy", "127.0.0.1,localhost");
        m_environment.insert("NO_PROXY", "127.0.0.1,localhost");
    }

    void TearDown() override
    {
        // The program first, then the buses and the compositor it used.
        for (QProcess *process : {&m_app, &m_bus, &m_weston}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished();
            }
        }
    }

    // tests/e2e/accessibility_tree.py on the program: its exit status and what it printed.
    std::pair<int, QString> assistive(const QStringList &arguments)
    {
        QProcess reader;
        reader.setProcessEnvironment(m_environment);
        reader.start("/usr/bin/python3",
                     QStringList{KESTU_ACCESSIBILITY_TREE, "Kestu Vezuzudi"} + arguments + QStringList{"--wait", "20"});
        reader.waitForFinished(60000);
        return {reader.exitCode(), QString::fromUtf8(reader.readAllStandardOutput() + reader.readAllStandardError())};
    }

    // Whether the tree comes to show every expected "role:name" with a name on every
    // control; what the reader printed last otherwise.
    std::pair<bool, QString> treeShows(const QStringList &expected, int limit = 30000)
    {
        std::pair<int, QString> tree;
        const bool shown = QTest::qWaitFor([&] {
            tree = assistive(QStringList{"tree", "--expect"} + expected);
            return tree.first == 0;
        }, limit);
        return {shown, tree.second};
    }

    QTemporaryDir m_home;
    QTemporaryDir m_apps;
    QProcessEnvironment m_environment;
    TrustedCertificateAuthority m_authority;
    PublishedSite m_site;
    QProcess m_weston;
    QProcess m_bus;
    QProcess m_app;
};

TEST_F(WindowUnderWayland, TheWindowIsReadAndAnAppInstalledThroughAccessibilityAlone)
{
    m_site.addApp("alfa", "Alfa", {{"1.0"}});
    m_site.addApp("beta", "Beta", {{"2.0"}});
    m_site.write();
    Nginx nginx(m_site.folder(), m_authority);
    m_app.setProcessEnvironment(m_environment);
    m_app.setProcessChannelMode(QProcess::MergedChannels);
    m_app.start(KESTU_EXECUTABLE, {"-katalog", nginx.address(), "-programmer", m_apps.path(), "-sprog", "da",
                                   "-menulinje", "NO"});
    ASSERT_TRUE(m_app.waitForStarted());

    // The window, with a name on every control, as a screen reader reads it.
    const auto window = treeShows({"frame:Kestu Vezuzudi", "radio button:Vis som gitter",
                                   "push button:Søg efter opdateringer", "page tab:Alle 2",
                                   "panel:Alfa, Kan installeres", "panel:Beta, Kan installeres",
                                   "push button:Installér"});
    ASSERT_TRUE(window.first) << window.second.toStdString() << "\nthe program said:\n"
                              << m_app.readAll().toStdString();

    // Alfa's "Installér" is the first in reading order; pressed, Alfa is installed and
    // its card says so.
    const auto pressed = assistive({"press", "push button:Installér"});
    ASSERT_EQ(pressed.first, 0) << pressed.second.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(m_apps.filePath("Alfa.app/Contents/Info.plist")); }, 60000))
        << "Alfa was not installed\n" << m_app.readAll().toStdString();
    const auto installed = treeShows({"panel:Alfa, Installeret · nyeste version", "panel:Beta, Kan installeres"});
    EXPECT_TRUE(installed.first) << installed.second.toStdString();

    // It ran as a Wayland client all along: there is no X server to fall back on.
    EXPECT_EQ(m_app.state(), QProcess::Running) << m_app.readAll().toStdString();
    const QByteArray said = m_app.readAll();
    EXPECT_FALSE(said.contains("Could not load the Qt platform plugin")) << said.toStdString();
}

} // namespace
