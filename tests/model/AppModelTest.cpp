/*
 * Drives AppModel end to end against a test site served by the fixture's local server, with a
 * clock the test sets through `now` and `start`, a notifier that records what it shows, and a
 * defaults store. Each test adds apps and releases to the site, builds the model with serveAndMake
 * or makeModel, runs check() and then drives installs, cancels, quits, reveals and notifications,
 * waiting with waitIdle or eventually. catalogHits and downloadHits count requests to the server,
 * so many expectations prove how often the model fetches. Derived fixtures add a large release
 * served in ranges, a phased rollout and a skipped version.
 */
#include "AppModelFixture.h"
#include "bundle/InstallError.h"
#include "model/AppListModel.h"
#include "download/PartialRelease.h"
#include "support/RangeFile.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using namespace kestu;
using namespace kestu::test;
using namespace std::chrono_literals;

namespace {

// A check fills the catalog and the entry list but starts no install. The check time is stored
// both in the model and in the defaults under its key, and the fetched catalog is written to the
// store's cache file.
TEST_F(AppModelTest, CheckInstallsNothingAndRecordsTheMoment)
{
    site.addApp("most", "Most", {{"1.0"}});
    AppModel &m = serveAndMake();
    check();
    ASSERT_TRUE(m.catalog().has_value());
    EXPECT_FALSE(m.problem().has_value());
    EXPECT_EQ(m.lastChecked(), start);
    EXPECT_EQ(defaults->date("sidstTjekket"), start);
    ASSERT_EQ(m.entries().size(), 1);
    EXPECT_EQ(m.entries().first().status, AppStatus::available());
    EXPECT_FALSE(m.isChecking());
    EXPECT_TRUE(QFile::exists(m.store().cache()));
}

// While a check runs, a second check(true) neither waits nor fetches: its task is ready at once,
// and only one catalog request reaches the server.
TEST_F(AppModelTest, TwoChecksMakeOneFetch)
{
    AppModel &m = serveAndMake();
    auto first = m.check(true);
    EXPECT_TRUE(m.isChecking());
    auto second = m.check(true); // returns at once
    EXPECT_TRUE(second.isReady());
    // Waiting on the first task is enough, because the second one never started a fetch.
    QCoro::waitFor(first);
    EXPECT_EQ(catalogHits(), 1);
}

// Two reloads share one fetch. Waiting on the second before the first shows that it joins the
// fetch already running instead of returning early.
TEST_F(AppModelTest, TwoReloadsMakeOneFetch)
{
    AppModel &m = serveAndMake();
    auto first = m.reload();
    auto second = m.reload();
    QCoro::waitFor(second);
    EXPECT_TRUE(m.catalog().has_value()) << "the second returns when the one fetch has ended";
    QCoro::waitFor(first);
    EXPECT_EQ(catalogHits(), 1);
    EXPECT_FALSE(m.isChecking());
}

// A failed check keeps the earlier catalog and the earlier check time, and stores the server's
// status as the problem text. The next good check clears the problem and takes the current clock
// as its time.
TEST_F(AppModelTest, FailedCheckKeepsTheCatalogAndSaysWhy)
{
    site.addApp("most", "Most", {{"1.0"}});
    AppModel &m = serveAndMake();
    check();
    const Catalog before = *m.catalog();
    // With the catalog file gone, the server answers 404.
    QFile::remove(site.folder() + "/katalog.json");
    // The clock moves ten minutes on, so the test can see that a failed check does not advance
    // lastChecked.
    now = start.addSecs(600);
    check();
    EXPECT_EQ(m.catalog(), before);
    EXPECT_EQ(m.problem(), QString("Serveren svarede med fejl 404."));
    EXPECT_EQ(m.lastChecked(), start);
    EXPECT_FALSE(m.isChecking());

    // Writing the site again restores the catalog file, so the third check succeeds at the moved
    // clock.
    site.write();
    check();
    EXPECT_FALSE(m.problem().has_value());
    EXPECT_EQ(m.lastChecked(), now);
}

// Unlike a failed check, a failed reload leaves no problem text. With no earlier catalog, the
// model stays without one.
TEST_F(AppModelTest, FailedReloadChangesNothing)
{
    AppModel &m = serveAndMake();
    QFile::remove(site.folder() + "/katalog.json");
    QCoro::waitFor(m.reload());
    EXPECT_FALSE(m.catalog().has_value());
    EXPECT_FALSE(m.problem().has_value());
}

// The install ends at 1.0 and not 1.1, so 1.1 is not the release chosen here. The test also proves
// that a catalog fetched just before is not fetched again, and that the downloads folder is
// emptied afterwards.
TEST_F(AppModelTest, InstallDownloadsChecksAndSwapsIn)
{
    site.addApp("most", "Most", {{"1.0"}, {"1.1", "999.0"}});
    AppModel &m = serveAndMake();
    check();
    int progressReports = 0;
    // Counts only the activity changes that report downloading, to show that progress arrives at
    // least once during the install.
    QObject::connect(&m, &AppModel::activityChanged, [&] {
        const auto a = m.activity("most");
        if (a && a->kind() == Activity::Kind::downloading)
            ++progressReports;
    });
    m.install(*m.entry("most"));
    // The downloading activity at fraction zero is set inside install itself, before any network
    // work, so it can be read at once.
    EXPECT_EQ(m.activity("most"), Activity::downloading(0));
    ASSERT_TRUE(waitIdle("most"));
    // gtest builds the streamed message only when the expectation fails, that is, when an activity
    // remains, so the dereference runs only when there is one.
    EXPECT_FALSE(m.activity("most").has_value()) << m.activity("most")->message().toStdString();
    EXPECT_EQ(m.entry("most")->status, AppStatus::upToDate());
    EXPECT_EQ(m.entry("most")->installed->version, "1.0");
    EXPECT_TRUE(QFile::exists(apps() + "/Most.app"));
    EXPECT_TRUE(downloadsLeft().isEmpty());
    EXPECT_EQ(catalogHits(), 1) << "a fresh catalog is not fetched again";
    EXPECT_GE(progressReports, 1);
}

// One row of the freshness table: how long after the check the install starts, and how many
// catalog fetches there should be in all.
struct FreshnessCase {
    qint64 millisecondsSinceCheck;
    int catalogFetches;
};

// The fixture made parameterized so that each run reads one FreshnessCase.
class AppModelFreshness : public AppModelTest, public ::testing::WithParamInterface<FreshnessCase> {};

TEST_P(AppModelFreshness, OldCatalogIsFetchedBeforeInstalling)
{
    site.addApp("most", "Most", {{"1.0"}});
    AppModel &m = serveAndMake();
    check();
    now = start.addMSecs(GetParam().millisecondsSinceCheck);
    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    // Before downloading, an install refreshes a catalog older than 300,000 ms. At exactly 300,000
    // ms the first check is reused, giving one fetch. At 300,001 ms the catalog is already old,
    // giving two. The age is therefore compared in milliseconds and not rounded to whole seconds.
    EXPECT_EQ(catalogHits(), GetParam().catalogFetches);
    EXPECT_EQ(m.entry("most")->status, AppStatus::upToDate());
}

// The rows bracket the 300,000 ms edge: the edge itself, then one millisecond, 900 ms and a full
// second past it.
INSTANTIATE_TEST_SUITE_P(Table, AppModelFreshness,
                         ::testing::Values(FreshnessCase{300'000, 1}, FreshnessCase{300'001, 2},
                                           FreshnessCase{300'900, 2}, FreshnessCase{301'000, 2}));

// The entry handed to install is stale: it says nothing is installed, while a copy of 1.0 has
// since been placed in the folder. An hour later the install refreshes the catalog, finds the app
// current, downloads nothing and ends without an activity.
TEST_F(AppModelTest, UpToDateAfterTheRefreshDownloadsNothing)
{
    site.addApp("most", "Most", {{"1.0"}});
    AppModel &m = serveAndMake();
    check();
    installOldCopy(apps(), "Most", "dk.quorelmedia.most", "1.0");
    // Built by hand from the catalog's first app with no installed copy, as the model saw the app
    // before installOldCopy ran.
    const AppEntry stale = AppEntry(m.catalog()->apps.first(), std::nullopt, false, m.system());
    now = start.addSecs(3600);
    m.install(stale);
    ASSERT_TRUE(waitIdle("most"));
    EXPECT_EQ(downloadHits(), 0);
    EXPECT_FALSE(m.activity("most").has_value());
}

// An id with parent-folder steps must not decide where the download goes. The install stops with
// the unusable-name error before any request is made. A file placed where a plain join of folder,
// id and version would land stays as it was.
TEST_F(AppModelTest, CatalogIdThatClimbsOutOfTheDownloadsFolderTouchesNothing)
{
    const QString hostile = "../../../victim";
    site.addApp("most", "Most", {{"1.0"}}).id = hostile;
    AppModel &m = serveAndMake();
    check();
    // Where a plain join of folder, id and version would have put the download.
    const QString victim = QDir::cleanPath(m.downloads() + "/" + hostile + "-1.0.zip");
    // Creates the folder the escaping path points into, so the decoy file can be written there.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(victim).path()));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own file");
    file.close();

    m.install(*m.entry(hostile));
    ASSERT_TRUE(waitIdle(hostile));
    ASSERT_TRUE(m.activity(hostile).has_value());
    // The failure message is the one InstallError::unusableName gives for this same id.
    EXPECT_EQ(m.activity(hostile)->message(), InstallError::unusableName(hostile).message());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's own file");
    EXPECT_EQ(downloadHits(), 0);
    EXPECT_FALSE(QFile::exists(apps() + "/Most.app"));
}

// The installed catalog names a file the server no longer has. The install's 404 leads to one
// catalog refresh and a second try with the served file, which succeeds, for two catalog hits. The
// second half shows that this retry happens only once.
TEST_F(AppModelTest, VanishedFileIsRetriedOnceWithAFreshCatalog)
{
    site.addApp("most", "Most", {{"1.0"}});
    AppModel &m = serveAndMake();
    check();
    // The catalog in hand names a file the server no longer has; the served one is right.
    Catalog stale = *m.catalog();
    stale.apps[0].releases[0].file = "downloads/findes-ikke-mere.zip";
    // setCatalog swaps the model's catalog without fetching, so the server still holds the correct
    // one.
    m.setCatalog(stale);
    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    EXPECT_FALSE(m.activity("most").has_value()) << (m.activity("most") ? m.activity("most")->message().toStdString() : "");
    EXPECT_EQ(m.entry("most")->status, AppStatus::upToDate());
    EXPECT_EQ(catalogHits(), 2);

    // When the fresh catalog names a vanished file too, the second 404 is shown.
    QFile::remove(apps() + "/Most.app/Contents/Info.plist");
    m.rescan();
    // With the served release file deleted, the refreshed catalog also names a missing file. The
    // third catalog hit is that single refresh, and its 404 becomes the failed activity.
    QFile::remove(site.folder() + "/" + site.catalog().apps[0].releases[0].file);
    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    EXPECT_EQ(m.activity("most"), Activity::failed("Serveren svarede med fejl 404."));
    EXPECT_EQ(catalogHits(), 3);
    EXPECT_TRUE(downloadsLeft().isEmpty());
}

// The release's sha256 is replaced with a digest the served file does not have, so verifying the
// downloaded bytes fails. The failure is shown as an activity and nothing is left in the downloads
// folder.
TEST_F(AppModelTest, FailureIsShownAndDoesNotBlockTheNextTry)
{
    site.addApp("most", "Most", {{"1.0"}});
    site.catalog().apps[0].releases[0].sha256 = QString(64, u'0');
    AppModel &m = serveAndMake();
    check();
    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    EXPECT_EQ(m.activity("most"), Activity::failed("Den hentede fil er ikke den, listen beskriver. Prøv igen."));
    EXPECT_TRUE(downloadsLeft().isEmpty());
    // A new install right after a failure replaces the failed activity with a download at fraction
    // zero at once.
    m.install(*m.entry("most"));
    EXPECT_EQ(m.activity("most"), Activity::downloading(0)) << "a failure does not block";
    ASSERT_TRUE(waitIdle("most"));
}

// A cancel during a slow download drops the activity at once, and within a few seconds the
// downloads folder is empty. The pauses check that nothing comes back later.
TEST_F(AppModelTest, CancelLeavesNoMessageAndNoFile)
{
    site.addApp("most", "Most", {{"1.0"}});
    AppModel &m = serveAndMake();
    check();
    // The /slow route is served by trickle with a 50 ms step, so the download is still running
    // when the test cancels it.
    https.trickle("/slow", "x", 50ms);
    Catalog slow = *m.catalog();
    slow.apps[0].releases[0].file = https.url("/slow").toString();
    m.setCatalog(slow);
    m.install(*m.entry("most"));
    eventually([&] { return QDir(m.downloads()).exists(); }, 2s);
    // An eventually whose condition is never true acts as a 300 ms wait that keeps the event loop
    // turning.
    eventually([] { return false; }, 300ms);
    m.cancel("most");
    EXPECT_FALSE(m.activity("most").has_value());
    eventually([&] { return downloadsLeft().isEmpty(); }, 5s);
    // The second pause gives any late callback of the aborted transfer time to set an activity or
    // write a file, which the expectations that follow would catch.
    eventually([] { return false; }, 300ms);
    EXPECT_FALSE(m.activity("most").has_value());
    EXPECT_TRUE(downloadsLeft().isEmpty());
}

// A quit or a restart while a download runs asks first; no asks nothing. A quit the user
// confirms stops the download and quits only once its working folder is gone; a restart
// chooses the language only then.
TEST_F(AppModelTest, LeavingDuringADownloadAsksFirstAndCleansUpBeforeTheEnd)
{
    site.addApp("most", "Most", {{"1.0"}});
    AppModel &m = serveAndMake();
    check();
    int windowWanted = 0;
    QObject::connect(&m, &AppModel::windowWanted, [&] { ++windowWanted; });
    // Holds a sentinel until the quitter runs. The quitter then replaces it with whatever is left
    // in the downloads folder at the moment of quitting.
    QStringList leftAtQuit{"not quit"};
    m.setQuitter([&] {
        leftAtQuit = QDir(m.downloads()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    });
    EXPECT_TRUE(m.mayQuit()) << "nothing runs";
    EXPECT_FALSE(m.question().has_value());

    https.trickle("/slow", "x", 50ms);
    Catalog slow = *m.catalog();
    slow.apps[0].releases[0].file = https.url("/slow").toString();
    m.setCatalog(slow);
    m.install(*m.entry("most"));
    // Waits until the server has been asked for the file, so the download is under way and its
    // working folder exists inside downloads.
    ASSERT_TRUE(eventually([&] { return https.hits("/slow") > 0; }, 10s));
    ASSERT_FALSE(QDir(m.downloads()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // A restart is tried first through chooseLanguage, then a quit through mayQuit. Each raises a
    // question that names the single busy app and says the download will be destroyed. Dismissing
    // it leaves the download running and no language stored.
    for (const bool restart : {true, false}) {
        if (restart)
            m.chooseLanguage("en");
        else
            EXPECT_FALSE(m.mayQuit());
        ASSERT_TRUE(m.question().has_value());
        EXPECT_EQ(m.question()->identity(), restart ? "genstart" : "afslut");
        ASSERT_EQ(m.question()->busy().size(), 1);
        EXPECT_EQ(m.question()->busy().first().id(), "most");
        EXPECT_TRUE(m.question()->destroys());
        m.dismissQuestion();
        EXPECT_TRUE(m.hasTask("most")) << "the download goes on";
        EXPECT_FALSE(Defaults::standard().string("sprog").has_value()) << "no language chosen";
    }
    EXPECT_EQ(windowWanted, 1) << "a quit brings the window back for its question";
    // Asking to quit again raises the quit question once more, and confirmQuestion then answers
    // it.
    EXPECT_FALSE(m.mayQuit());
    m.confirmQuestion();
    // The quitter runs only after the working folder has gone, so the list it recorded must be
    // empty.
    ASSERT_TRUE(eventually([&] { return leftAtQuit != QStringList{"not quit"}; }, 20s));
    EXPECT_TRUE(leftAtQuit.isEmpty()) << leftAtQuit.join(' ').toStdString();
    EXPECT_FALSE(m.activity("most").has_value());
    EXPECT_TRUE(m.mayQuit()) << "the quit that follows goes ahead";
}

// Installing an app that is running asks first, under an identity built from the app's id.
// quitAndUpdate then quits the app, installs 2.0 and opens the new copy again. The release's
// script proves the reopening by touching a marker file.
TEST_F(AppModelTest, InstallAsksBeforeQuittingARunningApp)
{
    const QString marker = QDir::tempPath() + "/most-reopened";
    // The 2.0 release carries a shell script that creates the marker file when the new copy
    // starts.
    site.addApp("most", "Most", {{"2.0", {}, "1", false, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n"}});
    // The old 1.0 copy is built with quitsAfter(0.5), so, unlike the ignoresTerminate copies in
    // later tests, it does end when asked to quit.
    const QString bundle = installOldCopy(apps(), "Most", "dk.quorelmedia.most", "1.0", quitsAfter(0.5));
    AppModel &m = serveAndMake();
    check();
    startApp(bundle, "Most");
    // The app must be seen running before install is called, or install would have no question to
    // ask.
    ASSERT_TRUE(eventually([&] { return !m.running(*m.entry("most")).isEmpty(); }, 5s));
    m.install(*m.entry("most"));
    ASSERT_TRUE(m.question().has_value());
    EXPECT_EQ(m.question()->identity(), "luk-most");
    // While the question is open, no activity has started.
    EXPECT_FALSE(m.activity("most").has_value());

    m.quitAndUpdate(m.question()->entry());
    ASSERT_TRUE(waitIdle("most"));
    EXPECT_FALSE(m.activity("most").has_value()) << m.activity("most")->message().toStdString();
    EXPECT_EQ(m.entry("most")->installed->version, "2.0");
    EXPECT_TRUE(eventually([&] { return QFile::exists(marker); }, 5s)) << "reopened";
}

// The copy ignores the request to quit and the timeout is cut to one second, so quitAndUpdate
// gives up. The activity fails with the still-open message and version 1.0 remains installed.
TEST_F(AppModelTest, AppThatWillNotQuitIsReported)
{
    site.addApp("most", "Most", {{"2.0"}});
    const QString bundle = installOldCopy(apps(), "Most", "dk.quorelmedia.most", "1.0", ignoresTerminate());
    AppModel &m = serveAndMake();
    check();
    startApp(bundle, "Most");
    ASSERT_TRUE(eventually([&] { return !m.running(*m.entry("most")).isEmpty(); }, 5s));
    m.setQuitTimeout(1s);
    m.quitAndUpdate(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most", 10s));
    EXPECT_EQ(m.activity("most"), Activity::failed("Most er stadig åben. Luk den, og prøv igen."));
    EXPECT_EQ(m.entry("most")->installed->version, "1.0");
}

// Uninstalling a running app fails with a retryable remove activity and keeps the bundle. Once the
// process is killed, retry moves the bundle to the user's trash, starts no install, and the entry
// becomes available again.
TEST_F(AppModelTest, UninstallMovesToTheTrashUnlessRunning)
{
    // Pointing XDG_DATA_HOME into the scratch folder puts the freedesktop trash at data/Trash
    // inside the test's folder, which is where the last expectation looks.
    qputenv("XDG_DATA_HOME", scratch.filePath("data").toLocal8Bit());
    site.addApp("most", "Most", {{"1.0"}});
    const QString bundle = installOldCopy(apps(), "Most", "dk.quorelmedia.most", "1.0", ignoresTerminate());
    AppModel &m = serveAndMake();
    check();
    QProcess *app = startApp(bundle, "Most");
    ASSERT_TRUE(eventually([&] { return !m.running(*m.entry("most")).isEmpty(); }, 5s));
    m.uninstall(*m.entry("most"));
    EXPECT_EQ(m.activity("most")->message(), "Most er åben. Luk den, og prøv igen.");
    EXPECT_TRUE(m.activity("most")->canRetry());
    EXPECT_EQ(m.activity("most")->retry(), Activity::Retry::remove) << "trying again is removing it again";
    // The list model exposes the same retry and dismiss state through its roles, read here from
    // the app's row.
    const QModelIndex row = m.apps()->index(m.apps()->indexOf("most"));
    EXPECT_TRUE(row.data(AppListModel::CanRetryRole).toBool());
    EXPECT_TRUE(row.data(AppListModel::CanDismissRole).toBool());
    EXPECT_TRUE(QFile::exists(bundle));
    // A retry while the app is still running fails again with the same message.
    m.retry("most");
    EXPECT_EQ(m.activity("most")->message(), "Most er åben. Luk den, og prøv igen.") << "still open";
    app->kill();
    app->waitForFinished();

    // "Prøv igen" once the app has quit: it goes, no install starts.
    m.retry("most");
    EXPECT_FALSE(m.activity("most").has_value());
    EXPECT_FALSE(m.hasTask("most"));
    EXPECT_FALSE(QFile::exists(bundle));
    EXPECT_EQ(m.entry("most")->status, AppStatus::available());
    EXPECT_FALSE(QDir(scratch.filePath("data/Trash/files")).isEmpty())
        << "in the user's trash, not deleted";
}

TEST_F(AppModelTest, ShowingAnAppNoFileManagerAnswersForIsSaidOnTheCard)
{
    // No session bus, so no file manager; the opener is the case's own program in PATH:
    // none, one that finds no handler for folders (as xdg-open says on standard error
    // only, with status 3), and one that opens it.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // PATH is saved so the loop's changes to it can be undone at the end.
    const QByteArray path = qgetenv("PATH");
    struct Case {
        const char *name;
        QByteArray opener; // empty: none
        bool answers;
    };
    // An empty opener means no xdg-open is written into that case's folder.
    const Case cases[] = {
        {"no opener", {}, false},
        {"no handler", "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", false},
        {"a file manager", "#!/bin/sh\nexit 0\n", true},
    };
    site.addApp("most", "Most", {{"1.0"}});
    installOldCopy(apps(), "Most", "dk.quorelmedia.most", "1.0");
    AppModel &m = serveAndMake();
    check();
    for (const Case &c : cases) {
        const QString bin = scratch.filePath(QString("bin-") + c.name);
        QDir().mkpath(bin);
        if (!c.opener.isEmpty()) {
            QFile opener(bin + "/xdg-open");
            ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
            opener.write(c.opener);
            opener.close();
            opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
        }
        // PATH holds only the case's folder, so the model finds either that xdg-open or none at
        // all.
        qputenv("PATH", bin.toLocal8Bit());
        if (c.answers) {
            // "Prøv igen" after a failure to show it: the message goes once it shows.
            m.setActivity("most", Activity::failedOther("Most kunne ikke vises, for ingen filhåndtering svarede.",
                                                        Activity::Retry::reveal));
            m.retry("most");
            EXPECT_TRUE(eventually([&] { return !m.activity("most").has_value(); }, 10s)) << c.name;
            continue;
        }
        // reveal works in the background, so the failure is awaited rather than read at once.
        m.reveal("most");
        ASSERT_TRUE(eventually([&] { return m.activity("most").has_value(); }, 10s)) << c.name;
        EXPECT_EQ(m.activity("most")->message(), "Most kunne ikke vises, for ingen filhåndtering svarede.") << c.name;
        EXPECT_EQ(m.activity("most")->retry(), Activity::Retry::reveal);
        const QModelIndex row = m.apps()->index(m.apps()->indexOf("most"));
        EXPECT_EQ(row.data(AppListModel::FailureRole).toString(), m.activity("most")->message());
        EXPECT_TRUE(row.data(AppListModel::CanRetryRole).toBool());
        EXPECT_TRUE(row.data(AppListModel::CanDismissRole).toBool());
        EXPECT_FALSE(m.hasTask("most")) << "no install";
        // With no task running, cancel dismisses the failure message.
        m.cancel("most");
        EXPECT_FALSE(m.activity("most").has_value()) << "dismissed";
    }
    qputenv("PATH", path);
}

// updateAll starts installs for A and C and leaves the running B alone. A second call changes
// nothing while those installs run. At the end, only B is still among the updates.
TEST_F(AppModelTest, UpdateAllSkipsRunningAndBusyAppsAndRetriesFailures)
{
    site.addApp("a", "A", {{"2.0"}});
    site.addApp("b", "B", {{"2.0"}});
    site.addApp("c", "C", {{"2.0"}});
    installOldCopy(apps(), "A", "dk.quorelmedia.a", "1.0");
    const QString running = installOldCopy(apps(), "B", "dk.quorelmedia.b", "1.0", ignoresTerminate());
    installOldCopy(apps(), "C", "dk.quorelmedia.c", "1.0");
    AppModel &m = serveAndMake();
    check();
    QProcess *b = startApp(running, "B");
    ASSERT_TRUE(eventually([&] { return !m.running(*m.entry("b")).isEmpty(); }, 5s));
    // An earlier failure on "a" is retried.
    m.setLastChecked(now);
    m.updateAll();
    EXPECT_EQ(m.activity("a"), Activity::downloading(0));
    EXPECT_FALSE(m.activity("b").has_value());
    EXPECT_EQ(m.activity("c"), Activity::downloading(0));
    m.updateAll(); // busy apps are skipped: nothing changes
    ASSERT_TRUE(waitIdle("a"));
    ASSERT_TRUE(waitIdle("c"));
    EXPECT_EQ(m.updates().size(), 1);
    EXPECT_EQ(m.updates().first().id(), "b");
    b->kill();
    b->waitForFinished();
}

// Automatic checks, made with check(false), notify about waiting updates. Each app's version is
// told only once, and a check by the user never notifies. The versions already told are kept in
// defaults, by app id.
TEST_F(AppModelTest, NotificationsOncePerVersion)
{
    site.addApp("a", "A", {{"2.0"}});
    site.addApp("b", "B", {{"2.0"}});
    installOldCopy(apps(), "A", "dk.quorelmedia.a", "1.0");
    AppModel &m = serveAndMake();
    // The model's own bundle is given here, and its name appears in the notification's body.
    m.setOwnBundle(installOldCopy(scratch.filePath("self"), "Kestu Vezuzudi", "dk.quorelmedia.kestulauncher", "1.0"));

    check(false);
    ASSERT_EQ(notifier.shown.size(), 1);
    EXPECT_EQ(notifier.shown[0].identifier, "opdateringer");
    EXPECT_EQ(notifier.shown[0].title, "A 2.0 er klar");
    EXPECT_EQ(notifier.shown[0].body, "Åbn Kestu Vezuzudi for at opdatere.");
    // The click's default action is the notifier's own; the button updates everything.
    ASSERT_EQ(notifier.shown[0].actions.size(), 1);
    EXPECT_EQ(notifier.shown[0].actions[0].key, "opdater-alle");
    EXPECT_EQ(notifier.shown[0].actions[0].label, "Opdater alle");
    check(false);
    EXPECT_EQ(notifier.shown.size(), 1) << "the same version is told once";
    check(true);
    EXPECT_EQ(notifier.shown.size(), 1) << "a check by the user never notifies";

    // B becomes installed and A gets 3.0, so the next automatic check has two versions to tell.
    // The title counts them and the body lists the app names.
    installOldCopy(apps(), "B", "dk.quorelmedia.b", "1.0");
    site.addRelease("a", {"3.0"});
    site.write();
    check(false);
    ASSERT_EQ(notifier.shown.size(), 2);
    EXPECT_EQ(notifier.shown[1].title, "2 opdateringer er klar");
    EXPECT_EQ(notifier.shown[1].body, "A, B");
    // The record now holds the newest version told for each app, A's 3.0 having replaced its 2.0.
    EXPECT_EQ(defaults->map("beskedGivet"), (QVariantMap{{"a", "3.0"}, {"b", "2.0"}}));
}

// Every app is named, in order, joined with commas.
TEST_F(AppModelTest, ANotificationNamesTheApps)
{
    // Six apps, each installed at 1.0 and offered 2.0, so the one notification must list all six.
    for (const char *name : {"A", "B", "C", "D", "E", "F"}) {
        site.addApp(QString(name).toLower(), name, {{"2.0"}});
        installOldCopy(apps(), name, "dk.quorelmedia." + QString(name).toLower(), "1.0");
    }
    AppModel &m = serveAndMake();
    m.setOwnBundle(installOldCopy(scratch.filePath("self"), "Kestu Vezuzudi", "dk.quorelmedia.kestulauncher", "1.0"));
    check(false);
    ASSERT_EQ(notifier.shown.size(), 1);
    EXPECT_EQ(notifier.shown[0].title, "6 opdateringer er klar");
    EXPECT_EQ(notifier.shown[0].body, "A, B, C, D, E, F");
}

// A click on the notification brings the window up on the updates, clear of a search
// and of the sheets; a click on another of the launcher's notifications does not.
TEST_F(AppModelTest, AClickOnTheNotificationShowsTheUpdates)
{
    // The window starts with a search, a detail and the settings sheet showing, so the test can
    // see the click clear each of them.
    site.addApp("a", "A", {{"2.0"}});
    AppModel &m = serveAndMake();
    m.setSearch("noget");
    m.setDetail("a");
    m.setShowsSettings(true);
    int wanted = 0;
    QObject::connect(&m, &AppModel::windowWanted, [&] { ++wanted; });

    // A click on a notification with any identifier other than the updates one is ignored.
    notifier.click("andet");
    EXPECT_EQ(wanted, 0);
    EXPECT_EQ(m.filter(), Filter::all);

    notifier.click("opdateringer");
    EXPECT_EQ(wanted, 1);
    EXPECT_EQ(m.filter(), Filter::updates);
    EXPECT_EQ(m.search(), "");
    EXPECT_EQ(m.detail(), "");
    EXPECT_FALSE(m.showsSettings());
}

// With automatic installs on, an automatic check installs A, but it neither installs nor notifies
// about the running B. After B is killed, the next check installs B too.
TEST_F(AppModelTest, AutomaticInstallationLeavesRunningAppsAlone)
{
    settings->setInstallsAutomatically(true);
    site.addApp("a", "A", {{"2.0"}});
    site.addApp("b", "B", {{"2.0"}});
    installOldCopy(apps(), "A", "dk.quorelmedia.a", "1.0");
    const QString running = installOldCopy(apps(), "B", "dk.quorelmedia.b", "1.0", ignoresTerminate());
    AppModel &m = serveAndMake();
    // rescan reads the installed copies, so entryB can be built from them before any check has
    // run.
    m.rescan();
    QProcess *b = startApp(running, "B");
    // Built by hand because the model has no catalog yet to give an entry from.
    const AppEntry entryB(site.catalog().apps[1], m.installed().value("dk.quorelmedia.b"), false, m.system());
    ASSERT_TRUE(eventually([&] { return !m.running(entryB).isEmpty(); }, 5s));
    check(false);
    EXPECT_EQ(m.activity("a"), Activity::downloading(0));
    EXPECT_FALSE(m.activity("b").has_value());
    // No notification is shown while the automatic install is still running.
    EXPECT_TRUE(notifier.shown.isEmpty());
    ASSERT_TRUE(waitIdle("a"));
    b->kill();
    b->waitForFinished();
    check(false);
    ASSERT_TRUE(waitIdle("b"));
    EXPECT_TRUE(m.updates().isEmpty());
}

// Once the automatic installs of a check have ended, one notification names what was
// updated and the open apps that wait; an open app is named once for its version.
TEST_F(AppModelTest, AutomaticInstallsEndWithOneNotification)
{
    settings->setInstallsAutomatically(true);
    site.addApp("noter", "Kestu Noter", {{"2.0"}});
    site.addApp("foto", "Kestu Foto", {{"2.0"}});
    site.addApp("kort", "Kestu Kort", {{"2.0"}});
    installOldCopy(apps(), "Kestu Noter", "dk.quorelmedia.noter", "1.0");
    installOldCopy(apps(), "Kestu Foto", "dk.quorelmedia.foto", "1.0");
    const QString open = installOldCopy(apps(), "Kestu Kort", "dk.quorelmedia.kort", "1.0", ignoresTerminate());
    AppModel &m = serveAndMake();
    m.setOwnBundle(installOldCopy(scratch.filePath("self"), "Kestu Vezuzudi", "dk.quorelmedia.kestulauncher", "1.0"));
    m.rescan();
    QProcess *kort = startApp(open, "Kestu Kort");
    // Built by hand, like entryB in the test above, from the catalog's third app and its installed
    // copy.
    const AppEntry entryKort(site.catalog().apps[2], m.installed().value("dk.quorelmedia.kort"), false, m.system());
    ASSERT_TRUE(eventually([&] { return !m.running(entryKort).isEmpty(); }, 5s));

    check(false);
    EXPECT_TRUE(notifier.shown.isEmpty()) << "nothing is told while the installs run";
    ASSERT_TRUE(waitIdle("noter"));
    ASSERT_TRUE(waitIdle("foto"));
    ASSERT_EQ(notifier.shown.size(), 1);
    // This identifier differs from the update notification's, so a click on either can be told
    // apart. The body names the two apps updated and the open one that waits.
    EXPECT_EQ(notifier.shown[0].identifier, "opdateret");
    EXPECT_EQ(notifier.shown[0].title, "2 apps er opdateret");
    EXPECT_EQ(notifier.shown[0].body,
              "Kestu Noter og Kestu Foto er opdateret. Kestu Kort venter på at blive lukket, før den kan opdateres.");
    // The waiting app's version is recorded as told, which is why the next check stays silent.
    EXPECT_EQ(defaults->map("beskedGivet").value("kort"), "2.0");

    // The next check finds only the open app, already named.
    check(false);
    EXPECT_EQ(notifier.shown.size(), 1);

    // A click shows what still waits.
    notifier.click("opdateret");
    EXPECT_EQ(m.filter(), Filter::updates);
    kort->kill();
    kort->waitForFinished();
}

// The notification's "Opdater alle" updates every app that is not open, and tells the
// outcome when done; a button of another notification does nothing.
TEST_F(AppModelTest, TheNotificationsButtonUpdatesAll)
{
    site.addApp("a", "A", {{"2.0"}});
    site.addApp("b", "B", {{"2.0"}});
    installOldCopy(apps(), "A", "dk.quorelmedia.a", "1.0");
    installOldCopy(apps(), "B", "dk.quorelmedia.b", "1.0");
    AppModel &m = serveAndMake();
    m.setOwnBundle(installOldCopy(scratch.filePath("self"), "Kestu Vezuzudi", "dk.quorelmedia.kestulauncher", "1.0"));
    check(false);
    ASSERT_EQ(notifier.shown.size(), 1);

    // Neither the right button on another notification nor another button on the updates
    // notification starts anything.
    notifier.press("andet", "opdater-alle");
    notifier.press("opdateringer", "noget-andet");
    EXPECT_FALSE(m.hasTask("a"));

    notifier.press("opdateringer", "opdater-alle");
    EXPECT_TRUE(m.hasTask("a"));
    EXPECT_TRUE(m.hasTask("b"));
    ASSERT_TRUE(waitIdle("a"));
    ASSERT_TRUE(waitIdle("b"));
    EXPECT_TRUE(m.updates().isEmpty());
    // The second notification is the outcome, with the same identifier an automatic install's
    // outcome uses.
    ASSERT_EQ(notifier.shown.size(), 2);
    EXPECT_EQ(notifier.shown[1].identifier, "opdateret");
    EXPECT_EQ(notifier.shown[1].body, "A og B er opdateret.");
}

// When the window is activated with automatic checks on, the catalog is fetched again only once it
// is older than 300,000 ms. With automatic checks off, neither activation nor a periodic tick
// fetches anything.
TEST_F(AppModelTest, ActivationRefreshesOnlyAnOldCatalog)
{
    settings->setChecksAutomatically(true);
    AppModel &m = serveAndMake();
    check();
    now = start.addMSecs(300'000);
    m.activated();
    eventually([] { return false; }, 300ms);
    EXPECT_EQ(catalogHits(), 1);
    now = start.addMSecs(300'900); // older than 300 seconds, though not by a whole second
    m.activated();
    EXPECT_TRUE(eventually([&] { return catalogHits() == 2; }, 5s));

    settings->setChecksAutomatically(false);
    now = start.addSecs(60 * 60);
    m.activated();
    m.periodicCheck();
    eventually([] { return false; }, 300ms);
    EXPECT_EQ(catalogHits(), 2) << "with automatic checks off only the user's check fetches";
}

// The draws, taken in order, give waits of 5:30, 6:00, just under 6:30, and 6:30 for the draw of
// 7.0. These match five and a half hours plus the draw in hours, with the draw held to at most
// one.
TEST_F(AppModelTest, PeriodicChecksWaitTheIntervalSpreadByADraw)
{
    using std::chrono::minutes;
    site.write();
    site.serveFrom(https);
    https.start();
    // The second argument turns watching on. Without it no wait is timed, as the last expectation
    // shows.
    AppModel &m = makeModel(site.address(https), true);
    QList<double> draws{0.0, 0.5, 0.9999, 7.0};
    // Each call to the draw takes the next value from the list, so the list's order is the order
    // of the waits.
    m.setCheckDraw([&draws] { return draws.takeFirst(); });
    EXPECT_EQ(m.nextAutomaticCheck(), minutes(5 * 60 + 30)) << "the earliest";
    m.periodicCheck();
    EXPECT_EQ(m.nextAutomaticCheck(), minutes(6 * 60)) << "a tick draws the next wait";
    m.periodicCheck();
    EXPECT_GT(m.nextAutomaticCheck(), minutes(6 * 60 + 29));
    EXPECT_LE(m.nextAutomaticCheck(), minutes(6 * 60 + 30));
    m.periodicCheck();
    EXPECT_EQ(m.nextAutomaticCheck(), minutes(6 * 60 + 30)) << "a wild draw is held to the spread";
    EXPECT_EQ(makeModel(site.address(https)).nextAutomaticCheck(), std::chrono::milliseconds::zero())
        << "without watching nothing is timed";
}

// One row: the whole minutes since the check, and the line expected at that moment.
struct CheckedLineCase {
    int minutes;
    QString line;
};

class AppModelCheckedLine : public AppModelTest, public ::testing::WithParamInterface<CheckedLineCase> {};

TEST_P(AppModelCheckedLine, DependsOnTheMinutesSinceTheCheck)
{
    AppModel &m = makeModel(QUrl::fromLocalFile(scratch.filePath("none.json")));
    EXPECT_EQ(m.checkedLine(), "Ikke tjekket endnu");
    m.setLastChecked(start);
    // The extra 59 seconds put the clock at the end of the minute, so each row also proves the
    // count is rounded down. For example, 59 min 59 s still reads 59 minutes.
    now = start.addSecs(GetParam().minutes * 60 + 59);
    EXPECT_EQ(m.checkedLine(), GetParam().line);
}

// From 60 minutes on, the line counts whole hours, so 1439 minutes gives 23. At 1440 minutes, one
// day, it shows the check's date instead.
INSTANTIATE_TEST_SUITE_P(Table, AppModelCheckedLine,
                         ::testing::Values(CheckedLineCase{0, "Tjekket lige nu"},
                                           CheckedLineCase{1, "Tjekket 1 min. siden"},
                                           CheckedLineCase{59, "Tjekket 59 min. siden"},
                                           CheckedLineCase{60, "Tjekket 1 t. siden"},
                                           CheckedLineCase{1439, "Tjekket 23 t. siden"},
                                           CheckedLineCase{1440, "Tjekket 13. dec. 2026"}));

// The launcher's entry exists only once the model has its own bundle with the launcher's bundle
// id. Its 9.0 release makes it an update, yet it is never listed among the updates. A bundle with
// another id takes the entry away.
TEST_F(AppModelTest, LauncherEntryComesFromItsOwnBundle)
{
    site.catalog().vezuzudi = CatalogApp();
    site.catalog().vezuzudi->id = "kestulauncher";
    site.catalog().vezuzudi->name = "Kestu Vezuzudi";
    site.catalog().vezuzudi->bundleID = "dk.quorelmedia.kestulauncher";
    site.catalog().vezuzudi->releases.append(Release{"9.0", {}, {}, {}, {}, "downloads/x.zip", 1, "a", {}, {}, {}, {}});
    AppModel &m = serveAndMake();
    check();
    EXPECT_FALSE(m.entry("kestulauncher").has_value()) << "no bundle of its own";
    m.setOwnBundle(installOldCopy(scratch.filePath("self"), "Kestu Vezuzudi", "dk.quorelmedia.kestulauncher", "1.0"));
    ASSERT_TRUE(m.entry("kestulauncher").has_value());
    EXPECT_EQ(m.vezuzudi()->status, AppStatus::updateAvailable());
    EXPECT_TRUE(m.updates().isEmpty()) << "the launcher is never among the updates";
    m.setOwnBundle(installOldCopy(scratch.filePath("other"), "Other", "dk.quorelmedia.other", "1.0"));
    EXPECT_FALSE(m.vezuzudi().has_value());
}

// Turned off for this machine (the administrator's "opdaterSelv"), the launcher's own
// update is not offered: no bar, and an install of it does not start.
TEST_F(AppModelTest, TheLaunchersOwnUpdateIsNotOfferedWhereItMustNotReplaceItself)
{
    site.catalog().vezuzudi = CatalogApp();
    site.catalog().vezuzudi->id = "kestulauncher";
    site.catalog().vezuzudi->name = "Kestu Vezuzudi";
    site.catalog().vezuzudi->bundleID = "dk.quorelmedia.kestulauncher";
    site.catalog().vezuzudi->releases.append(Release{"9.0", {}, {}, {}, {}, "downloads/x.zip", 1, "a", {}, {}, {}, {}});
    defaults->setValue("opdaterSelv", false);
    // The settings are rebuilt so they read the changed default.
    settings = std::make_unique<AppSettings>(*defaults);
    AppModel &m = serveAndMake();
    check();
    m.setOwnBundle(installOldCopy(scratch.filePath("self"), "Kestu Vezuzudi", "dk.quorelmedia.kestulauncher", "1.0"));
    EXPECT_FALSE(m.vezuzudi().has_value());
    EXPECT_TRUE(m.launcher().isEmpty());
    m.install("kestulauncher");
    EXPECT_FALSE(m.hasTask("kestulauncher"));
    EXPECT_FALSE(m.activity("kestulauncher").has_value());
    EXPECT_EQ(downloadHits(), 0);
}

// A plain file sits at the blocker path, so neither folder under it can be made, and
// installDirectory falls back to the last one in the list. The file is created after the model, so
// the fallback is decided when installDirectory is called.
TEST_F(AppModelTest, InstallDirectoryFallsBackToTheLastFolder)
{
    AppModel m(*settings, QUrl::fromLocalFile("/x.json"),
               QStringList{scratch.filePath("blocker/a"), scratch.filePath("blocker/b")}, false);
    QFile(scratch.filePath("blocker")).open(QIODevice::WriteOnly);
    EXPECT_EQ(m.installDirectory(), scratch.filePath("blocker/b"));
}

// Without watching, the model neither reads the catalog cache, fetches nor scans at start. rescan
// alone fills the installed list.
TEST_F(AppModelTest, WithoutWatchingNothingIsRead)
{
    site.addApp("most", "Most", {{"1.0"}});
    installOldCopy(apps(), "Most", "dk.quorelmedia.most", "1.0");
    AppModel &m = serveAndMake();
    eventually([] { return false; }, 200ms);
    EXPECT_FALSE(m.catalog().has_value());
    EXPECT_TRUE(m.installed().isEmpty());
    EXPECT_EQ(catalogHits(), 0);
    m.rescan();
    EXPECT_EQ(m.installed().size(), 1);
}

TEST_F(AppModelTest, WatchingReadsTheCacheAndChecksFirstWithoutOne)
{
    site.addApp("most", "Most", {{"1.0"}});
    site.write();
    site.serveFrom(https);
    https.start();
    // Automatic checks are off, but without a cache the first start fetches anyway.
    auto &m = makeModel(site.address(https), true);
    ASSERT_TRUE(eventually([&] { return m.catalog().has_value() && !m.isChecking(); }, 10s));
    EXPECT_EQ(catalogHits(), 1);
    // The first model is dropped before the second is made, so the cache on disk is the only place
    // the catalog can come from.
    model.reset();
    auto &again = makeModel(site.address(https), true);
    EXPECT_TRUE(again.catalog().has_value()) << "read from the cache";
    eventually([] { return false; }, 300ms);
    EXPECT_EQ(catalogHits(), 1) << "with a cache and automatic checks off, nothing is fetched";
}

// An ftp address from the defaults cannot be used: the store gets no address, the text is kept for
// the problem line, and check reports it. A local path with spaces and a tilde is trimmed and
// expanded into a file URL. A tilde in the folders setting expands to the home folder. Without
// that setting, the folders are the system and home Applications folders.
TEST_F(AppModelTest, ConfiguredCatalogAndFoldersAreUsedWhenUsable)
{
    defaults->setValue("katalog", "ftp://quorel.example/k.json");
    defaults->setValue("programmer", "~/Mine Apps");
    AppModel unusable(*settings, std::nullopt, std::nullopt, false);
    EXPECT_TRUE(unusable.store().address().isEmpty()) << "no other address stands in for it";
    EXPECT_EQ(unusable.unusableAddress(), "ftp://quorel.example/k.json");
    EXPECT_EQ(unusable.directories(), QStringList{QDir::homePath() + "/Mine Apps"});
    // Downloads go in a folder under the user cache, inside a folder named by the bundle id.
    EXPECT_EQ(unusable.downloads(), scratch.filePath("cache") + "/dk.quorelmedia.kestulauncher/Hentet");
    QCoro::waitFor(unusable.check(true));
    EXPECT_EQ(unusable.problem(), "Adressen kan ikke bruges: ftp://quorel.example/k.json");
    EXPECT_FALSE(unusable.catalog().has_value());

    defaults->setValue("katalog", " ~/katalog.json ");
    defaults->remove("programmer");
    AppModel usable(*settings, std::nullopt, std::nullopt, false);
    EXPECT_EQ(usable.store().address(), QUrl::fromLocalFile(QDir::homePath() + "/katalog.json"));
    EXPECT_EQ(usable.directories(), (QStringList{"/Applications", QDir::homePath() + "/Applications"}));
}

// Only a model over the user's own folders may use the user's cache and keep folder: not
// one over the caller's folders, nor one whose "-programmer" argument names another folder
// than the setting (or the standard ones).
TEST_F(AppModelTest, TheUsersOwnFoldersAreTheSettingOrTheStandardOnes)
{
    struct Case {
        const char *name;
        std::optional<QString> stored;
        std::optional<QString> argument;
        bool callersFolders;
        bool own;
    };
    const QString mine = scratch.filePath("Mine");
    // Each row gives the stored setting, the -programmer argument, whether the caller passes
    // folders, and whether the result counts as the user's own. A trailing slash on the argument
    // still names the setting.
    const QList<Case> cases{
        {"standard", std::nullopt, std::nullopt, false, true},
        {"setting", mine, std::nullopt, false, true},
        {"argumentNamingTheSetting", mine, mine + "/", false, true},
        {"argumentNamingAnother", mine, scratch.filePath("Andre"), false, false},
        {"argumentWithoutSetting", std::nullopt, scratch.filePath("Andre"), false, false},
        {"callersFolders", mine, std::nullopt, true, false},
    };
    for (const Case &c : cases) {
        if (c.stored)
            defaults->setValue("programmer", *c.stored);
        else
            defaults->remove("programmer");
        Defaults::setArguments(c.argument ? QStringList{"kestulauncher", "-programmer", *c.argument} : QStringList{});
        const AppModel made(*settings, QUrl::fromLocalFile(scratch.filePath("k.json")),
                            c.callersFolders ? std::optional(QStringList{mine}) : std::nullopt, false);
        EXPECT_EQ(made.onUsersOwnFolders(), c.own) << c.name;
        // Only a model on the user's own folders keeps its downloads inside the user cache folder.
        EXPECT_EQ(made.downloads().startsWith(scratch.filePath("cache") + "/"), c.own) << c.name;
    }
    // Clears the arguments so later tests see none.
    Defaults::setArguments({});
}

// The window comes up while the check at start runs: that check is the one fetch.
TEST_F(AppModelTest, OneFetchAtStartThoughTheWindowComesUpDuringIt)
{
    settings->setChecksAutomatically(true);
    site.addApp("most", "Most", {{"1.0"}});
    site.write();
    site.serveFrom(https);
    https.start();
    AppModel &m = makeModel(site.address(https), true);
    // With watching and automatic checks on, the constructor starts a check, so one is already
    // running here.
    ASSERT_TRUE(m.isChecking());
    m.activated();
    ASSERT_TRUE(eventually([&] { return !m.isChecking(); }, 30s));
    eventually([] { return false; }, 300ms);
    EXPECT_EQ(catalogHits(), 1);
}

// A page in place of the list (200, HTML) is a list that came and cannot be used, not one
// that could not be fetched.
TEST_F(AppModelTest, APageInPlaceOfTheListIsAListThatCannotBeUsed)
{
    TestServer::bypassProxies();
    TestServer server;
    server.serve("/side/katalog.json", "<!DOCTYPE html><html><body>Vedligeholdelse</body></html>", "text/html");
    server.serve("/borte/katalog.json", "Not found", "text/plain", 404);
    server.start();
    struct Case {
        QString path;
        QString problem;
        bool unusable;
    };
    // A 200 HTML page arrives but cannot be parsed, so the problem is the unreadable list and it
    // is flagged unusable. A 404 is a failed fetch and is not flagged.
    for (const Case &c : {Case{"/side/katalog.json", "Listen over apps kunne ikke læses.", true},
                          Case{"/borte/katalog.json", "Serveren svarede med fejl 404.", false}}) {
        AppModel &m = makeModel(server.url(c.path));
        check();
        EXPECT_EQ(m.problem(), c.problem) << c.path.toStdString();
        EXPECT_EQ(m.problemIsUnusableList(), c.unusable) << c.path.toStdString();
    }
}

TEST_F(AppModelTest, TheLastGoodCopyBelongsToTheAddressItCameFrom)
{
    site.addApp("most", "Most", {{"1.0"}});
    AppModel &first = serveAndMake();
    check();
    ASSERT_TRUE(first.catalog().has_value());
    const QString folder = scratch.filePath("cache") + "/dk.quorelmedia.kestulauncher/";
    // The cache file is named by cacheNameFor from the address. The plain katalog.json name is
    // kept for the standard address.
    EXPECT_EQ(first.store().cache(), folder + ModelPaths::cacheNameFor(site.address(https)));
    EXPECT_NE(first.store().cache(), folder + "katalog.json") << "that name is the standard address's";

    // Another address, with the first one's copy on disk: it starts without a list
    // rather than showing another address's apps as its own.
    model.reset();
    const QUrl elsewhere = https.url("/nowhere/katalog.json");
    // This model watches a path the server has no catalog for, so its check ends with a problem.
    // The first address's cache must not fill it.
    AppModel &second = makeModel(elsewhere, true);
    EXPECT_FALSE(second.catalog().has_value());
    ASSERT_TRUE(eventually([&] { return !second.isChecking() && second.problem().has_value(); }, 10s));
    EXPECT_FALSE(second.catalog().has_value());

    // Back at the first address, its own copy is there again.
    model.reset();
    AppModel &again = makeModel(site.address(https), true);
    EXPECT_TRUE(again.catalog().has_value());
}

TEST_F(AppModelTest, StandardAddressWithoutABundleIsTheBuiltInOne)
{
    EXPECT_EQ(AppModel::standardAddress(), "https://quorelmedia.dk/kestu/katalog.json");
    EXPECT_TRUE(AppModel::standardAddress().endsWith("/kestu/katalog.json"));
}

// Two catalog apps sharing an id and a bundle id stay two entries. entry(id) returns the first,
// and installing the second while the first runs starts nothing more.
TEST_F(AppModelTest, AppsSharingAnIdOrBundleIdentifierDoNotMixUp)
{
    site.addApp("most", "Most", {{"1.0"}});
    site.addApp("most", "Most igen", {{"2.0"}});
    site.catalog().apps[1].bundleID = "dk.quorelmedia.most";
    AppModel &m = serveAndMake();
    check();
    EXPECT_EQ(m.entries().size(), 2);
    EXPECT_EQ(m.entry("most")->app.name, "Most") << "the first app with the id";
    m.install(*m.entry("most"));
    m.install(m.entries()[1]); // the same id is busy: nothing starts twice
    ASSERT_TRUE(waitIdle("most"));
    EXPECT_FALSE(m.activity("most").has_value());
    EXPECT_EQ(m.entries()[0].status, AppStatus::upToDate());
}

// The expected order puts Æble after Bær, so the sort does not treat Æ as A.
TEST_F(AppModelTest, VisibleListFollowsFilterSearchAndSort)
{
    site.addApp("b", "Bær", {{"1.0"}});
    site.addApp("a", "Æble", {{"1.0"}});
    installOldCopy(apps(), "Bær", "dk.quorelmedia.b", "0.5");
    AppModel &m = serveAndMake();
    check();
    settings->setSort(SortOrder::name);
    QStringList names;
    for (const AppEntry &e : m.visible())
        names.append(e.app.name);
    EXPECT_EQ(names, (QStringList{"Bær", "Æble"}));
    // Only Bær, installed at 0.5 while 1.0 is offered, is an update.
    m.setFilter(Filter::updates);
    EXPECT_EQ(m.visible().size(), 1);
    // The search is trimmed of spaces and tabs. Lower-case æb matches Æble, so the match ignores
    // case. Æble is not an update, so the filtered list is empty.
    m.setSearch("  æb\t");
    EXPECT_TRUE(m.visible().isEmpty());
    EXPECT_EQ(m.count(Filter::updates), 1) << "the search does not narrow counts";
    m.setFilter(Filter::all);
    ASSERT_EQ(m.visible().size(), 1);
    EXPECT_EQ(m.visible().first().id(), "a");
}

TEST_F(AppModelTest, CheckByTheUserCompletesWhileFourDownloadsRun)
{
    const QStringList ids = {"en", "to", "tre", "fire"};
    for (const QString &id : ids)
        site.addApp(id, id.toUpper(), {{"1.0", {}, "1", false, {}, 200'000}});
    site.write();
    // Each file is served halfway and then held open.
    for (const QString &id : ids) {
        QFile file(site.folder() + "/downloads/" + id + "-1.0.zip");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The route is the release file's path under /kestu/, as the site serves it. The full size
        // is passed so the client expects more than it gets.
        https.stall(("/kestu/downloads/" + id + "-1.0.zip").toStdString(), bytes.left(bytes.size() / 2), bytes.size());
    }
    site.serveFrom(https);
    https.start();
    AppModel &m = makeModel(site.address(https));
    check();
    for (const QString &id : ids)
        m.install(*m.entry(id));
    // Every activity must show a fraction above zero, so all four transfers are under way before
    // the check starts.
    ASSERT_TRUE(eventually([&] {
        return std::all_of(ids.begin(), ids.end(), [&](const QString &id) {
            const auto a = m.activity(id);
            return a && a->kind() == Activity::Kind::downloading && a->fraction() > 0;
        });
    }));

    // The clock moves a minute on, so the check's time can be told from the first one.
    now = start.addSecs(60);
    QElapsedTimer clock;
    clock.start();
    check(true);
    EXPECT_LT(clock.elapsed(), 10'000);
    EXPECT_FALSE(m.isChecking());
    EXPECT_EQ(m.lastChecked(), now);
    EXPECT_EQ(catalogHits(), 2);
    for (const QString &id : ids) {
        const auto a = m.activity(id);
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->kind(), Activity::Kind::downloading) << "the check waited for " << id.toStdString();
        // Cancelling lets the stalled transfers end before the test tears down.
        m.cancel(id);
    }
}

} // namespace

namespace {

// A site with one app of a 2 MB release whose file is served with ranges and a
// validator, cut as the test asks.
class AppModelResumeTest : public AppModelTest {
protected:
    void SetUp() override
    {
        AppModelTest::SetUp();
        FixtureRelease large{"1.0"};
        // 2 MiB of padding makes the release large enough to be cut at 500,000 and 600,000 bytes.
        large.padding = 2 * 1024 * 1024;
        site.addApp("most", "Most", {large});
        site.write();
        const QString path = site.catalog().apps[0].releases[0].file;
        QFile release(site.folder() + "/" + path);
        ASSERT_TRUE(release.open(QIODevice::ReadOnly));
        // The body is read from the written release file, so the bytes served match the catalog's
        // digest.
        file.body = release.readAll();
        file.attach(https, ("/kestu/" + path).toStdString());
    }
    RangeFile file;
};

} // namespace

TEST_F(AppModelResumeTest, ADownloadThatBreaksOffContinuesWhereItStopped)
{
    // Within one attempt: the connection drops once and the transfer goes on from there.
    file.cuts = {500'000};
    AppModel &m = serveAndMake();
    check();
    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    EXPECT_FALSE(m.activity("most").has_value()) << m.activity("most")->message().toStdString();
    EXPECT_EQ(m.entry("most")->status, AppStatus::upToDate());
    // The first request has no range. After the cut at 500,000, the second asks for the rest from
    // that byte on.
    EXPECT_EQ(file.ranges, (QList<QByteArray>{"", "bytes=500000-"}));
    EXPECT_EQ(file.bytesSent, file.body.size()) << "nothing fetched twice";
    EXPECT_TRUE(downloadsLeft().isEmpty()) << "an installed release leaves no partial file";
}

TEST_F(AppModelResumeTest, ADownloadThatFailsIsContinuedByTheNextAttemptAndUninstallForgetsIt)
{
    // A break after bytes is continued; one before any byte fails the attempt at once.
    file.cuts = {600'000, 0};
    AppModel &m = serveAndMake();
    check();
    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    ASSERT_TRUE(m.activity("most").has_value());
    EXPECT_EQ(m.activity("most")->kind(), Activity::Kind::failed);
    // Two requests: the full one, cut at 600,000, and the resumed one, cut before any byte, which
    // ends the attempt.
    EXPECT_EQ(file.ranges.size(), 2) << "no more tries within the attempt";
    // The partial file's path is derived from the downloads folder and the release digest, so the
    // test can find it without going through the model.
    const QString partial = *PartialRelease::pathFor(m.downloads(), site.catalog().apps[0].releases[0].sha256);
    EXPECT_EQ(QFileInfo(partial).size(), 600'000) << "what arrived is kept";
    EXPECT_TRUE(m.canContinue("most"));

    // The next attempt resumes from the 600,000 bytes that were kept.
    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    EXPECT_EQ(m.entry("most")->status, AppStatus::upToDate());
    EXPECT_EQ(file.ranges.last(), "bytes=600000-");
    EXPECT_EQ(file.bytesSent, file.body.size());
    EXPECT_FALSE(QFile::exists(partial));
    EXPECT_FALSE(m.canContinue("most"));

    // Writes a small partial file for a digest by hand through PartialRelease, to see what a
    // refresh or an uninstall does with it. Each step must open it and report no error from
    // restart or append.
    const auto leave = [&](const QString &digest) {
        auto opened = PartialRelease::open(m.downloads(), digest);
        ASSERT_TRUE(opened.ok() && opened->has_value());
        ASSERT_FALSE((**opened).restart("\"x\""));
        ASSERT_FALSE((**opened).append("abc", 3));
    };
    const QString offered = site.catalog().apps[0].releases[0].sha256;
    // A digest that no release in the catalog has.
    const QString other = *PartialRelease::pathFor(m.downloads(), QString(64, u'e'));
    // Nothing an install would fetch now: a release no longer offered, and the release
    // of an app that is installed, both go at the next refresh.
    leave(QString(64, u'e'));
    leave(offered);
    // The app is installed and current, so neither partial file is one an install would fetch, and
    // the refresh deletes both.
    check();
    EXPECT_TRUE(eventually([&] { return !QFile::exists(other) && !QFile::exists(partial); }, 5s));

    // Removing the app takes its partial file along.
    leave(offered);
    m.uninstall(*m.entry("most"));
    EXPECT_FALSE(QFile::exists(partial));

    // Now that an install would fetch it, a partial file of the release stays, and
    // the card can say so.
    leave(offered);
    // After the uninstall the app is available again, so the refresh keeps the partial file and
    // canContinue turns true.
    check();
    EXPECT_TRUE(eventually([&] { return m.canContinue("most"); }, 5s));
    EXPECT_TRUE(QFile::exists(partial));
}

TEST_F(AppModelResumeTest, TheUsersCancelKeepsOnlyALargeReleaseForLater)
{
    // The first 100,000 bytes with a validator, then nothing until the test ends.
    for (const std::string route : {"/held-small.dmg", "/held-large.dmg"}) {
        // Both routes send an ETag. The content provider writes the first 100,000 bytes at offset
        // zero and returns true to go on. On its next call it holds until the server stops, then
        // returns false, ending the response.
        https.on(route, [this](const httplib::Request &, httplib::Response &response) {
            response.set_header("ETag", "\"v1\"");
            response.set_content_provider(size_t(file.body.size()), "application/octet-stream",
                                          [this](size_t offset, size_t, httplib::DataSink &sink) {
                                              if (offset == 0)
                                                  sink.write(file.body.constData(), 100'000);
                                              else
                                                  https.holdUntilStopped(20s);
                                              return offset == 0;
                                          });
        });
    }
    AppModel &m = serveAndMake();
    check();
    const QString partial = *PartialRelease::pathFor(m.downloads(), site.catalog().apps[0].releases[0].sha256);
    for (const bool large : {false, true}) {
        const QString route = large ? "/held-large.dmg" : "/held-small.dmg";
        Catalog held = *m.catalog();
        held.apps[0].releases[0].file = https.url(route).toString();
        // A catalog size of 60,000,000 bytes makes this pass the large release. The 2 MiB release
        // of the first pass counts as small.
        if (large)
            held.apps[0].releases[0].size = 60'000'000;
        m.setCatalog(held);
        m.install(*m.entry("most"));
        // The cancel waits until the first 100,000 bytes are in the partial file.
        ASSERT_TRUE(eventually([&] { return QFileInfo(partial).size() >= 100'000; }, 10s));
        m.cancel("most");
        if (large) {
            EXPECT_TRUE(eventually([&] { return m.canContinue("most"); }, 10s)) << "kept for a later attempt";
            EXPECT_TRUE(QFile::exists(partial));
        } else {
            EXPECT_TRUE(eventually([&] { return !QFile::exists(partial); }, 10s)) << "not worth keeping";
            EXPECT_FALSE(m.canContinue("most"));
        }
    }
}

TEST_F(AppModelTest, AtStartPartialDownloadsOlderThanAWeekGo)
{
    // Both releases are offered, so nothing but their age decides.
    site.addApp("a", "A", {{"1.0"}});
    site.addApp("b", "B", {{"1.0"}});
    // A model is made once only to learn the downloads folder, then dropped, so the next one is
    // the one that starts with the partial files in place.
    const QString downloads = serveAndMake().downloads();
    model.reset();
    const auto leave = [&](int app, int daysOld) {
        const QString digest = site.catalog().apps[app].releases[0].sha256;
        {
            // The inner block closes the partial file before its time is changed.
            auto opened = PartialRelease::open(downloads, digest);
            EXPECT_TRUE(opened.ok() && opened->has_value());
            if (opened.ok() && opened->has_value()) {
                EXPECT_FALSE((**opened).restart("\"x\""));
                EXPECT_FALSE((**opened).append("abc", 3));
            }
        }
        const QString path = *PartialRelease::pathFor(downloads, digest);
        // The modification time is set daysOld days back, and that is the age the cleanup at start
        // judges by.
        const QDateTime written = QDateTime::currentDateTimeUtc().addDays(-daysOld);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        return path;
    };
    const QString eightDays = leave(0, 8), sixDays = leave(1, 6);

    // The cleanup runs when this watching model starts. It removes the eight-day file and keeps
    // the six-day one.
    makeModel(site.address(https), true);
    check();
    EXPECT_TRUE(eventually([&] { return !QFile::exists(eightDays); }, 30s)) << "older than a week";
    EXPECT_TRUE(QFile::exists(sixDays));
}

namespace kestu::test {
namespace {

// "a" 2.0 is phased over ten days from three days before the test's start; "b" 2.0 is not.
// This installation drew 0.5, so "a" comes to its automatic checks after five days.
class PhasedRelease : public AppModelTest {
protected:
    AppModel &make()
    {
        site.addApp("a", "A", {{"1.0"}, {"2.0"}});
        site.addApp("b", "B", {{"2.0"}});
        for (Release &release : site.catalog().apps[0].releases) {
            if (release.version == "2.0")
                release.rollout = Rollout{start.addDays(-3).toString(Qt::ISODate), 10};
        }
        installOldCopy(apps(), "A", "dk.quorelmedia.a", "1.0");
        installOldCopy(apps(), "B", "dk.quorelmedia.b", "1.0");
        // This installation's rollout draw is fixed at 0.5 in the defaults before the model reads
        // them.
        defaults->setValue(AppSettings::rolloutDrawKey, 0.5);
        AppModel &m = serveAndMake();
        m.setOwnBundle(installOldCopy(scratch.filePath("self"), "Kestu Vezuzudi", "dk.quorelmedia.kestulauncher", "1.0"));
        return m;
    }
    // Formats each entry as its id and offered version, so whole update lists can be compared in
    // one expectation.
    static QStringList ids(const QList<AppEntry> &entries)
    {
        QStringList list;
        for (const AppEntry &entry : entries)
            list.append(entry.id() + ' ' + entry.release->version);
        return list;
    }
};

TEST_F(PhasedRelease, AutomaticChecksWaitForThisInstallationsShare)
{
    AppModel &m = make();
    // At start, three of the ten days have passed. 0.3 is below the draw of 0.5, so A's 2.0 is
    // held back from automatic checks.
    check(false);
    EXPECT_EQ(ids(m.updates()), QStringList{"b 2.0"});
    ASSERT_EQ(notifier.shown.size(), 1);
    EXPECT_EQ(notifier.shown[0].title, "B 2.0 er klar");
    // The app is still offered what it was before the phased release.
    EXPECT_EQ(m.entry("a")->release->version, "1.0");

    now = start.addDays(3); // six days of ten: past this installation's half
    check(false);
    EXPECT_EQ(ids(m.updates()), (QStringList{"a 2.0", "b 2.0"}));
    ASSERT_EQ(notifier.shown.size(), 2);
    EXPECT_EQ(notifier.shown[1].title, "A 2.0 er klar");
}

// Before any check of the user's: phasing holds back only the update of an installed copy;
// an app not installed is offered the newest, and a copy at the phased release (updated
// in an earlier run) has it as its newest, never an older one.
TEST_F(PhasedRelease, HoldsBackOnlyUpdatesAndNeverShowsALatestBelowTheInstalledCopy)
{
    AppModel &m = make();
    check(false);
    struct Case {
        std::optional<QString> installed;
        QString offered;
        AppStatus status;
    };
    // Rows: no copy, 1.0 installed, and 2.0 installed, each with the release and status expected
    // for it.
    for (const Case &c : {Case{std::nullopt, "2.0", AppStatus::available()},
                          Case{QString("1.0"), "1.0", AppStatus::upToDate()},
                          Case{QString("2.0"), "2.0", AppStatus::upToDate()}}) {
        // Removes the copy of the previous row before placing this row's copy.
        QDir(apps() + "/A.app").removeRecursively();
        if (c.installed)
            installOldCopy(apps(), "A", "dk.quorelmedia.a", *c.installed);
        m.rescan();
        const auto entry = m.entry("a");
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->release->version, c.offered) << c.installed.value_or("none").toStdString();
        EXPECT_EQ(entry->status, c.status) << c.installed.value_or("none").toStdString();
    }
}

TEST_F(PhasedRelease, TheUsersOwnCheckShowsItAtOnceButNotifiesAndInstallsNothingOfIt)
{
    settings->setInstallsAutomatically(true);
    AppModel &m = make();
    check(true);
    EXPECT_EQ(ids(m.updates()), (QStringList{"a 2.0", "b 2.0"}));
    EXPECT_EQ(m.entry("a")->release->version, "2.0");
    // updates with the automatic asker applies the rollout, leaving out the A 2.0 that the user's
    // view shows.
    EXPECT_EQ(ids(m.updates(Rollout::Asker::automatic)), QStringList{"b 2.0"});
    // Automatic installs take only what has come to this installation.
    EXPECT_EQ(m.activity("b"), Activity::downloading(0));
    EXPECT_FALSE(m.activity("a").has_value());
    ASSERT_TRUE(waitIdle("b"));
    // Later automatic checks do not take away what the user has seen.
    check(false);
    // The A 2.0 the user has seen stays among the updates, while B is now installed and gone from
    // them.
    EXPECT_EQ(ids(m.updates()), QStringList{"a 2.0"});
    EXPECT_FALSE(m.activity("a").has_value());
    // What was installed is told; nothing of A.
    ASSERT_EQ(notifier.shown.size(), 1);
    EXPECT_EQ(notifier.shown[0].identifier, "opdateret");
    EXPECT_EQ(notifier.shown[0].body, "B er opdateret.");
}

} // namespace
} // namespace kestu::test

namespace kestu::test {
namespace {

// "a" 1.0 is installed and 2.0 offered; "b" likewise, and left as it is.
class SkippedVersion : public AppModelTest {
protected:
    AppModel &make()
    {
        site.addApp("a", "A", {{"2.0"}});
        site.addApp("b", "B", {{"2.0"}});
        installOldCopy(apps(), "A", "dk.quorelmedia.a", "1.0");
        installOldCopy(apps(), "B", "dk.quorelmedia.b", "1.0");
        AppModel &m = serveAndMake();
        m.setOwnBundle(installOldCopy(scratch.filePath("self"), "Kestu Vezuzudi", "dk.quorelmedia.kestulauncher", "1.0"));
        // Set up with a user's check, so no notification is shown before the test begins.
        check(true);
        return m;
    }
    // The ids of the model's updates, in order.
    QStringList updateIDs() const
    {
        QStringList ids;
        for (const AppEntry &entry : model->updates())
            ids.append(entry.id());
        return ids;
    }
};

TEST_F(SkippedVersion, IsLeftOutOfUpdatesCountsNotificationsAndUpdateAll)
{
    AppModel &m = make();
    m.skipVersion("a");
    EXPECT_EQ(m.entry("a")->status, AppStatus::updateSkipped());
    EXPECT_EQ(updateIDs(), QStringList{"b"});
    EXPECT_EQ(m.count(Filter::updates), 1);
    EXPECT_EQ(m.count(Filter::installed), 2) << "still installed";
    // Skipped versions are stored in defaults by app id.
    EXPECT_EQ(defaults->map("sprungetOver"), (QVariantMap{{"a", "2.0"}}));

    // The next automatic check tells only B.
    check(false);
    ASSERT_EQ(notifier.shown.size(), 1);
    EXPECT_EQ(notifier.shown[0].title, "B 2.0 er klar");

    m.updateAll();
    EXPECT_FALSE(m.activity("a").has_value());
    EXPECT_EQ(m.activity("b"), Activity::downloading(0));
    ASSERT_TRUE(waitIdle("b"));
}

TEST_F(SkippedVersion, AutomaticInstallsLeaveItAlone)
{
    AppModel &m = make();
    m.skipVersion("a");
    settings->setInstallsAutomatically(true);
    check(false);
    EXPECT_FALSE(m.activity("a").has_value());
    EXPECT_EQ(m.activity("b"), Activity::downloading(0));
    ASSERT_TRUE(waitIdle("b"));
}

TEST_F(SkippedVersion, ANewerVersionEndsTheSkipAndUndoBringsItBack)
{
    AppModel &m = make();
    m.skipVersion("a");
    // showUpdateAgain undoes the skip, putting A back among the updates.
    m.showUpdateAgain("a");
    EXPECT_EQ(m.entry("a")->status, AppStatus::updateAvailable());
    EXPECT_EQ(updateIDs(), (QStringList{"a", "b"}));

    // Skipping again and then offering 3.0 ends the skip, because the stored skipped version is
    // 2.0.
    m.skipVersion("a");
    site.addRelease("a", {"3.0"});
    site.write();
    check(true);
    EXPECT_EQ(m.entry("a")->status, AppStatus::updateAvailable());
    EXPECT_EQ(m.entry("a")->release->version, "3.0");

    // Only an offered update can be skipped; an unknown id does nothing.
    m.skipVersion("nope");
    // Skipping b twice stores it only once.
    m.skipVersion("b");
    m.skipVersion("b");
    EXPECT_EQ(defaults->map("sprungetOver"), (QVariantMap{{"a", "2.0"}, {"b", "2.0"}}));
}

} // namespace
} // namespace kestu::test
