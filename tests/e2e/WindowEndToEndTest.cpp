// The real window under Xvfb with a real system tray (trayer), driven with xdotool:
// a row opens the detail sheet and Escape closes it, Ctrl+, opens the settings and
// Return closes them; closing the window with "menulinje" on leaves the process in
// the tray, a left click on the tray icon brings the window back, and the last item of
// the icon's menu (a right click) ends it. Without a tray host (a session bus
// and no tray), a login launch shows the window.
#include "XScreen.h"
#include "seal/BundleSeal.h"
#include "platform/PropertyList.h"
#include "support/Nginx.h"
#include "support/PublishedSite.h"
#include "support/SessionBus.h"
#include "support/TestArchives.h"
#include "support/TestPki.h"
#include "support/TestServer.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>

#include <functional>

#include <csignal>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kestu::test;

namespace {

// How much of the area differs between two pictures of the screen, 0 to 1.
double difference(const QImage &a, const QImage &b, const QRect &area)
{
    int differing = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3) {
        for (int x = area.left(); x <= area.right(); x += 3) {
            ++all;
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return all ? double(differing) / all : 0;
}

class WindowEndToEnd : public ::testing::Test {
protected:
    // Whether the screen has a tray; the fixture without one says no.
    virtual bool withTray() const { return true; }

    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "trayer", "xdotool"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/setup installs it)";
        }
        // The server picks a free display and writes its number. Without -noreset it resets
        // when its last client leaves (the probe below), and turns away whoever connects
        // during the reset.
        m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_xvfb.canReadLine(); }, 10000)) << "no X server";
        m_display = ":" + m_xvfb.readLine().trimmed();
        ASSERT_TRUE(QTest::qWaitFor([&] { return displayAnswers(m_display); }, 10000)) << "no X server";
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert("DISPLAY", m_display);
        m_environment.insert("QT_QPA_PLATFORM", "xcb");
        // No session bus: the tray icon goes to the X11 tray.
        m_environment.remove("DBUS_SESSION_BUS_ADDRESS");
        if (!withTray())
            return;
        startTray();
    }

    // The tray host on the screen.
    void startTray()
    {
        m_trayer.setProcessEnvironment(m_environment);
        // A server that has just come up now and then turns the first client away.
        bool tray = false;
        for (int attempt = 0; attempt < 3 && !tray; ++attempt) {
            m_trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                                      "--heighttype", "pixel", "--height", "32"});
            ASSERT_TRUE(m_trayer.waitForStarted());
            tray = QTest::qWaitFor([&] { return !xdotool({"search", "--class", "trayer"}).isEmpty(); }, 5000);
            if (!tray) {
                m_trayer.kill();
                m_trayer.waitForFinished();
            }
        }
        ASSERT_TRUE(tray) << m_trayer.readAllStandardError().toStdString() << m_lastError.toStdString();
    }

    void TearDown() override
    {
        for (QProcess *process : {&m_app, &m_trayer, &m_xvfb}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished();
            }
        }
    }

    QString xdotool(const QStringList &arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(m_environment);
        tool.start("xdotool", arguments);
        tool.waitForFinished(10000);
        m_lastError = QString::fromLocal8Bit(tool.readAllStandardError());
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }

    QImage screen()
    {
        QTest::qWait(600);
        return grabScreen(m_display);
    }

    // The screen once `settled` holds for it, or the last one after `limit`: a loaded
    // machine may take a while to draw.
    QImage screenWhen(const std::function<bool(const QImage &)> &settled, int limit = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        QImage image = screen();
        while (!settled(image) && clock.elapsed() < limit)
            image = screen();
        return image;
    }

    void save(const QImage &image, const QString &name)
    {
        QDir().mkpath(KESTU_PICTURES);
        image.save(QString(KESTU_PICTURES) + "/e2e-" + name + ".png");
    }

    // The tray icon's window: a small window of the launcher inside the tray.
    QString trayIcon()
    {
        for (const QString &window : xdotool({"search", "--classname", "Kestulauncher"}).split('\n')) {
            const QString geometry = xdotool({"getwindowgeometry", "--shell", window});
            int width = 0;
            int height = 0;
            for (const QString &line : geometry.split('\n')) {
                if (line.startsWith("WIDTH="))
                    width = line.mid(6).toInt();
                if (line.startsWith("HEIGHT="))
                    height = line.mid(7).toInt();
            }
            if (width >= 8 && width <= 64 && height >= 8 && height <= 64)
                return window;
        }
        return {};
    }

    // The launcher on a published catalog of two apps, in Danish, with more arguments.
    void start(const QStringList &more = {})
    {
        m_site.addApp("alfa", "Alfa", {{"1.0"}});
        m_site.addApp("beta", "Beta", {{"2.0"}});
        m_site.write();
        m_app.setProcessEnvironment(m_environment);
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app.start(KESTU_EXECUTABLE, QStringList{"-katalog", m_site.folder() + "/katalog.json", "-programmer",
                                                  m_apps.path(), "-sprog", "da"}
                                          + more);
        ASSERT_TRUE(m_app.waitForStarted());
    }

    QString visibleWindow() { return xdotool({"search", "--onlyvisible", "--name", "^Kestu Vezuzudi$"}); }

    // The launcher's main window once it shows; empty when it does not.
    QString awaitWindow()
    {
        QString window;
        QTest::qWaitFor([&] {
            window = visibleWindow();
            return !window.isEmpty();
        }, 20000);
        return window;
    }

    // The screen once `area` has stopped changing.
    QImage stillScreen(const QRect &area)
    {
        QImage last = screen();
        return screenWhen([&](const QImage &now) {
            const bool still = difference(last, now, area) < 0.001;
            last = now;
            return still;
        });
    }

    QByteArray m_display;
    QString m_lastError;
    PublishedSite m_site;
    QTemporaryDir m_apps;
    QProcessEnvironment m_environment;
    QProcess m_xvfb;
    QProcess m_trayer;
    QProcess m_app;
};

