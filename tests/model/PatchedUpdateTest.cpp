// Updates by patch through the model: chosen only from exactly the installed version,
// and on any fault the whole release follows in the same operation.
#include "AppModelFixture.h"
#include "delta/BundleTree.h"
#include "bundle/Checksum.h"
#include "seal/CodeSignature.h"
#include "delta/DeltaMaker.h"
#include "install/Installer.h"
#include "archive/OpenedArchive.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"

#include <QRandomGenerator>

#include <functional>

using namespace kestu;
using namespace kestu::test;

namespace {

// Capture group 1 is the path below /kestu/, ending in .delta. The handler uses it to find the
// file, and the same string counts patch requests apart from release downloads.
const std::string patchRoute = R"(/kestu/(downloads/.*\.delta))";

class PatchedUpdateTest : public AppModelTest {
protected:
    // Foto 1.0 and 2.0 with a resource of some size in common; 1.0 installed from the
    // site's own file, and the patch from it to 2.0 beside the releases.
    void SetUp() override
    {
        AppModelTest::SetUp();
        // 256 KiB filled from a fixed seed, so the shared resource has the same bytes on every
        // run. fillRange counts quint32 words, hence size / 4.
        QByteArray shared(256 * 1024, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(shared.data()), shared.size() / 4);
        site.addApp("foto", "Foto", {{.version = "1.0", .files = {{"Contents/Resources/billeder.bin", shared}}},
                                     {.version = "2.0", .files = {{"Contents/Resources/billeder.bin", shared}}}});
        const CatalogApp &app = site.catalog().apps.first();
        const Installer installer(TestPki::shared().policy());
        // 1.0 is installed straight through the Installer, bypassing the model, so the model later
        // finds it already in place.
        ASSERT_TRUE(installer.install(site.folder() + "/downloads/foto-1.0.zip", app, app.releases[0], std::nullopt, apps())
                        .ok());
        // The patch is computed from the installed copy, not from the 1.0 archive.
        makePatch(site.folder() + "/downloads/foto-2.0.zip");
    }

    QString installed() const { return apps() + "/Foto.app"; }
    Release &newest() { return site.catalog().apps.first().releases[1]; }

    // The patch from the installed 1.0 to the bundle in `release`, listed in the catalog.
    void makePatch(const QString &release, const QString &from = "1.0")
    {
        const QString file = site.folder() + "/downloads/foto-1.0-til-2.0.delta";
        // Only one patch file name is used, so the old file is removed first. resultFailsTheSeal
        // calls makePatch a second time.
        QFile::remove(file);
        auto target = OpenedArchive::open(release, std::nullopt);
        ASSERT_TRUE(target.ok());
        ASSERT_TRUE(DeltaMaker::make(installed(), (*target)->app().url, file).ok());
        // Replaces the newest release's patch list with a single entry carrying the file's actual
        // size and SHA-256. `from` must equal the installed version for the patch to be chosen, as
        // APatchFromAnotherVersionIsIgnored shows.
        newest().deltas = {{from, "downloads/foto-1.0-til-2.0.delta", QFileInfo(file).size(),
                            Checksum::sha256(file).value()}};
    }

    AppModel &serve()
    {
        // Patches counted apart from the release files.
        const QString root = site.folder();
        // Serves any patch from the site folder and answers 404 when the file is missing, which
        // the goneFromTheServer case relies on.
        https.on(patchRoute, [root](const httplib::Request &request, httplib::Response &response) {
            QFile file(root + "/" + QString::fromStdString(request.matches[1].str()));
            if (!file.open(QIODevice::ReadOnly)) {
                response.status = 404;
                return;
            }
            const QByteArray bytes = file.readAll();
            response.set_content(bytes.constData(), size_t(bytes.size()), "application/octet-stream");
        });
        return serveAndMake();
    }

    void update(AppModel &m)
    {
        // A check must offer exactly one update before update() is asked for.
        check();
        ASSERT_EQ(m.updates().size(), 1);
        m.update("foto");
        ASSERT_TRUE(waitIdle("foto"));
    }

