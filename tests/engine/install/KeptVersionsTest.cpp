/*
 * Tests KeptVersions, which keeps the copy an update replaces in a folder per bundle identifier
 * and version under a root, and Installer::goBack, which swaps a kept copy back in. The fixture
 * installs Foo and updates it either from a zip through install or from a delta through
 * DeltaUpdate. Both paths are given the same KeptVersions, and the fixture lists what was kept.
 * The tests cover one kept version per app, going back and forward, damaged kept copies, another
 * volume, names that are not one path component, links planted in the keep folder, and the sweep
 * at start.
 */
#include "bundle/Checksum.h"
#include "seal/CodeSignature.h"
#include "delta/DeltaMaker.h"
#include "install/DeltaUpdate.h"
#include "install/Installer.h"
#include "install/KeptVersions.h"
#include "platform/ErrorMessage.h"
#include "platform/FileTree.h"
#include "support/SmallVolume.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utime.h>

using namespace kestu;
using namespace kestu::test;

namespace {

// The bundle identifier every Foo bundle here carries; kept copies are filed under it.
const QString fooID = QStringLiteral("dk.quorelmedia.foo");

class KeptVersionsTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    const Installer installer{TestPki::shared().policy()};
    // The root for kept copies inside scratch. It is not created here, and some tests check that
    // refused operations never create it.
    const KeptVersions kept{scratch.filePath("data/dk.quorelmedia.kestulauncher/Tidligere")};