TEST_F(WindowEndToEnd, SheetsShortcutsAndTheTray)
{
    start();
    const QString window = awaitWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !trayIcon().isEmpty(); }, 10000)) << "no tray icon";

    const QRect centre(300, 120, 560, 560);
    // Drawn and still: two pictures alike.
    QImage start = stillScreen(centre);
    save(start, "start");

    // A click on the first card, away from its buttons, opens its details; Escape
    // closes them.
    xdotool({"mousemove", "--window", window, "250", "270", "click", "1"});
    const auto opened = [&](const QImage &now) { return difference(start, now, centre) > 0.2; };
    const auto closed = [&](const QImage &now) { return difference(start, now, centre) < 0.01; };
    const QImage details = screenWhen(opened);
    save(details, "details");
    EXPECT_GT(difference(start, details, centre), 0.2);
    xdotool({"key", "Escape"});
    EXPECT_LT(difference(start, screenWhen(closed), centre), 0.01);

    // Ctrl+, opens the settings; Return ("Færdig") closes them.
    xdotool({"key", "ctrl+comma"});
    const QImage settings = screenWhen(opened);
    save(settings, "settings");
    EXPECT_GT(difference(start, settings, centre), 0.2);
    // "Bliv i statusområdet" (where the sheet host puts it) off takes the icon out of the
    // tray, on brings it back.
    xdotool({"mousemove", "--window", window, "787", "455", "click", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return trayIcon().isEmpty(); }, 5000));
    save(screen(), "settings-menubar-off");
    xdotool({"mousemove", "--window", window, "787", "455", "click", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !trayIcon().isEmpty(); }, 5000));
    xdotool({"key", "Return"});
    EXPECT_LT(difference(start, screenWhen(closed), centre), 0.01);

    // Closing the window leaves the launcher in the tray.
    xdotool({"key", "ctrl+w"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return xdotool({"search", "--onlyvisible", "--name", "^Kestu Vezuzudi$"}).isEmpty(); }, 5000));
    QTest::qWait(1000);
    EXPECT_EQ(m_app.state(), QProcess::Running);

    // A left click on the tray icon brings the window back; the right one opens the
    // icon's menu, whose last item is "Afslut Kestu Vezuzudi".
    const QString icon = trayIcon();
    ASSERT_FALSE(icon.isEmpty());
    xdotool({"mousemove", "--window", icon, "4", "4", "click", "1"});
    const QString back = awaitWindow();
    ASSERT_FALSE(back.isEmpty()) << "a left click on the tray icon showed no window";
    xdotool({"windowfocus", "--sync", back});
    xdotool({"key", "ctrl+w"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleWindow().isEmpty(); }, 5000));
    xdotool({"mousemove", "--window", icon, "4", "4", "click", "3"});
    const QImage menu = screen();
    save(menu, "tray-menu");
    xdotool({"key", "Up"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(m_app.waitForFinished(10000));
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_app.exitCode(), 0);
}

// Tab stays inside the settings: Ctrl+, then Tab four times and Space once switched
// the filter of the window behind them.
TEST_F(WindowEndToEnd, TabInTheSettingsNeverReachesTheWindowBehind)
{
    start();
    const QString window = awaitWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window";
    // The filter bar and the cards below it.
    const QRect behind(20, 60, 1140, 620);
    QImage start = stillScreen(behind);
    xdotool({"mousemove", "--window", window, "600", "700", "click", "1"});
    xdotool({"key", "ctrl+comma"});
    screenWhen([&](const QImage &now) { return difference(start, now, behind) > 0.2; });
    xdotool({"key", "Tab", "Tab", "Tab", "Tab", "space"});
    save(screen(), "settings-focus");
    xdotool({"key", "Escape"});
    const QImage after = screenWhen([&](const QImage &now) { return difference(start, now, behind) < 0.01; });
    EXPECT_LT(difference(start, after, behind), 0.01) << "the window behind changed";
}

