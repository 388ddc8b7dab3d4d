// Links planted in the folders the launcher writes on the install side, each pointing
// at a folder or a file of the user's, with the launcher's real operations run over
// them one after the other: nothing the links point at changes, and every operation
// still works on what it made.
#include "AppModelFixture.h"
#include "desktop/Defaults.h"
#include "bundle/Checksum.h"
#include "delta/DeltaMaker.h"
#include "install/Installer.h"
#include "archive/OpenedArchive.h"
#include "download/PartialRelease.h"
#include "model/ModelPaths.h"
#include "model/SerialRecord.h"
#include "support/TreeSnapshot.h"

#include <QRandomGenerator>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <functional>

using namespace kestu;
using namespace kestu::test;
using namespace std::chrono_literals;

namespace kestu::test {
namespace {

// Group 1 is the file path below /kestu/. It is used for both serving and counting patch requests.
const std::string patchRoute = R"(/kestu/(downloads/.*\.delta))";

class PlantedLinks;

// One table row: a name for the test, where to plant the link relative to the fixture, and whether
// it points at the user's file or folder.
struct Planted {
    const char *name;
    // Where the link is planted.
    std::function<QString(const PlantedLinks &)> at;
    bool toFile; // else to a folder
};

// googletest uses this to print the parameter by its name rather than as raw bytes.
void PrintTo(const Planted &planted, std::ostream *out)
{
    *out << planted.name;
}

class PlantedLinks : public AppModelTest, public ::testing::WithParamInterface<Planted> {
public:
    // Lies under the scratch data folder, where the test expects kept versions to be placed.
    QString keepFolder() const { return scratch.filePath("data/dk.quorelmedia.kestulauncher/Tidligere"); }
    QString downloadsFolder() const { return downloads; }
    // The cache folder is taken as the parent of the downloads folder the model reported.
    QString cacheFolder() const { return QFileInfo(downloads).path(); }
    // The file name is derived from the site address, so it matches the one the model writes.
    QString catalogCache() const { return cacheFolder() + '/' + ModelPaths::cacheNameFor(site.address(https)); }
    QString appsFolder() const { return apps(); }
    // Static because it depends only on the configuration folder, not on the fixture's state.
    static QString loginItem() { return Defaults::configFolder() + "/autostart/dk.quorelmedia.kestulauncher.desktop"; }
    QString newestDigest() const { return newest; }
    static QString fresh(const QString &prefix)
    {
        // Appends an uppercase UUID without braces, giving a name no earlier run used. It still
        // starts with a prefix of the launcher's temporary folders, so any sweep over that prefix
        // meets the link.
        return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }

protected:
    // Foto 1.0 installed from the site's own file; 2.0 offered with the patch from it.
    void SetUp() override
    {
        AppModelTest::SetUp();
        // A login item left by an earlier run would already be in place before the test plants its
        // own.
        QFile::remove(loginItem());
        QByteArray shared(256 * 1024, Qt::Uninitialized);
        // Fixed seed: both releases share the same 256 KiB resource on every run.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(shared.data()), shared.size() / 4);
        site.addApp("foto", "Foto", {{.version = "1.0", .files = {{"Contents/Resources/billeder.bin", shared}}},
                                     {.version = "2.0", .files = {{"Contents/Resources/billeder.bin", shared}}}});
        const CatalogApp &app = site.catalog().apps.first();
        // 1.0 is installed directly, so the first model start finds it installed with 2.0 on
        // offer.
        ASSERT_TRUE(Installer(TestPki::shared().policy())
                        .install(site.folder() + "/downloads/foto-1.0.zip", app, app.releases[0], std::nullopt, apps())
                        .ok());
        const QString patch = site.folder() + "/downloads/foto-1.0-til-2.0.delta";
        auto target = OpenedArchive::open(site.folder() + "/downloads/foto-2.0.zip", std::nullopt);
        ASSERT_TRUE(target.ok());
        ASSERT_TRUE(DeltaMaker::make(apps() + "/Foto.app", (*target)->app().url, patch).ok());
        site.catalog().apps.first().releases[1].deltas = {
            {"1.0", "downloads/foto-1.0-til-2.0.delta", QFileInfo(patch).size(), Checksum::sha256(patch).value()}};
        const QString root = site.folder();
        // Serves patches from the site folder and answers 404 for a file that is not there.
        https.on(patchRoute, [root](const httplib::Request &request, httplib::Response &response) {
            QFile file(root + "/" + QString::fromStdString(request.matches[1].str()));
            if (!file.open(QIODevice::ReadOnly)) {
                response.status = 404;
                return;
            }
            const QByteArray bytes = file.readAll();
            response.set_content(bytes.constData(), size_t(bytes.size()), "application/octet-stream");
        });
        // The 2.0 digest, which partialDownloadToAFile needs to compute the partial download's
        // path.
        newest = site.catalog().apps.first().releases[1].sha256;
        // The model is made once only to learn its downloads folder, then dropped. Each test's own
        // makeModel is therefore the start that meets the planted links.
        downloads = serveAndMake().downloads();
        model.reset();
    }
    void TearDown() override
    {
        // Runs before the base teardown so a login item written during the test does not remain.
        QFile::remove(loginItem());
        AppModelTest::TearDown();
    }