    // 2.0 is installed, sealed, and nothing is left in the downloads or beside the app.
    void expectUpdated(AppModel &m)
    {
        // The streamed message is evaluated only when the expectation fails, and at that point the
        // activity exists.
        EXPECT_FALSE(m.activity("foto").has_value()) << m.activity("foto")->message().toStdString();
        EXPECT_EQ(InstalledApp::read(installed())->version, "2.0");
        EXPECT_TRUE(CodeSignature::verify(installed(), TestPki::shared().policy()).ok());
        // Staging leftovers would show up beside Foto.app. Hidden entries are included in the
        // listing.
        EXPECT_EQ(QDir(apps()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Foto.app"});
        EXPECT_EQ(downloadsLeft(), QStringList());
    }
    int patchHits() const { return https.hits(patchRoute); }
};

TEST_F(PatchedUpdateTest, UpdatesByThePatchFromTheInstalledVersion)
{
    AppModel &m = serve();
    update(m);
    expectUpdated(m);
    EXPECT_EQ(patchHits(), 1);
    EXPECT_EQ(downloadHits(), 0) << "the release file is never fetched";
}

TEST_F(PatchedUpdateTest, APatchFromAnotherVersionIsIgnored)
{
    // The installed copy is 1.0, so a patch from "1.0.1" does not apply and the whole release is
    // fetched.
    newest().deltas.first().from = "1.0.1";
    AppModel &m = serve();
    update(m);
    expectUpdated(m);
    EXPECT_EQ(patchHits(), 0);
    EXPECT_EQ(downloadHits(), 1);
}

// Forward declaration, needed because Spoiled's function takes a PatchFallback before that class
// is defined.
class PatchFallback;

struct Spoiled {
    const char *name;
    std::function<void(PatchFallback &)> spoil;
};

// The using-declarations make the fixture's protected members public, so the table's lambdas can
// reach them through the reference.
class PatchFallback : public PatchedUpdateTest, public ::testing::WithParamInterface<Spoiled> {
public:
    using PatchedUpdateTest::installed;
    using PatchedUpdateTest::makePatch;
    using PatchedUpdateTest::newest;
    using PatchedUpdateTest::site;
    using PatchedUpdateTest::scratch;
};

// Whatever goes wrong with the patch, the same operation fetches the whole release
// once, with no question, and nothing half is left.
TEST_P(PatchFallback, FetchesTheWholeReleaseOnce)
{
    // The spoil runs before serve(), so the model's first check already sees the changed files or
    // catalog.
    GetParam().spoil(*this);
    AppModel &m = serve();
    update(m);
    expectUpdated(m);
    EXPECT_EQ(downloadHits(), 1);
    // The hand-added file is gone, which shows the whole release replaced the modified copy.
    EXPECT_FALSE(QFileInfo::exists(installed() + "/Contents/Resources/mine.txt"));
}

// Reads the whole file, lets `change` edit the bytes, then writes them back over the same path.
void rewrite(const QString &path, const std::function<void(QByteArray &)> &change)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    change(bytes);
    // Truncating and then seeking to 0 makes the result exactly the changed bytes, whatever their
    // length.
    file.resize(0);
    file.seek(0);
    file.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PatchFallback,
    ::testing::Values(
        Spoiled{"installedCopyChangedByHand",
                [](PatchFallback &t) {
                    QFile mine(t.installed() + "/Contents/Resources/mine.txt");
                    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
                    mine.write("added by hand\n");
                }},
        Spoiled{"corruptedButListed",
                [](PatchFallback &t) {
                    ReleaseDelta &delta = t.newest().deltas.first();
                    const QString file = t.site.folder() + '/' + delta.file;
                    // Flips the middle byte with XOR 0x5a. Recomputing the digest on the next line
                    // keeps the listing consistent with the damaged file.
                    rewrite(file, [](QByteArray &b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 0x5a); });
                    delta.sha256 = Checksum::sha256(file).value();
                }},
        Spoiled{"otherDigest", [](PatchFallback &t) { t.newest().deltas.first().sha256 = QString(64, u'0'); }},
        Spoiled{"goneFromTheServer",
                [](PatchFallback &t) { QFile::remove(t.site.folder() + '/' + t.newest().deltas.first().file); }},
        Spoiled{"endlessBody", [](PatchFallback &t) { t.newest().deltas.first().size = 10; }},
        Spoiled{"resultFailsTheSeal",
                [](PatchFallback &t) {
                    // The patch gives a 2.0 changed after sealing.
                    QTemporaryDir content;
                    // Builds a separate Foto 2.0 and writes a resource after release(). The patch
                    // made toward this zip then yields a bundle changed after that step.
                    TestBundle bundle(content.path(), {.name = "Foto", .identifier = "dk.quorelmedia.foto",
                                                       .version = "2.0"});
                    bundle.release();
                    bundle.write(TestBundle::resource, "changed after sealing\n");
                    makeZip(content.path(), t.scratch.filePath("tampered.zip"));
                    t.makePatch(t.scratch.filePath("tampered.zip"));
                }}),
    [](const ::testing::TestParamInfo<Spoiled> &info) { return std::string(info.param.name); });

} // namespace