// In the table, a click on a row's button does only what the button does; a click on
// the rest of the row opens the details.
TEST_F(WindowEndToEnd, TableRowButtonsKeepTheirClicks)
{
    start({"-visning", "table"});
    const QString window = awaitWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window";
    const QRect centre(300, 120, 560, 560);
    QImage start = stillScreen(centre);
    save(start, "table");
    const auto sheetShown = [&](const QImage &now) { return difference(start, now, centre) > 0.2; };
    // The first row's "Installér" (dark, right-aligned in the row), found on the screen:
    // the first dark pixel down its column; then the "…" beside it.
    int row = 0;
    for (int y = 120; y < 700 && row == 0; ++y) {
        const QColor pixel = start.pixelColor(1028, y);
        if (qAbs(pixel.red() - 0x2b) < 10 && qAbs(pixel.green() - 0x2b) < 10 && qAbs(pixel.blue() - 0x2b) < 10)
            row = y + 14;
    }
    ASSERT_GT(row, 0) << "no Installér button in the table";
    for (const char *x : {"1137", "1028"}) {
        xdotool({"mousemove", "--window", window, x, QString::number(row), "click", "1"});
        const QImage after = screenWhen(sheetShown, 2500);
        save(after, QString("table-click-") + x);
        EXPECT_LT(difference(start, after, centre), 0.2) << "the details opened for a click at x " << x;
        xdotool({"key", "Escape"});
    }
    xdotool({"mousemove", "--window", window, "150", QString::number(row), "click", "1"});
    EXPECT_GT(difference(start, screenWhen(sheetShown), centre), 0.2) << "the row's name opens no details";
}

TEST_F(WindowEndToEnd, WithoutTheMenuBarSettingThereIsNoTrayAndClosingQuits)
{
    start({"-menulinje", "NO"});
    const QString window = awaitWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window";
    QTest::qWait(1000);
    EXPECT_TRUE(trayIcon().isEmpty());
    // Without a window manager a click makes the window the active one.
    xdotool({"mousemove", "--window", window, "600", "400", "click", "1"});
    xdotool({"key", "ctrl+w"});
    ASSERT_TRUE(m_app.waitForFinished(10000));
    EXPECT_EQ(m_app.exitCode(), 0);
}

TEST_F(WindowEndToEnd, LoginLaunchLeavesOnlyTheTray)
{
    start({"-loginLaunch", "YES"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !trayIcon().isEmpty(); }, 20000)) << "no tray icon";
    QTest::qWait(1500);
    EXPECT_TRUE(visibleWindow().isEmpty());
    EXPECT_EQ(m_app.state(), QProcess::Running);
}

namespace {

// The launcher processes whose arguments name `marker`, by process id.
QList<qint64> launchersWith(const QString &marker)
{
    QList<qint64> found;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!numeric || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (!arguments.isEmpty() && arguments.first().endsWith("/Kestulauncher") && arguments.contains(marker.toUtf8()))
            found.append(pid);
    }
    return found;
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The working folders of the downloads under way in a cache folder.
static QStringList operationFolders(const QString &cache)
{
    QStringList found;
    QDirIterator it(cache, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(".kestulauncher-hent-"))
            found.append(path);
    }
    return found;
}

// A user's own folders, with Danish chosen in the settings rather than for a run, and one
// app whose file a server on 127.0.0.1 sends a byte at a time: its install stays under
// way until it is stopped.
class WindowDuringAnInstall : public WindowEndToEnd {
protected:
    void SetUp() override
    {
        WindowEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *folder : {"config", "cache", "run"})
            QDir().mkpath(m_home.filePath(folder));
        QFile::setPermissions(m_home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_settingsFile = m_home.filePath("config/dk.quorelmedia.kestulauncher.ini");
        QFile settings(m_settingsFile);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nsprog=da\n");
        settings.close();
        m_environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        m_environment.insert("XDG_CACHE_HOME", m_home.filePath("cache"));
        m_environment.insert("XDG_STATE_HOME", m_home.filePath("state"));
        m_environment.insert("XDG_RUNTIME_DIR", m_home.filePath("run"));
        TestServer::bypassProxies();
        m_environment.insert("no_proxy", "127.0.0.1");
        m_server.trickle("/alfa.zip", "x", std::chrono::milliseconds(50));
        m_server.start();
        m_site.addApp("alfa", "Alfa", {{"1.0"}});
        m_site.catalog().apps[0].releases[0].file = m_server.url("/alfa.zip").toString();
        m_site.write();
    }

    // The launcher with "menulinje" off, its window shown, the install of Alfa under way.
    QString startInstalling()
    {
        // The user's own applications folder: only its window downloads into the user's cache.
        QSettings(m_home.filePath("config/dk.quorelmedia.kestulauncher.ini"), QSettings::IniFormat)
            .setValue("programmer", m_apps.path());
        m_app.setProcessEnvironment(m_environment);
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app.start(KESTU_EXECUTABLE, {"-katalog", m_site.folder() + "/katalog.json", "-programmer", m_apps.path(),
                                       "-menulinje", "NO"});
        EXPECT_TRUE(m_app.waitForStarted());
        const QString window = awaitWindow();
        EXPECT_FALSE(window.isEmpty()) << "no window";
        QTest::qWait(1000);
        // "Installér" on the card.
        xdotool({"mousemove", "--window", window, "205", "334", "click", "1"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !operationFolders(m_home.filePath("cache")).isEmpty(); }, 10000))
            << "the download never began";
        return window;
    }

    // Whether the launcher is still there a while after being asked to go.
    bool staysRunning() { return !m_app.waitForFinished(2500) && m_app.state() == QProcess::Running; }

    QTemporaryDir m_home;
    QString m_settingsFile;
    TestServer m_server;
};