    void expectDone(const char *what)
    {
        // The message is read only when the expectation fails, and then the activity is present.
        EXPECT_FALSE(model->activity("foto").has_value())
            << what << ": " << model->activity("foto")->message().toStdString();
    }
    // A new model's first check, and the update by patch it offers.
    void updateByPatch()
    {
        AppModel &m = makeModel(site.address(https), true);
        // Waits up to 30 s for the new model's first check to mark foto as updatable.
        ASSERT_TRUE(eventually(
            [&] { return m.entry("foto") && m.entry("foto")->status == AppStatus::updateAvailable(); }, 30s));
        m.update("foto");
        ASSERT_TRUE(waitIdle("foto"));
        expectDone("update by patch");
    }

    QString downloads;
    QString newest;
};

void write(const QString &path, const QByteArray &bytes)
{
    // Makes the parent folders first, since the decoy paths are several levels deep.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST_P(PlantedLinks, NothingTheyPointAtChanges)
{
    // The user's: a folder that looks like what the launcher makes, and a file.
    const QString mine = scratch.filePath("Mine");
    // Decoys shaped like a kept version, an app bundle and a catalog, so anything written through
    // a link would land on something that looks valid.
    write(mine + "/dk.quorelmedia.foto/0.5/Foto.app/Contents/Info.plist", "<plist/>");
    write(mine + "/Foto.app/Contents/Resources/billeder.bin", "mine");
    write(mine + "/katalog.json", "{}");
    const QString secret = scratch.filePath("secret.txt");
    write(secret, "secret\n");
    const QString link = GetParam().at(*this);
    // SetUp's model may already have made the folder at this path, so it is removed to leave room
    // for the link. An existing link is not touched.
    if (const QFileInfo there(link); there.isDir() && !there.isSymLink()) {
        ASSERT_TRUE(QDir(link).removeRecursively()); // made by an earlier start
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
    // QFile::link makes a symbolic link named `link` that points at the user's file or folder.
    ASSERT_TRUE(QFile::link(GetParam().toFile ? secret : mine, link));
    // Old enough for every sweep that leaves what is being made right now alone.
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    for (const QString &path : {link, mine, secret})
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), anHourAgo, AT_SYMLINK_NOFOLLOW);
    // Taken after aging the timestamps, so the snapshot taken at the end compares against these
    // exact times.
    const QStringList before = treeSnapshot(mine) + treeSnapshot(secret);

    AppModel &m = makeModel(site.address(https), true); // the start-up sweeps
    const auto offered = [&] { return m.entry("foto") && m.entry("foto")->status == AppStatus::updateAvailable(); };
    ASSERT_TRUE(eventually(offered, 30s)) << "its own first check";
    m.update("foto"); // by patch
    ASSERT_TRUE(waitIdle("foto"));
    expectDone("update by patch");
    // If the patch update kept 1.0, the test goes back to it and then updates again with the patch
    // list cleared. That way both the going-back path and the whole-release download run over the
    // link.
    if (m.keptVersion("foto")) {
        m.askToGoBack("foto");
        m.confirmQuestion();
        ASSERT_TRUE(waitIdle("foto"));
        expectDone("going back");
        EXPECT_EQ(InstalledApp::read(apps() + "/Foto.app")->version, "1.0");
        m.showUpdateAgain("foto");
        // Clearing the patches and rewriting the site makes the next check offer only the whole
        // release.
        site.catalog().apps.first().releases[1].deltas.clear();
        site.write();
        check();
        ASSERT_TRUE(eventually(offered, 30s));
        m.update("foto"); // the whole release
        ASSERT_TRUE(waitIdle("foto"));
        expectDone("update");
    }
    const auto updated = InstalledApp::read(apps() + "/Foto.app");
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->version, "2.0");
    m.measureKept();
    // Either a size text appears or nothing turns out to be kept. Both count as the measurement
    // having finished.
    EXPECT_TRUE(eventually([&] { return !m.keptSizeText().isEmpty() || !m.hasKept(); }, 10s));
    m.clearKept(); // "Ryd"
    EXPECT_TRUE(eventually([&] { return !m.hasKept(); }, 10s));
    // Switching on and then off writes the login item and removes it again, so the link at
    // loginItem() is exercised both ways.
    settings->setStartsAtLogin(true);
    settings->setStartsAtLogin(false);
    m.uninstall("foto");
    expectDone("uninstall");
    EXPECT_FALSE(QFileInfo::exists(apps() + "/Foto.app"));
    // A second start runs the start-up sweeps once more over what the first run left behind.
    model.reset();
    makeModel(site.address(https), true); // and once more at the next start
    model.reset();