    // A release file of Foo at `version`, with its catalog entry and release.
    struct Offer {
        QString file;
        Release release;
    };
    // Each version's bundle gets a v.txt holding the version, so contents differ between versions;
    // the Release carries the zip's real checksum.
    Offer offer(const QString &version)
    {
        const QString folder = scratch.filePath("content-" + version);
        TestBundle(folder, BundleShape{.version = version, .files = {{"Contents/Resources/v.txt", version.toUtf8()}}})
            .release();
        const QString file = scratch.filePath("Foo-" + version + ".zip");
        makeZip(folder, file);
        Release release;
        release.version = version;
        release.file = QFileInfo(file).fileName();
        release.sha256 = Checksum::sha256(file).value();
        return {file, release};
    }
    static CatalogApp foo()
    {
        CatalogApp app;
        app.id = "foo";
        app.name = "Foo";
        app.bundleID = fooID;
        return app;
    }
    // Foo `version` installed in `apps`, released.
    static QString installedFoo(const QString &apps, const QString &version)
    {
        // The returned path is the bundle in apps; with the default shape it is the only entry
        // there, Foo.app, as the tests check.
        TestBundle bundle(apps, BundleShape{.version = version});
        bundle.release();
        return bundle.path();
    }
    Result<InstalledApp, Installer::Failure> update(const QString &installed, const QString &version)
    {
        const Offer o = offer(version);
        // An empty install directory: with an existing copy, the update replaces it where it is,
        // and kept receives the replaced copy.
        return installer.install(o.file, foo(), o.release, installed, QString(), kept);
    }
    // Updates the copy at `installed` to `version` by a patch made from it.
    Result<InstalledApp, DeltaUpdate::Failure> patch(const QString &installed, const QString &version)
    {
        const QString folder = scratch.filePath("patched-" + version);
        TestBundle fresh(folder, BundleShape{.version = version, .files = {{"Contents/Resources/v.txt", version.toUtf8()}}});
        fresh.release();
        const QString file = scratch.filePath("Foo-" + version + ".delta");
        // A failed patch build is reported as cannotWrite on the patch file, so the caller sees a
        // failed update.
        if (!DeltaMaker::make(installed, fresh.path(), file).ok())
            return InstallError::cannotWrite(file);
        // The delta's from-version is read from the installed copy, so the patch matches whatever
        // is there now, even after a goBack.
        const ReleaseDelta delta{InstalledApp::read(installed)->version, QFileInfo(file).fileName(),
                                 QFileInfo(file).size(), Checksum::sha256(file).value()};
        Release release;
        release.version = version;
        release.size = 1 << 20;
        return DeltaUpdate::update(file, delta, foo(), release, installed, TestPki::shared().policy(), kept);
    }
    QStringList keptVersions() const
    {
        // Entries as bundleID/version strings, in the order list() returns them.
        QStringList versions;
        for (const auto &k : kept.list())
            versions.append(k.bundleID + "/" + k.version);
        return versions;
    }
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(KeptVersionsTest, UpdateKeepsTheReplacedCopyAndOnlyOneVersionPerApp)
{
    const QString apps = scratch.filePath("Applications");
    const QString installed = installedFoo(apps, "1.0");

    ASSERT_TRUE(update(installed, "2.0").ok());
    EXPECT_EQ(keptVersions(), QStringList{fooID + "/1.0"});
    const QString first = kept.root() + "/" + fooID + "/1.0/Foo.app";
    EXPECT_EQ(kept.find(fooID)->path, first);
    EXPECT_TRUE(CodeSignature::verify(first, TestPki::shared().policy()).ok()) << "kept whole, seal and all";

    ASSERT_TRUE(update(installed, "3.0").ok());
    EXPECT_EQ(keptVersions(), QStringList{fooID + "/2.0"});
    EXPECT_EQ(entries(kept.root() + "/" + fooID), QStringList{"2.0"});
    EXPECT_EQ(entries(kept.root()), QStringList{fooID}) << "no removal is left half done";
    EXPECT_EQ(entries(apps), QStringList{"Foo.app"});
    EXPECT_EQ(InstalledApp::read(installed)->version, "3.0");
    // size() counts the kept copy, so it is above zero while one is kept.
    EXPECT_GT(kept.size(), 0);
}

TEST_F(KeptVersionsTest, GoingBackSwapsTheKeptCopyInAndKeepsTheOneItReplaced)
{
    const QString apps = scratch.filePath("Applications");
    const QString installed = installedFoo(apps, "1.0");
    ASSERT_TRUE(update(installed, "2.0").ok());

    const auto back = installer.goBack(kept, fooID, "1.0", installed);
    ASSERT_TRUE(back.ok()) << messageOf(back.error()).toStdString();
    EXPECT_EQ(back->version, "1.0");
    EXPECT_EQ(back->url, installed);
    EXPECT_EQ(keptVersions(), QStringList{fooID + "/2.0"}) << "the user can go forward again";
    EXPECT_EQ(entries(apps), QStringList{"Foo.app"});

    const auto forward = installer.goBack(kept, fooID, "2.0", installed);
    ASSERT_TRUE(forward.ok()) << messageOf(forward.error()).toStdString();
    EXPECT_EQ(forward->version, "2.0");
    EXPECT_EQ(keptVersions(), QStringList{fooID + "/1.0"});
    EXPECT_TRUE(CodeSignature::verify(installed, TestPki::shared().policy()).ok());
}

TEST_F(KeptVersionsTest, AKeptCopyThatFailsItsChecksIsRefusedAndRemoved)
{
    const QString apps = scratch.filePath("Applications");
    const QString installed = installedFoo(apps, "1.0");
    ASSERT_TRUE(update(installed, "2.0").ok());
    QFile resource(kept.find(fooID)->path + "/" + TestBundle::resource);
    ASSERT_TRUE(resource.open(QIODevice::Append));
    resource.write("tampered");
    resource.close();

    const auto back = installer.goBack(kept, fooID, "1.0", installed);
    ASSERT_FALSE(back.ok());
    EXPECT_EQ(std::get<InstallError>(back.error()).kind(), InstallError::Kind::damaged);
    EXPECT_TRUE(kept.list().isEmpty());
    EXPECT_FALSE(QFile::exists(kept.root() + "/" + fooID));
    EXPECT_EQ(InstalledApp::read(installed)->version, "2.0") << "the installed copy is left alone";
    EXPECT_EQ(entries(apps), QStringList{"Foo.app"});

    const auto again = installer.goBack(kept, fooID, "1.0", installed);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(std::get<InstallError>(again.error()).kind(), InstallError::Kind::noApp);
}

TEST_F(KeptVersionsTest, AKeepFolderOnAnotherVolumeKeepsNothingAndTheUpdateStillSucceeds)
{
    // Where no separate volume can be made, the test ends without checking anything. Otherwise the
    // installed copy sits on another volume than the keep root: nothing is kept, no folder is left
    // in the root, and the update still replaces the copy.
    const auto volume = onSmallVolume(16);
    if (!volume)
        return;
    const QString apps = *volume + "/Applications";
    const QString installed = installedFoo(apps, "1.0");

    const auto updated = update(installed, "2.0");
    ASSERT_TRUE(updated.ok()) << messageOf(updated.error()).toStdString();
    EXPECT_EQ(updated->version, "2.0");
    EXPECT_TRUE(kept.list().isEmpty());
    EXPECT_TRUE(entries(kept.root()).isEmpty()) << "no folder is left made for it";
    EXPECT_EQ(entries(apps), QStringList{"Foo.app"}) << "the old copy is removed as without keeping";
}

TEST_F(KeptVersionsTest, NamesThatAreNotOneFileNamePartAreNeverUsed)
{
    const QString apps = scratch.filePath("Applications");
    const QString installed = installedFoo(apps, "1.0");
    for (const auto &[bundleID, version] : std::initializer_list<std::pair<QString, QString>>{
             {"..", "1.0"}, {"a/b", "1.0"}, {"", "1.0"}, {".slettes-x", "1.0"},
             {fooID, "../1.0"}, {fooID, "."}, {fooID, ".hidden"}, {fooID, QString("1") + QChar(0)}}) {
        EXPECT_FALSE(kept.folderOf(bundleID, version)) << bundleID.toStdString() << " " << version.toStdString();
        EXPECT_EQ(kept.keep(installed, bundleID, version, "Foo.app"), EINVAL);
    }
    EXPECT_EQ(kept.keep(installed, fooID, "1.0", "../Foo.app"), EINVAL);
    EXPECT_TRUE(QFile::exists(installed));
    EXPECT_FALSE(QFile::exists(kept.root()));
}

TEST_F(KeptVersionsTest, ABundleNameThatIsNotOneNamePartMovesNothing)
{
    // With a NUL the system would see the name cut short at it, a name the check
    // never saw; with a "/" a folder the keep never made.
    const QString apps = scratch.filePath("Applications");
    const QString installed = installedFoo(apps, "1.0");
    // A bundle name must be one part, must not start with a dot and must end in .app. Each bad
    // name is refused with EINVAL before anything moves: the copy stays 1.0 in place, and the root
    // is not made.
    for (const QString &name : {QString("Foo.app") + QChar(0) + ".app", QString("x/Foo.app"), QString("../Foo.app"),
                                QString(".Foo.app"), QString("Foo")}) {
        EXPECT_EQ(kept.keep(installed, fooID, "1.0", name), EINVAL) << name.toStdString();
        EXPECT_EQ(InstalledApp::read(installed)->version, "1.0") << name.toStdString();
        EXPECT_EQ(entries(apps), QStringList{"Foo.app"}) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(kept.root())) << name.toStdString();
    }
}