TEST_F(WindowDuringAnInstall, ClosingOrQuittingAsksFirstAndAQuitLeavesNoDownloadBehind)
{
    const QString window = startInstalling();
    ASSERT_FALSE(window.isEmpty());
    const QString cache = m_home.filePath("cache");

    // Closing the window would quit: the launcher asks, with the window back. Return is
    // the cancel button; the install goes on.
    xdotool({"mousemove", "--window", window, "600", "400", "click", "1"});
    xdotool({"key", "ctrl+w"});
    ASSERT_TRUE(staysRunning()) << "closing the window ended the install without asking";
    const QString shown = awaitWindow();
    ASSERT_FALSE(shown.isEmpty()) << "the question needs the window";
    xdotool({"windowfocus", "--sync", shown});
    save(screen(), "quit-question");
    xdotool({"key", "Return"});
    ASSERT_TRUE(staysRunning());
    EXPECT_EQ(operationFolders(cache).size(), 1) << "the install goes on";

    // The quit command: asked again, and confirmed. The process ends with the download's
    // folder removed.
    xdotool({"key", "ctrl+q"});
    ASSERT_TRUE(staysRunning()) << "the quit command ended the install without asking";
    xdotool({"key", "Tab"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(m_app.waitForFinished(30000)) << "a confirmed quit ends the launcher";
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_app.exitCode(), 0);
    EXPECT_TRUE(operationFolders(cache).isEmpty()) << operationFolders(cache).join(' ').toStdString();
}

TEST_F(WindowDuringAnInstall, ChangingTheLanguageAsksFirstAndLeavesExactlyOneLauncherInTheNewLanguage)
{
    const QString window = startInstalling();
    ASSERT_FALSE(window.isEmpty());
    const qint64 first = m_app.processId();

    // Settings, the language pop-up (where the sheet puts it), then "English": the
    // launcher asks before the restart cuts the install off.
    xdotool({"key", "ctrl+comma"});
    QTest::qWait(400);
    xdotool({"mousemove", "--window", window, "731", "130", "click", "1"});
    QTest::qWait(300);
    xdotool({"mousemove", "--window", window, "691", "182", "click", "1"});
    ASSERT_TRUE(staysRunning()) << "the restart ended the install without asking";
    EXPECT_TRUE(readAll(m_settingsFile).contains("sprog=da")) << "nothing chosen before the answer";
    save(screen(), "restart-question");
    // "Genstart", the button after the default "Annuller". The old launcher stops the
    // install before it ends; its successor waits for it.
    xdotool({"key", "Tab"});
    xdotool({"key", "Return"});

    ASSERT_TRUE(m_app.waitForFinished(30000)) << "the old launcher ends";
    EXPECT_TRUE(operationFolders(m_home.filePath("cache")).isEmpty());
    QList<qint64> running;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        running = launchersWith(m_apps.path());
        return running.size() == 1 && !visibleWindow().isEmpty();
    }, 30000)) << "running: " << running.size();
    // Still the one after the start has settled: it did not give way to the old one.
    QTest::qWait(3000);
    running = launchersWith(m_apps.path());
    ASSERT_EQ(running.size(), 1);
    EXPECT_NE(running.first(), first);
    EXPECT_FALSE(visibleWindow().isEmpty());
    EXPECT_TRUE(readAll(m_settingsFile).contains("sprog=en"));
    EXPECT_FALSE(readAll("/proc/" + QString::number(running.first()) + "/cmdline").contains("-sprog"))
        << "nothing holds it to the old language";
    save(screen(), "language-after");
    ::kill(pid_t(running.first()), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return launchersWith(m_apps.path()).isEmpty(); }, 10000));
}

namespace {

// Copies a folder tree, links kept as links.
bool copyTree(const QString &from, const QString &to)
{
    QProcess copy;
    copy.start("cp", {"-a", from, to});
    return copy.waitForFinished(60000) && copy.exitCode() == 0;
}

// A copy of the built launcher's bundle at `bundle`, at `version`, sealed and notarised
// by the test PKI: what a user would have installed.
void releasedLauncher(const QString &bundle, const QString &version)
{
    const QString built = QFileInfo(KESTU_EXECUTABLE).absoluteDir().absoluteFilePath("../..");
    QDir().mkpath(QFileInfo(bundle).absolutePath());
    ASSERT_TRUE(copyTree(QDir::cleanPath(built), bundle));
    // Without its debug information the copy is a fraction of the size to pack and check.
    for (const QString binary : {QStringLiteral("MacOS/Kestulauncher"), QStringLiteral("Frameworks/libkestu_window.so"),
                                 QStringLiteral("Frameworks/libkestu_publish.so")}) {
        QProcess strip;
        strip.start("objcopy", {"--strip-debug", bundle + "/Contents/" + binary});
        strip.waitForFinished(60000);
    }
    QFile plist(bundle + "/Contents/Info.plist");
    ASSERT_TRUE(plist.open(QIODevice::ReadWrite));
    QByteArray text = plist.readAll();
    text.replace("<string>1.0.0</string>", "<string>" + version.toUtf8() + "</string>");
    plist.resize(0);
    plist.write(text);
    plist.close();
    const TestPki &pki = TestPki::shared();
    ASSERT_TRUE(kestu::BundleSeal::sign(bundle, pki.developer()).ok());
    ASSERT_TRUE(kestu::BundleSeal::notarize(bundle, pki.notary()).ok());
}

} // namespace

