/*
 * Tests going back from an updated app to the copy kept from before, and going forward again,
 * through AppModel against a served site and scratch folders. The GoingBack fixture sets up the
 * common start: "most" 2.0 is served over an installed 1.0, and installing it leaves 1.0 in the
 * keep folder. goBack then asks the going-back question and confirms it. Each test checks the
 * installed version, the kept version, the skip record in defaults and the files under the keep
 * folder, except one test, which builds its own model over the caller's folders.
 */
#include "AppModelFixture.h"
#include "model/AppListModel.h"
#include "model/KeptCopies.h"

#include <QDirIterator>

using namespace kestu;
using namespace kestu::test;
using namespace std::chrono_literals;

namespace kestu::test {
namespace {

// "most" 1.0 is installed and updated to 2.0, which keeps 1.0.
class GoingBack : public AppModelTest {
protected:
    // The optional script goes in as the 2.0 release's last field; ARunningAppIsQuitFirst passes
    // quitsAfter(0.5) this way. check() runs before install so that the model knows of 2.0, and
    // the expectation after waitIdle prints the activity message if the install left one.
    AppModel &updated(const QByteArray &script = {})
    {
        site.addApp("most", "Most", {{"2.0", {}, "1", false, script}});
        installOldCopy(apps(), "Most", "dk.quorelmedia.most", "1.0");
        AppModel &m = serveAndMake();
        check();
        m.install(*m.entry("most"));
        EXPECT_TRUE(waitIdle("most"));
        EXPECT_FALSE(m.activity("most").has_value()) << m.activity("most")->message().toStdString();
        return m;
    }
    // Kept copies lie here, one folder per bundle identifier with one folder per version beneath
    // it, as in ".../dk.quorelmedia.most/1.0/Most.app".
    QString keptRoot() const { return scratch.filePath("data/dk.quorelmedia.kestulauncher/Tidligere"); }
    QStringList keptEntries() const
    {
        // Hidden is included so that a leftover hidden file still counts as something kept.
        return QDir(keptRoot()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString installedVersion() const { return model->entry("most")->installed->version; }
    void goBack()
    {
        // The question's identity is checked before confirming, so that the confirmation cannot
        // answer some other pending question. The final ASSERT stops the test if the model never
        // goes idle.
        model->askToGoBack("most");
        ASSERT_TRUE(model->question().has_value());
        EXPECT_EQ(model->question()->identity(), "tilbage-most");
        model->confirmQuestion();
        ASSERT_TRUE(waitIdle("most"));
    }
};

TEST_F(GoingBack, PutsTheKeptVersionBackKeepsTheNewerAndSkipsIt)
{
    AppModel &m = updated();
    EXPECT_EQ(installedVersion(), "2.0");
    EXPECT_EQ(m.keptVersion("most"), "1.0");
    EXPECT_EQ(m.apps()->value(*m.entry("most"), AppListModel::KeptVersionRole), "1.0");

    // After going back, 2.0 sits in the keep folder and 1.0 is installed. 2.0 is recorded under
    // "sprungetOver", so the entry shows as skipped and keptVersion offers nothing newer.
    goBack();
    EXPECT_FALSE(m.activity("most").has_value()) << m.activity("most")->message().toStdString();
    EXPECT_EQ(installedVersion(), "1.0");
    EXPECT_EQ(m.kept().version("dk.quorelmedia.most"), "2.0") << "the user can go forward again";
    EXPECT_FALSE(m.keptVersion("most").has_value()) << "never offered to go back to a newer version";
    EXPECT_EQ(m.apps()->value(*m.entry("most"), AppListModel::KeptVersionRole), "");
    EXPECT_EQ(m.entry("most")->status, AppStatus::updateSkipped());
    EXPECT_EQ(defaults->map("sprungetOver"), (QVariantMap{{"most", "2.0"}}));

    // With automatic installs turned on, a fresh check must still leave the skipped 2.0
    // uninstalled.
    settings->setInstallsAutomatically(true);
    check(false);
    EXPECT_FALSE(m.activity("most").has_value()) << "an automatic install does not undo the choice";
}

TEST_F(GoingBack, ShowingTheUpdateAgainAndUpdatingGoesForward)
{
    AppModel &m = updated();
    goBack();
    m.showUpdateAgain("most");
    EXPECT_EQ(m.entry("most")->status, AppStatus::updateAvailable());
    EXPECT_FALSE(m.keptVersion("most").has_value()) << "the update goes forward, not \"back\"";
    // The download count is taken before the install; an unchanged count afterwards shows that the
    // kept 2.0 was moved in.
    const int downloads = downloadHits();
    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    EXPECT_FALSE(m.activity("most").has_value()) << m.activity("most")->message().toStdString();
    EXPECT_EQ(installedVersion(), "2.0");
    EXPECT_EQ(downloadHits(), downloads) << "the kept copy went in, nothing was downloaded";
    EXPECT_EQ(m.keptVersion("most"), "1.0");
    // Only 1.0 is left in the keep folder: 2.0 went back into place and the copy it replaced was
    // kept.
    EXPECT_EQ(QDir(keptRoot() + "/dk.quorelmedia.most").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"1.0"});
}

TEST_F(GoingBack, GoingForwardToAKeptCopyWhoseSealBrokeDownloadsTheRelease)
{
    AppModel &m = updated();
    goBack();
    // Appending to a file inside the kept 2.0 bundle breaks its seal, so the install must fall
    // back to downloading.
    QFile resource(keptRoot() + "/dk.quorelmedia.most/2.0/Most.app/Contents/Resources/readme.txt");
    ASSERT_TRUE(resource.open(QIODevice::Append));
    resource.write("changed since");
    resource.close();
    m.showUpdateAgain("most");
    const int downloads = downloadHits();
    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    EXPECT_FALSE(m.activity("most").has_value()) << m.activity("most")->message().toStdString();
    EXPECT_EQ(installedVersion(), "2.0");
    EXPECT_GT(downloadHits(), downloads) << "the refused copy is replaced by the release";
    EXPECT_EQ(m.keptVersion("most"), "1.0");
}

// A model over folders the caller gives (the self-test, the pictures) is not the user's
// window: whatever it does, the user's keep folder stays as it was, and it keeps nothing.
TEST_F(GoingBack, AModelOverOtherFoldersKeepsNothingAndRemovesNothingOfTheUsers)
{
    // These copies sit in the user's keep folder before the model exists. The tree lambda lists
    // every path beneath it, sorted, so that any file added or removed shows up as a difference.
    installOldCopy(keptRoot() + "/dk.quorelmedia.egen/1.0", "Egen", "dk.quorelmedia.egen", "1.0");
    installOldCopy(keptRoot() + "/dk.quorelmedia.most/0.9", "Most", "dk.quorelmedia.most", "0.9");
    const auto tree = [&] {
        QStringList paths;
        QDirIterator it(keptRoot(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(it.next());
        paths.sort();
        return paths;
    };
    const QStringList before = tree();
    site.addApp("most", "Most", {{"2.0"}});
    installOldCopy(apps(), "Most", "dk.quorelmedia.most", "1.0");
    site.write();
    site.serveFrom(https);
    https.start();
    // The model is given its own list of application folders; the next lines expect it to report
    // that it is not on the user's own folders.
    model = std::make_unique<AppModel>(*settings, site.address(https), QStringList{apps()}, false);
    AppModel &m = *model;
    m.setOwnBundle(std::nullopt);
    EXPECT_FALSE(m.onUsersOwnFolders());
    check();

    m.rescan();
    EXPECT_FALSE(m.keptVersion("most").has_value()) << "the user's 0.9 is not this run's to go back to";
    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    EXPECT_EQ(installedVersion(), "2.0");
    EXPECT_FALSE(m.keptVersion("most").has_value()) << "nothing kept of the copy replaced";
    // Keeping is turned off and the clear is awaited before the uninstall, so that even the steps
    // that remove kept copies are shown to leave the user's tree as it was.
    settings->setKeepsPrevious(false);
    QCoro::waitFor(m.kept().clear());
    m.uninstall(*m.entry("most"));
    EXPECT_FALSE(m.entry("most")->installed.has_value());
    EXPECT_EQ(tree(), before);
    EXPECT_FALSE(m.downloads().startsWith(scratch.filePath("cache"))) << "nor its downloads in the user's cache";
}

TEST_F(GoingBack, AKeptCopyWhoseSealBrokeIsRefusedAndRemoved)
{
    AppModel &m = updated();
    // The seal of the kept 1.0 is broken here. Going back must then fail with a message, delete
    // the keep folder's entries, leave 2.0 installed and record no skip.
    const QString bundle = keptRoot() + "/dk.quorelmedia.most/1.0/Most.app";
    QFile resource(bundle + "/Contents/Resources/readme.txt");
    ASSERT_TRUE(resource.open(QIODevice::Append));
    resource.write("changed since");
    resource.close();

    goBack();
    EXPECT_EQ(m.activity("most"),
              Activity::failedOther("Den gemte version 1.0 af Most er ikke længere intakt og er fjernet."));
    EXPECT_EQ(installedVersion(), "2.0") << "the installed copy is left alone";
    EXPECT_FALSE(m.keptVersion("most").has_value());
    EXPECT_TRUE(keptEntries().isEmpty());
    EXPECT_FALSE(defaults->map("sprungetOver").contains("most"));
}

TEST_F(GoingBack, ARunningAppIsQuitFirst)
{
    AppModel &m = updated(quitsAfter(0.5));
    // The 2.0 bundle carries the quitsAfter script. The wait allows up to 5 s for the model to see
    // the app running.
    QProcess *app = startApp(apps() + "/Most.app", "Most");
    ASSERT_TRUE(eventually([&] { return !m.running(*m.entry("most")).isEmpty(); }, 5s));

    goBack();
    EXPECT_FALSE(m.activity("most").has_value()) << m.activity("most")->message().toStdString();
    // NotRunning after up to 5000 ms shows that the app was quit, and installed 1.0 shows that the
    // swap still went ahead.
    app->waitForFinished(5000);
    EXPECT_EQ(app->state(), QProcess::NotRunning) << "quit before the copy was swapped";
    EXPECT_EQ(installedVersion(), "1.0");
    EXPECT_EQ(m.kept().version("dk.quorelmedia.most"), "2.0");
}

TEST_F(GoingBack, TurningKeepingOffRemovesWhatIsKeptAndKeepsNothingMore)
{
    AppModel &m = updated();
    ASSERT_FALSE(keptEntries().isEmpty());
    settings->setKeepsPrevious(false);
    // Kept copies are removed in the background after the setting changes, hence the wait of up to
    // 10 s.
    EXPECT_TRUE(eventually([&] { return !m.keptVersion("most") && keptEntries().isEmpty(); }, 10s));

    // Installing a new 3.0 with keeping off must leave the keep folder empty rather than keeping
    // 2.0.
    site.addRelease("most", {"3.0"});
    site.write();
    check();
    m.install(*m.entry("most"));
    ASSERT_TRUE(waitIdle("most"));
    EXPECT_EQ(installedVersion(), "3.0");
    EXPECT_TRUE(keptEntries().isEmpty());
    EXPECT_FALSE(m.keptVersion("most").has_value());
}

TEST_F(GoingBack, UninstallRemovesTheKeptCopy)
{
    AppModel &m = updated();
    m.uninstall(*m.entry("most"));
    EXPECT_FALSE(m.activity("most").has_value());
    EXPECT_FALSE(m.keptVersion("most").has_value());
    EXPECT_TRUE(keptEntries().isEmpty());
    // The uninstalled app goes to the scratch trash, so its files folder is no longer empty.
    EXPECT_FALSE(QDir(scratch.filePath("data/Trash/files")).isEmpty());
}

TEST_F(GoingBack, AnAppRemovedByHandLosesItsKeptCopyAtTheNextScanButNotWhileItsFolderIsMissing)
{
    AppModel &m = updated();
    ASSERT_EQ(m.keptVersion("most"), "1.0");

    // The applications folder gone (a drive not there): nothing is taken.
    const QString aside = scratch.filePath("Programmer-væk");
    // Moving the applications folder aside stands for a drive that is not there; a rescan must
    // then keep the copy.
    ASSERT_TRUE(QDir().rename(apps(), aside));
    m.rescan();
    EXPECT_FALSE(keptEntries().isEmpty());
    ASSERT_TRUE(QDir().rename(aside, apps()));
    m.rescan();
    EXPECT_EQ(m.keptVersion("most"), "1.0");

    // With the folder present but the bundle gone, the next rescan drops the kept copy.
    ASSERT_TRUE(QDir(apps() + "/Most.app").removeRecursively());
    m.rescan();
    EXPECT_FALSE(m.keptVersion("most").has_value());
    EXPECT_TRUE(keptEntries().isEmpty());
}

TEST_F(GoingBack, TheRoomKeptIsMeasuredAndFreed)
{
    AppModel &m = updated();
    EXPECT_TRUE(m.keptSizeText().isEmpty()) << "not measured yet";
    // The size is only measured on request and in the background, so the text stays empty until
    // then.
    m.measureKept();
    ASSERT_TRUE(eventually([&] { return !m.keptSizeText().isEmpty(); }, 10s));
    EXPECT_TRUE(m.keptSizeText().startsWith("Tidligere versioner fylder ")) << m.keptSizeText().toStdString();
    EXPECT_TRUE(m.hasKept());

    // clearKept frees the keep folder in the background.
    m.clearKept();
    EXPECT_TRUE(eventually([&] { return !m.hasKept() && keptEntries().isEmpty(); }, 10s));
    EXPECT_TRUE(settings->keepsPrevious()) << "freeing the room leaves the setting as it is";
}

} // namespace
} // namespace kestu::test