// Declared ahead for KeepFolderLinks; it sets a path's times far in the past, so the path is older
// than anything made during the test.
void makeOld(const QString &path);

// One symbolic link planted in, or as, the keep folder, pointing at something outside it.
struct PlantedLink {
    const char *name;
    // The link's place inside the keep folder, the folders above it made real.
    const char *at;
    enum Target { outsideFolder, outsideFile, outsideBundle } target;
    // Whether an update still keeps the copy it replaces: the keep folder works on
    // what it made beside the link, or keeps nothing where the link stands in its way.
    bool keeps;
};

class KeepFolderLinks : public KeptVersionsTest, public ::testing::WithParamInterface<PlantedLink> {};

// Every keep-folder operation runs with the link in place: sweep, list, size, an update that may
// keep, goBack if something was kept, a patch update, then removal for one app and for all.
// Afterwards the outside tree and the secret file are unchanged, the link itself remains, and Foo
// ends at 3.0, alone in apps.
TEST_P(KeepFolderLinks, NothingOutsideChangesAndTheLinkStays)
{
    const PlantedLink &planted = GetParam();
    // The user's own folder: like a keep folder (an app folder with a version in it),
    // like an applications folder (a bundle), and a file.
    const QString mine = scratch.filePath("Mine");
    TestBundle(mine + "/" + fooID + "/0.5", BundleShape{.version = "0.5"});
    // The old times make these look like leftovers that a sweep following the link would remove.
    makeOld(mine + "/" + fooID + "/0.5");
    QDir().mkpath(mine + "/Noter/1.0");
    makeOld(mine + "/Noter/1.0");
    TestBundle(mine, BundleShape{.name = "Bar", .identifier = "dk.quorelmedia.bar"}).release();
    QFile own(mine + "/private.txt");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("mine\n");
    own.close();
    const QString secret = scratch.filePath("secret.txt");
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret\n");
    file.close();
    const QString target = planted.target == PlantedLink::outsideFolder ? mine
                           : planted.target == PlantedLink::outsideFile ? secret
                                                                        : mine + "/Bar.app";
    // "ID" in the row becomes the real identifier; an empty at puts the link at the root itself.
    const QString at = QString(planted.at).replace("ID", fooID);
    const QString link = at.isEmpty() ? kept.root() : kept.root() + "/" + at;
    // The folders above the link are made real and aged, so only the link itself is foreign.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
    makeOld(QFileInfo(link).path());
    ASSERT_TRUE(QFile::link(target, link));
    // Snapshots of the folder and of the file, taken before any keep-folder work, are the
    // reference for the end.
    const QStringList before = treeSnapshot(mine) + treeSnapshot(secret);

    const QString apps = scratch.filePath("Applications");
    const QString installed = installedFoo(apps, "1.0");
    kept.sweep(); // at start
    kept.list();
    kept.size();
    const auto updated = update(installed, "2.0");
    ASSERT_TRUE(updated.ok()) << messageOf(updated.error()).toStdString();
    // Whether a copy was kept follows the row's keeps flag.
    EXPECT_EQ(kept.find(fooID).has_value(), planted.keeps);
    if (kept.find(fooID)) {
        const auto back = installer.goBack(kept, fooID, "1.0", installed);
        ASSERT_TRUE(back.ok()) << messageOf(back.error()).toStdString();
    }
    const auto patched = patch(installed, "3.0");
    ASSERT_TRUE(patched.ok()) << messageOf(patched.error()).toStdString();
    kept.size();
    kept.sweep();
    kept.remove(fooID); // uninstall
    kept.removeAll();   // "Ryd"

    EXPECT_EQ(treeSnapshot(mine) + treeSnapshot(secret), before);
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "not the keep folder's to remove";
    EXPECT_EQ(InstalledApp::read(installed)->version, "3.0");
    EXPECT_EQ(entries(apps), QStringList{"Foo.app"});
}