TEST_F(WindowEndToEnd, SelfUpdateSwapsTheLaunchersOwnBundleAndLeavesOneLauncherOfTheNewVersion)
{
    QTemporaryDir home;
    for (const char *folder : {"config", "cache", "run", "site", "release"})
        QDir().mkpath(home.filePath(folder));
    QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString programs = home.filePath("Programmer");
    const QString own = programs + "/Kestu Vezuzudi.app";
    releasedLauncher(own, "1.0.0");
    releasedLauncher(home.filePath("release/new/Kestu Vezuzudi.app"), "1.0.1");
    makeZip(home.filePath("release/new"), home.filePath("release/Kestu-Vezuzudi-1.0.1.zip"));
    {
        QFile source(home.filePath("release/kilde.json"));
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write(R"({"publisher": {"name": "QuorelApps"},
            "vezuzudi": {"id": "kestulauncher", "name": "Kestu Vezuzudi", "bundleID": "dk.quorelmedia.kestulauncher",
                         "tagline": "Henter og opdaterer Kestu-apps",
                         "releases": [{"file": "Kestu-Vezuzudi-1.0.1.zip"}]},
            "apps": []})");
    }
    const ScopedAnchors trust(TestPki::shared().anchors());
    m_environment.insert("KESTU_ANCHORS", TestPki::shared().anchors());
    m_environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    m_environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    m_environment.insert("XDG_STATE_HOME", home.filePath("state"));
    m_environment.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    QProcess publish;
    publish.setProcessEnvironment(m_environment);
    publish.start(KESTU_EXECUTABLE, {"-publish", home.filePath("release/kilde.json"), home.filePath("site")});
    ASSERT_TRUE(publish.waitForFinished(120000));
    ASSERT_EQ(publish.exitCode(), 0) << publish.readAll().toStdString();

    // The installed copy is started, as the desktop would start it.
    const QString executable = own + "/Contents/MacOS/Kestulauncher";
    m_app.setProcessEnvironment(m_environment);
    m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_app.start(executable, {"-katalog", home.filePath("site/katalog.json"), "-programmer", programs, "-menulinje", "NO",
                             "-sprog", "da"});
    ASSERT_TRUE(m_app.waitForStarted());
    const QString window = awaitWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window";
    QTest::qWait(2000);
    save(screen(), "self-update-bar");
    const qint64 first = m_app.processId();

    // The update bar's button, where the bar puts it.
    xdotool({"mousemove", "--window", window, "1069", "96", "click", "1"});

    ASSERT_TRUE(m_app.waitForFinished(120000)) << "the old launcher ends after the swap";
    QList<qint64> running;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        running = launchersWith(programs);
        return running.size() == 1 && !visibleWindow().isEmpty();
    }, 30000)) << "running: " << running.size();
    QTest::qWait(3000);
    running = launchersWith(programs);
    ASSERT_EQ(running.size(), 1);
    EXPECT_NE(running.first(), first);
    EXPECT_EQ(QFileInfo("/proc/" + QString::number(running.first()) + "/exe").canonicalFilePath(),
              QFileInfo(executable).canonicalFilePath())
        << "the new copy, started from where the old one was";
    EXPECT_TRUE(readAll(own + "/Contents/Info.plist").contains("<string>1.0.1</string>"));
    EXPECT_TRUE(readAll("/proc/" + QString::number(running.first()) + "/cmdline").contains("-sprog"))
        << "the run's own arguments, its language among them, go on";
    save(screen(), "self-update-after");
    ::kill(pid_t(running.first()), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return launchersWith(programs).isEmpty(); }, 10000));
}

namespace {

// What the accessibility tree script printed, and its exit status.
struct Reading {
    int status = -1;
    QString output;
};

} // namespace