    // Compared as joined strings so a failure prints the two trees line by line.
    EXPECT_EQ((treeSnapshot(mine) + treeSnapshot(secret)).join('\n').toStdString(), before.join('\n').toStdString());
}

// An applications folder that is a link is the user's own setup (the apps on a larger
// disk): it is followed once and used, and stays a link.
TEST_F(PlantedLinks, ALinkedApplicationsFolderIsUsedWhereItLeads)
{
    // The applications folder is moved elsewhere and replaced by a link to its new place.
    const QString bigger = scratch.filePath("Bigger/Applications");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(bigger).path()));
    ASSERT_TRUE(QDir().rename(apps(), bigger));
    ASSERT_TRUE(QFile::link(bigger, apps()));

    ASSERT_NO_FATAL_FAILURE(updateByPatch());
    AppModel &m = *model;
    const auto updated = InstalledApp::read(bigger + "/Foto.app");
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->version, "2.0");
    // Nothing but Foto.app, hidden entries included, is left where the link leads.
    EXPECT_EQ(QDir(bigger).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Foto.app"});
    m.uninstall("foto");
    expectDone("uninstall");
    EXPECT_FALSE(QFileInfo::exists(bigger + "/Foto.app"));
    // Uninstall removed the app through the link but left the link itself in place.
    EXPECT_TRUE(QFileInfo(apps()).isSymLink());
    EXPECT_EQ(QFileInfo(apps()).symLinkTarget(), bigger);
}