// A link on the keep path itself (the root, the app's folder, or the 1.0 version folder) means
// nothing is kept. A link beside that path (another app's folder, another version, a bundle inside
// another version, or a removal entry) still lets the update keep the copy.
INSTANTIATE_TEST_SUITE_P(
    Table, KeepFolderLinks,
    ::testing::Values(PlantedLink{"keepFolderToAFolder", "", PlantedLink::outsideFolder, false},
                      PlantedLink{"keepFolderToAFile", "", PlantedLink::outsideFile, false},
                      PlantedLink{"appFolderToAFolder", "ID", PlantedLink::outsideFolder, false},
                      PlantedLink{"appFolderToAFile", "ID", PlantedLink::outsideFile, false},
                      PlantedLink{"anotherAppsFolderToAFolder", "dk.quorelmedia.bar", PlantedLink::outsideFolder, true},
                      PlantedLink{"keptVersionToAFolder", "ID/1.0", PlantedLink::outsideFolder, false},
                      PlantedLink{"otherVersionToAFolder", "ID/0.5", PlantedLink::outsideFolder, true},
                      PlantedLink{"otherVersionToAFile", "ID/0.5", PlantedLink::outsideFile, true},
                      PlantedLink{"bundleToABundle", "ID/0.5/Foo.app", PlantedLink::outsideBundle, true},
                      PlantedLink{"removalToAFolder", ".slettes-3F2504E0", PlantedLink::outsideFolder, true}),
    [](const auto &info) { return std::string(info.param.name); });