// The window as a screen reader reads it: the program on a session bus of its own with
// the accessibility bus, the tree read through AT-SPI by tests/e2e/accessibility_tree.py.
// Every shown control of the window, the settings, a detail sheet, the removal question
// and About has a name; and a user who only has the keyboard installs an app.
class AssistiveTechnology : public WindowEndToEnd {
protected:
    void SetUp() override
    {
        QProcess probe;
        probe.start("/usr/bin/python3", {"-c", "import pyatspi"});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0
            || QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            GTEST_SKIP() << "python3-pyatspi or dbus-daemon is not installed (scripts/setup installs them)";
        WindowEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *folder : {"config", "cache", "data", "run"})
            QDir().mkpath(m_home.filePath(folder));
        // The accessibility bus puts its socket in the runtime folder: a private one.
        QFile::setPermissions(m_home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        m_environment.insert("XDG_CACHE_HOME", m_home.filePath("cache"));
        m_environment.insert("XDG_STATE_HOME", m_home.filePath("state"));
        m_environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        m_environment.insert("XDG_RUNTIME_DIR", m_home.filePath("run"));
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
        WindowEndToEnd::TearDown();
        // The accessibility bus and its registry end with the session bus they serve.
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            m_bus.waitForFinished(5000);
        }
    }

    Reading assistive(const QStringList &arguments)
    {
        QProcess reader;
        reader.setProcessEnvironment(m_environment);
        reader.start("/usr/bin/python3",
                     QStringList{KESTU_ACCESSIBILITY_TREE, "Kestu Vezuzudi"} + arguments + QStringList{"--wait", "20"});
        reader.waitForFinished(60000);
        return {reader.exitCode(), QString::fromUtf8(reader.readAllStandardOutput() + reader.readAllStandardError())};
    }

    // The control that has the keyboard's focus, as "role: name".
    QString focused() { return assistive({"focused"}).output.trimmed(); }
    // Whether the focus comes to `control` (a screen reader hears of it a moment after
    // the key).
    bool focusComes(const QString &control)
    {
        return QTest::qWaitFor([&] { return focused() == control; }, 5000);
    }

    // Tab until the screen reader names `control` as focused; false when it never comes.
    bool tabTo(const QString &control)
    {
        for (int i = 0; i < 40; ++i) {
            xdotool({"key", "Tab"});
            if (focused() == control)
                return true;
        }
        return false;
    }

    // The tree has a name on every shown control and shows the expected ones.
    void expectTree(const char *what, const QStringList &expected)
    {
        Reading tree;
        // What a window draws comes to the tree a moment later.
        QTest::qWaitFor([&] {
            tree = assistive(QStringList{"tree", "--expect"} + expected);
            return tree.status != 3;
        }, 10000);
        save(screen(), QString("accessible-") + what);
        EXPECT_EQ(tree.status, 0) << what << ":\n" << tree.output.toStdString();
    }

    // The launcher on the catalog `nginx` serves, its window with the keyboard's focus
    // (without a click).
    void startServed(const Nginx &nginx)
    {
        m_app.setProcessEnvironment(m_environment);
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app.start(KESTU_EXECUTABLE, {"-katalog", nginx.address(), "-programmer", m_apps.path(), "-sprog", "da",
                                       "-menulinje", "NO"});
        ASSERT_TRUE(m_app.waitForStarted());
        const QString window = awaitWindow();
        ASSERT_FALSE(window.isEmpty()) << "no window";
        xdotool({"windowfocus", "--sync", window});
    }

    QTemporaryDir m_home;
    QProcess m_bus;
    TrustedCertificateAuthority m_authority;
};

TEST_F(AssistiveTechnology, EveryControlIsNamedAndTheKeyboardAloneInstallsAnApp)
{
    m_site.addApp("alfa", "Alfa", {{"1.0"}});
    m_site.addApp("beta", "Beta", {{"2.0"}});
    m_site.write();
    Nginx nginx(m_site.folder(), m_authority);
    ASSERT_NO_FATAL_FAILURE(startServed(nginx));

    expectTree("window", {"radio button:Vis som gitter", "push button:Søg efter opdateringer", "page tab:Alle 2",
                          "push button:Sortér efter", "text:Søg i apps", "panel:Alfa, Kan installeres",
                          "push button:Mere om Alfa", "push button:Installér", "link:Quorel Media",
                          "label:Tjekket lige nu"});

    // Tab goes through the controls in reading order, from the top bar down.
    const QStringList order{"radio button: Vis som gitter", "radio button: Vis som tabel",
                            "push button: Søg efter opdateringer", "push button: Indstillinger", "page tab: Alle 2"};
    for (const QString &control : order) {
        xdotool({"key", "Tab"});
        EXPECT_TRUE(focusComes(control)) << control.toStdString() << ", not " << focused().toStdString();
    }

    xdotool({"key", "ctrl+comma"});
    expectTree("settings", {"dialog:Indstillinger", "combo box:Sprog", "check box:Søg selv efter opdateringer",
                            "check box:Bliv i statusområdet, når vinduet lukkes", "push button:Færdig"});
    // Further down: Tab brings the rest of the sheet into view.
    ASSERT_TRUE(tabTo("radio button: Mørkt")) << focused().toStdString();
    expectTree("settings-below", {"check box:Behold den tidligere version", "radio button:Mørkt",
                                  "push button:Færdig"});
    xdotool({"key", "Escape"});

    // The details of Alfa: its "…" menu by Tab and Return, then its first item.
    ASSERT_TRUE(tabTo("push button: Mere om Alfa")) << focused().toStdString();
    xdotool({"key", "Return"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused().startsWith("popup menu: Alfa"); }, 5000));
    xdotool({"key", "Down"});
    EXPECT_TRUE(focusComes("menu item: Om Alfa")) << focused().toStdString();
    xdotool({"key", "Return"});
    expectTree("details", {"dialog:Alfa", "label:Kan installeres", "push button:Luk", "push button:Installér"});
    xdotool({"key", "Escape"});

    // The task: Tab to Alfa's "Installér" and press Return; Alfa is installed.
    ASSERT_TRUE(tabTo("push button: Installér")) << focused().toStdString();
    xdotool({"key", "Return"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(m_apps.filePath("Alfa.app/Contents/Info.plist")); }, 60000))
        << "Alfa was not installed";

    // The removal question, through the menu of the installed app as a screen reader
    // chooses an item.
    ASSERT_TRUE(tabTo("push button: Mere om Alfa")) << focused().toStdString();
    xdotool({"key", "Return"});
    EXPECT_EQ(assistive({"press", "menu item:Fjern Alfa …"}).status, 0);
    expectTree("question", {"dialog:Vil du fjerne Alfa?", "push button:Annuller", "push button:Læg i papirkurven"});
    // A question that removes starts on its cancel button.
    EXPECT_TRUE(focusComes("push button: Annuller")) << focused().toStdString();
    xdotool({"key", "Escape"});
    EXPECT_TRUE(QFile::exists(m_apps.filePath("Alfa.app/Contents/Info.plist")));

    // About, from the menu bar by keyboard: Alt+K opens the menu on its first command,
    // Return. Tab reaches its links.
    xdotool({"key", "alt+k"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused().startsWith("menu item: Om Kestu Vezuzudi"); }, 5000))
        << focused().toStdString();
    xdotool({"key", "Return"});
    expectTree("about", {"frame:Om Kestu Vezuzudi", "label:Kestu Vezuzudi", "link:quorelmedia.dk", "link:Support",
                         "link:Privatliv"});
    const QString about = xdotool({"search", "--onlyvisible", "--name", "^Om Kestu Vezuzudi$"});
    ASSERT_FALSE(about.isEmpty());
    xdotool({"windowfocus", "--sync", about});
    xdotool({"key", "Tab"});
    EXPECT_TRUE(focusComes("link: quorelmedia.dk")) << focused().toStdString();
    save(screen(), "accessible-about-focus");
    xdotool({"key", "Escape"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return xdotool({"search", "--onlyvisible", "--name", "^Om Kestu Vezuzudi$"}).isEmpty(); }, 5000));

    // The table: each row a group named by its app and status, its cells read with their
    // column.
    xdotool({"windowfocus", "--sync", visibleWindow()});
    ASSERT_TRUE(tabTo("radio button: Vis som tabel")) << focused().toStdString();
    xdotool({"key", "space"});
    expectTree("table", {"panel:Alfa, Installeret · nyeste version", "panel:Beta, Kan installeres",
                         "label:Installeret: 1.0", "label:Nyeste: 2.0"});
}