// A link under an app's own name leads to a copy that is not the launcher's: it is not
// shown as installed, an install never writes through it or removes it, and says why.
TEST_F(PlantedLinks, ALinkUnderAnAppsNameIsNotTheApp)
{
    const QString mine = scratch.filePath("Mine/Foto.app");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(mine).path()));
    // The installed bundle moves into the user's folder and a link takes its name, so the model
    // sees only a link where the app was.
    ASSERT_TRUE(QDir().rename(apps() + "/Foto.app", mine));
    ASSERT_TRUE(QFile::link(mine, apps() + "/Foto.app"));
    const QStringList before = treeSnapshot(scratch.filePath("Mine"));

    AppModel &m = makeModel(site.address(https), true);
    // Status "available" means the linked copy is not taken for an installed app.
    ASSERT_TRUE(eventually([&] { return m.entry("foto") && m.entry("foto")->status == AppStatus::available(); }, 30s))
        << "not installed";
    m.install("foto");
    ASSERT_TRUE(waitIdle("foto"));
    const auto failed = m.activity("foto");
    ASSERT_TRUE(failed.has_value()) << "the install is refused";
    // The refusal names the path and mentions a link.
    EXPECT_TRUE(failed->message().contains(apps() + "/Foto.app")) << failed->message().toStdString();
    EXPECT_TRUE(failed->message().contains("link")) << failed->message().toStdString();

    EXPECT_TRUE(QFileInfo(apps() + "/Foto.app").isSymLink());
    EXPECT_EQ(QFileInfo(apps() + "/Foto.app").symLinkTarget(), mine);
    // The user's copy is unchanged, and the link is still the only entry in the applications
    // folder.
    EXPECT_EQ(treeSnapshot(scratch.filePath("Mine")), before);
    EXPECT_EQ(QDir(apps()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Foto.app"});
}

// The cache and data folders themselves may be links (the user's home on another disk):
// followed, and the launcher's own folders made where they lead.
TEST_F(PlantedLinks, LinkedCacheAndDataFoldersAreUsedWhereTheyLead)
{
    const QString elsewhere = scratch.filePath("Elsewhere");
    // For both cache and data, an existing folder is moved under Elsewhere, or an empty one is
    // made there, and a link to it takes the original name.
    for (const QString name : {"cache", "data"}) {
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        if (QFileInfo::exists(scratch.filePath(name)))
            ASSERT_TRUE(QDir().rename(scratch.filePath(name), elsewhere + '/' + name));
        else
            ASSERT_TRUE(QDir().mkpath(elsewhere + '/' + name));
        ASSERT_TRUE(QFile::link(elsewhere + '/' + name, scratch.filePath(name)));
    }

    ASSERT_NO_FATAL_FAILURE(updateByPatch());
    AppModel &m = *model;
    EXPECT_TRUE(m.keptVersion("foto"));
    // The kept 1.0 and the cached catalog are found under the link targets, which shows the links
    // were followed.
    EXPECT_TRUE(QFileInfo(elsewhere + "/data/dk.quorelmedia.kestulauncher/Tidligere/dk.quorelmedia.foto/1.0/Foto.app")
                    .isDir());
    EXPECT_TRUE(QFileInfo(elsewhere + "/cache/dk.quorelmedia.kestulauncher/"
                          + ModelPaths::cacheNameFor(site.address(https)))
                    .isFile());
    // Both links survive the update as links.
    EXPECT_TRUE(QFileInfo(scratch.filePath("cache")).isSymLink());
    EXPECT_TRUE(QFileInfo(scratch.filePath("data")).isSymLink());
}

// Each row plants one link in a folder or file the launcher writes, from the cache root down to
// single files.
INSTANTIATE_TEST_SUITE_P(
    Table, PlantedLinks,
    ::testing::Values(
        Planted{"cacheFolderToAFolder", [](const PlantedLinks &t) { return t.cacheFolder(); }, false},
        Planted{"downloadsToAFolder", [](const PlantedLinks &t) { return t.downloadsFolder(); }, false},
        Planted{"stateFolderToAFolder", [](const PlantedLinks &t) { return QFileInfo(t.keepFolder()).path(); },
                false},
        Planted{"keepFolderToAFolder", [](const PlantedLinks &t) { return t.keepFolder(); }, false},
        Planted{"keepFolderToAFile", [](const PlantedLinks &t) { return t.keepFolder(); }, true},
        Planted{"appsKeepFolderToAFolder",
                [](const PlantedLinks &t) { return t.keepFolder() + "/dk.quorelmedia.foto"; }, false},
        Planted{"keptVersionToAFolder",
                [](const PlantedLinks &t) { return t.keepFolder() + "/dk.quorelmedia.foto/0.5"; }, false},
        Planted{"stagingFolderToAFolder",
                [](const PlantedLinks &t) { return PlantedLinks::fresh(t.appsFolder() + "/.kestulauncher-stage-"); },
                false},
        Planted{"unpackFolderToAFolder",
                [](const PlantedLinks &) {
                    // Unpack folders live under the system temporary folder with OpenedArchive's
                    // prefix, not under the scratch folders.
                    return PlantedLinks::fresh(QDir::tempPath() + '/' + OpenedArchive::folderPrefix);
                },
                false},
        Planted{"unpackFolderToAFile",
                [](const PlantedLinks &) {
                    return PlantedLinks::fresh(QDir::tempPath() + '/' + OpenedArchive::folderPrefix);
                },
                true},
        Planted{"downloadFolderToAFolder",
                [](const PlantedLinks &t) { return PlantedLinks::fresh(t.downloadsFolder() + "/.kestulauncher-hent-"); },
                false},
        Planted{"partialDownloadToAFile",
                [](const PlantedLinks &t) { return *PartialRelease::pathFor(t.downloadsFolder(), t.newestDigest()); },
                true},
        Planted{"cachedCatalogToAFile", [](const PlantedLinks &t) { return t.catalogCache(); }, true},
        Planted{"serialRecordToAFile",
                [](const PlantedLinks &) { return SerialRecord::path("dk.quorelmedia.kestulauncher"); }, true},
        Planted{"loginItemToAFile", [](const PlantedLinks &) { return PlantedLinks::loginItem(); }, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kestu::test