struct SweepCase {
    const char *name;
    // Makes entries in the keep folder; returns what the sweep must leave.
    std::function<QStringList(const QString &root)> make;
};

void makeOld(const QString &path)
{
    utimbuf times{1000000000, 1000000000};
    ::utime(QFile::encodeName(path).constData(), &times);
}

// An unsealed copy of Foo kept as `version`: the sweep reads names, not seals.
QString keptFoo(const QString &root, const QString &version)
{
    // The bundle goes under root/ID/version; without release() it stays unsealed.
    const QString folder = root + "/" + fooID + "/" + version;
    TestBundle(folder, BundleShape{.version = version});
    return folder;
}

class KeepFolderSweep : public KeptVersionsTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(KeepFolderSweep, LeavesOnlyWholeKeptCopies)
{
    const QString root = kept.root();
    QDir().mkpath(root);
    const QStringList expected = GetParam().make(root);
    kept.sweep();
    QStringList left;
    for (const QString &app : entries(root))
        for (const QString &version : entries(root + "/" + app))
            left.append(app + "/" + version);
    // Dot entries in the root are listed separately, so a removal entry that survived would show
    // here.
    left += QDir(root).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, expected);
}

// Removal entries, whether folder or file, go. An empty, aged version folder goes. A bundle whose
// version differs from its folder's name goes, as does one whose identifier differs from its app
// folder. Of two whole versions only one stays, and a single whole copy stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeepFolderSweep,
    ::testing::Values(
        SweepCase{"interruptedRemovals",
                  [](const QString &root) {
                      QDir().mkpath(root + "/.slettes-3F2504E0/Foo.app/Contents");
                      QFile f(root + "/.slettes-3F2504E1");
                      f.open(QIODevice::WriteOnly);
                      return QStringList{};
                  }},
        SweepCase{"emptyVersionFolder",
                  [](const QString &root) {
                      QDir().mkpath(root + "/" + fooID + "/1.0");
                      makeOld(root + "/" + fooID + "/1.0");
                      return QStringList{};
                  }},
        SweepCase{"bundleOfAnotherVersion",
                  [](const QString &root) {
                      const QString folder = keptFoo(root, "1.0");
                      // Renaming leaves a 1.0 bundle under the name 9.9, which no longer matches
                      // its content.
                      QDir().rename(folder, root + "/" + fooID + "/9.9");
                      return QStringList{};
                  }},
        SweepCase{"bundleOfAnotherApp",
                  [](const QString &root) {
                      TestBundle(root + "/dk.quorelmedia.bar/1.0", BundleShape{});
                      return QStringList{};
                  }},
        SweepCase{"twoVersionsKeepTheNewer",
                  [](const QString &root) {
                      // 1.0 is also made old, so 2.0 is the newer both by version and by time.
                      makeOld(keptFoo(root, "1.0"));
                      keptFoo(root, "2.0");
                      return QStringList{fooID + "/2.0"};
                  }},
        SweepCase{"wholeCopyStays",
                  [](const QString &root) {
                      keptFoo(root, "1.0");
                      return QStringList{fooID + "/1.0"};
                  }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