// An update undone as a user does it: "Opdater", then "Gå tilbage til version 1.0" from
// the app's menu and the question's "Gå tilbage"; the card shows the old version and the
// skipped update, and the newer copy is kept to go forward again.
TEST_F(AssistiveTechnology, AnUpdateIsUndoneFromTheAppsMenu)
{
    m_site.addApp("alfa", "Alfa", {{"1.0"}, {"2.0"}});
    m_site.write();
    const QString bundle = installOldCopy(m_apps.path(), "Alfa", "dk.quorelmedia.alfa", "1.0");
    // The user's own applications folder: only there are versions kept.
    QSettings(m_home.filePath("config/dk.quorelmedia.kestulauncher.ini"), QSettings::IniFormat)
        .setValue("programmer", m_apps.path());
    const auto version = [&] {
        const auto info = kestu::PropertyList::readDictionary(bundle + "/Contents/Info.plist");
        return info ? info->value("CFBundleShortVersionString").toString() : QString();
    };
    Nginx nginx(m_site.folder(), m_authority);
    ASSERT_NO_FATAL_FAILURE(startServed(nginx));

    ASSERT_TRUE(tabTo("push button: Opdater")) << focused().toStdString();
    xdotool({"key", "Return"});
    const bool updated = QTest::qWaitFor([&] { return version() == "2.0"; }, 60000);
    save(screen(), "undo-updated");
    ASSERT_TRUE(updated) << "Alfa was not updated";

    ASSERT_TRUE(tabTo("push button: Mere om Alfa")) << focused().toStdString();
    xdotool({"key", "Return"});
    ASSERT_EQ(assistive({"press", "menu item:Gå tilbage til version 1.0"}).status, 0);
    expectTree("going-back", {"dialog:Gå tilbage til version 1.0 af Alfa?", "push button:Gå tilbage",
                              "push button:Annullér"});
    ASSERT_TRUE(focusComes("push button: Gå tilbage")) << focused().toStdString();
    xdotool({"key", "Return"});
    const bool wentBack = QTest::qWaitFor([&] { return version() == "1.0"; }, 60000);
    save(screen(), "undo-went-back");
    ASSERT_TRUE(wentBack) << "Alfa did not go back";

    expectTree("gone-back", {"label:Version 2.0 springes over", "push button:Vis opdateringen igen",
                             "push button:Åbn"});
    EXPECT_TRUE(QFileInfo(m_home.filePath("data/dk.quorelmedia.kestulauncher/Tidligere/dk.quorelmedia.alfa/2.0/Alfa.app"))
                    .isDir())
        << "the newer copy is kept to go forward again";
}

// "Vis i mappe" where no file manager answers on the bus and the desktop's opener finds
// nothing to open a folder with (it says so on standard error only): the card says so,
// and offers to try again.
TEST_F(AssistiveTechnology, ShowingAnAppWithNoFileManagerIsSaidOnItsCard)
{
    m_site.addApp("alfa", "Alfa", {{"1.0"}});
    m_site.write();
    installOldCopy(m_apps.path(), "Alfa", "dk.quorelmedia.alfa", "1.0");
    const QString bin = m_home.filePath("bin");
    QDir().mkpath(bin);
    QFile opener(bin + "/xdg-open");
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    opener.close();
    opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
    m_environment.insert("PATH", bin + ":" + m_environment.value("PATH"));
    Nginx nginx(m_site.folder(), m_authority);
    ASSERT_NO_FATAL_FAILURE(startServed(nginx));

    ASSERT_TRUE(tabTo("push button: Mere om Alfa")) << focused().toStdString();
    xdotool({"key", "Return"});
    ASSERT_EQ(assistive({"press", "menu item:Vis i mappe"}).status, 0);
    expectTree("reveal-failed", {"label:Alfa kunne ikke vises, for ingen filhåndtering svarede.",
                                 "push button:Prøv igen", "push button:Luk"});
}

// The tray host starts after the launcher, as a desktop's panel may at login: the icon
// comes into the tray and closing the window leaves the launcher there. When the tray
// goes away again, the hidden window comes back, the only way left to the launcher.
class WindowWithLateTray : public WindowEndToEnd {
protected:
    bool withTray() const override { return false; }
};

TEST_F(WindowWithLateTray, TheLauncherFollowsATrayThatComesAndGoes)
{
    start();
    const QString window = awaitWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window";
    QTest::qWait(1000);
    ASSERT_TRUE(trayIcon().isEmpty());
    ASSERT_NO_FATAL_FAILURE(startTray());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !trayIcon().isEmpty(); }, 15000)) << "no tray icon";

    xdotool({"mousemove", "--window", window, "600", "700", "click", "1"});
    xdotool({"key", "ctrl+w"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleWindow().isEmpty(); }, 5000));
    QTest::qWait(1000);
    EXPECT_EQ(m_app.state(), QProcess::Running) << "closing the window quit the launcher";

    m_trayer.terminate();
    ASSERT_TRUE(m_trayer.waitForFinished(5000));
    EXPECT_FALSE(awaitWindow().isEmpty()) << "the window stayed hidden without a tray";
    EXPECT_EQ(m_app.state(), QProcess::Running);
}

TEST_F(WindowEndToEnd, LoginLaunchWithoutTheMenuBarSettingShowsTheWindow)
{
    start({"-loginLaunch", "YES", "-menulinje", "NO"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visibleWindow().isEmpty(); }, 20000));
}

// The same screen without a tray host: a session bus of its own (no tray watcher on
// it) and no X11 tray either, as on a desktop that has none.
class WindowWithoutTray : public WindowEndToEnd {
protected:
    bool withTray() const override { return false; }

    void SetUp() override
    {
        if (!SessionBus::isInstalled())
            GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it)";
        WindowEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_bus.isRunning());
        m_environment.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.address());
    }

    SessionBus m_bus;
};

TEST_F(WindowWithoutTray, ALoginLaunchWithTheMenuBarSettingShowsTheWindowAndKeepsRunning)
{
    start({"-loginLaunch", "YES", "-menulinje", "YES"});
    const QString window = awaitWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window";
    QTest::qWait(1500);
    EXPECT_EQ(m_app.state(), QProcess::Running);
    EXPECT_FALSE(visibleWindow().isEmpty());
    EXPECT_TRUE(trayIcon().isEmpty());
}

// The entry the start put in the applications menu starts this executable and names
// the class the window really has, so that the desktop ties the two together; the
// window carries the launcher's icon.
TEST_F(WindowWithoutTray, TheOwnEntryStartsThisExecutableAndNamesTheWindowsClass)
{
    start();
    const QString window = awaitWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window";
    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/dk.quorelmedia.kestulauncher.desktop";
    QString text;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(text = readAll(entry)).isEmpty(); }, 10000));
    QString wmClass, tryExec;
    for (const QString &line : text.split('\n')) {
        if (line.startsWith("StartupWMClass="))
            wmClass = line.mid(15);
        if (line.startsWith("TryExec="))
            tryExec = line.mid(8);
    }
    const QStringList names = windowClass(m_display, window.toULong());
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(wmClass, names.at(1)) << text.toStdString();
    EXPECT_EQ(QFileInfo(tryExec).canonicalFilePath(), QFileInfo(KESTU_EXECUTABLE).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(qEnvironmentVariable("XDG_DATA_HOME")
                          + "/icons/hicolor/48x48/apps/dk.quorelmedia.kestulauncher.png")
                    .isFile());
    if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start("desktop-file-validate", {entry});
        validate.waitForFinished(30000);
        EXPECT_EQ(validate.exitCode(), 0);
        EXPECT_EQ(validate.readAll().trimmed(), "");
    }
    EXPECT_TRUE(windowIconSizes(m_display, window.toULong()).contains(QSize(16, 16)));
}

} // namespace
