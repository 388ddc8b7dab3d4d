// Updates of a 200 MB sealed bundle (20 files of 10 MB) from nginx, by the whole
// release and by the patch, in three cases: one file changed by 1 %, half the files
// rewritten, every file rewritten. Also times the publisher's making and proving of
// each patch. bench/compare serves SITE with nginx at BASE before it runs this.
// Usage: delta_run SITE BASE ROUNDS
// Prints one JSON object per case: {"case", "full_bytes", "patch_bytes" (0: none
// published), "full_seconds", "patch_seconds", "publish_seconds"} (lists per round).
#include "bundle/Checksum.h"
#include "install/DeltaUpdate.h"
#include "download/Downloader.h"
#include "install/Installer.h"
#include "platform/ErrorMessage.h"
#include "platform/FileTree.h"
#include "publish/PublishedDeltas.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace kestu;
using namespace kestu::test;

namespace {

// Twenty files of 10 MiB each make 209,715,200 bytes, the bundle of about 200 MB that every case
// updates.
constexpr int fileCount = 20;
constexpr qsizetype fileSize = 10 * 1024 * 1024;

// A given seed always yields the same bytes, so every run builds identical releases, while
// distinct seeds give contents unrelated to each other.
QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    return data;
}

QString fileName(int i)
{
    return QStringLiteral("Contents/Resources/data-%1.bin").arg(i);
}

// Writes the released bundle of `version` as downloads/stor-<version>.zip in `folder`.
Release releaseInto(const QString &folder, const QString &version, const QMap<QString, QByteArray> &files)
{
    BundleShape shape;
    shape.name = "Stor";
    shape.identifier = "dk.quorelmedia.stor";
    shape.version = version;
    shape.files = files;
    // The bundle is built in a temporary folder that is removed when this returns, so only the zip
    // under `folder` stays.
    QTemporaryDir content;
    TestBundle bundle(content.path(), shape);
    bundle.release();
    QDir().mkpath(folder + "/downloads");
    Release release;
    release.version = version;
    // The file path is relative to `folder`, which the site serves under BASE plus the case name.
    release.file = "downloads/stor-" + version + ".zip";
    makeZip(content.path(), folder + '/' + release.file);
    // Size and digest are read from the zip as written; the download below is given fresh.size as
    // its expected length.
    release.size = QFileInfo(folder + '/' + release.file).size();
    release.sha256 = Checksum::sha256(folder + '/' + release.file).value();
    return release;
}

double seconds(const QElapsedTimer &timer)
{
    // Nanoseconds to seconds: 1,500,000,000 ns gives 1.5.
    return double(timer.nsecsElapsed()) / 1e9;
}

[[noreturn]] void fail(const QString &what)
{
    // Ends the whole run with status 1, so a case that fails partway prints no row.
    std::fprintf(stderr, "delta_run: %s\n", qPrintable(what));
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: delta_run SITE BASE ROUNDS\n");
        return 2;
    }
    const QString site = arguments[0];
    const QString base = arguments[1];
    // A ROUNDS that is not a number reads as 0: no round runs, every list stays empty and no patch
    // is made, so patch_bytes is 0.
    const int rounds = arguments[2].toInt();
    // One policy, built from the test PKI's anchors, serves both the installer and
    // DeltaUpdate::update.
    const TrustPolicy policy = TrustPolicy::kestu({TestPki::shared().anchors()});
    const Downloader downloader;

    QMap<QString, QByteArray> original;
    // Seeds 100 to 119 make version 1.0's twenty files.
    for (int i = 0; i < fileCount; ++i)
        original.insert(fileName(i), noise(fileSize, 100 + i));

    struct Case {
        const char *name;
        QMap<QString, QByteArray> files;
    };
    QList<Case> cases;
    {
        QMap<QString, QByteArray> one = original;
        // A reference into the copy `one`, so only that case's first file changes; each run
        // replaces 10,485 bytes at run × 1,048,576 + 4096, about 104,850 bytes in all.
        QByteArray &changed = one[fileName(0)];
        // 1 %: ten runs of 10 KB, spread over the file.
        for (int run = 0; run < 10; ++run)
            changed.replace(run * (fileSize / 10) + 4096, fileSize / 1000, noise(fileSize / 1000, 500 + run));
        QMap<QString, QByteArray> half = original, all = original;
        for (int i = 0; i < fileCount; ++i) {
            // The first ten files are rewritten for half; all rewrites all twenty with the same
            // seeds, so half matches all in its first ten files.
            if (i < fileCount / 2)
                half[fileName(i)] = noise(fileSize, 1000 + i);
            all[fileName(i)] = noise(fileSize, 1000 + i);
        }
        cases = {{"one", one}, {"half", half}, {"all", all}};
    }

    CatalogApp stor;
    stor.id = "stor";
    stor.name = "Stor";
    stor.bundleID = "dk.quorelmedia.stor";
    QTemporaryDir scratch;
    const QString apps = scratch.filePath("Applications");
    const QString installed = apps + "/Stor.app";
    const Installer installer(policy);

    for (const Case &c : std::as_const(cases)) {
        // URLs are built by plain concatenation as BASE + name + '/' + file, so BASE must end with
        // a slash.
        const QString folder = site + '/' + c.name;
        std::fprintf(stderr, "delta_run: making the releases of \"%s\"\n", c.name);
        const Release old = releaseInto(folder, "1.0", original);
        const Release fresh = releaseInto(folder, "2.0", c.files);

        QJsonArray publishSeconds, fullSeconds, patchSeconds;
        std::optional<ReleaseDelta> delta;
        for (int round = 0; round < rounds; ++round) {
            // Deleting the patch file before each round means each timed make starts without it on
            // disk.
            QFile::remove(folder + "/downloads/" + PublishedDeltas::fileName("stor", "1.0", "2.0"));
            QElapsedTimer timer;
            timer.start();
            // The patch from old to fresh is made and proved under `folder`; its time is recorded
            // before failure is checked.
            const auto made = PublishedDeltas::make(folder, "stor", "Stor", stor.bundleID, fresh, {old}, {});
            publishSeconds.append(seconds(timer));
            if (!made)
                fail("making the patch: " + messageOf(made.error()));
            // An empty list means no patch was published; delta keeps the last round's result, and
            // a null delta skips the patch rounds below.
            delta = made->isEmpty() ? std::nullopt : std::optional(made->first());
        }

        const auto reinstallOld = [&] {
            // Installs 1.0 from the site folder's zip directly, without a download, and is called
            // before each timer starts, so it is never timed.
            FileTree::remove(installed);
            QDir().mkpath(apps);
            if (!installer.install(folder + '/' + old.file, stor, old, std::nullopt, apps).ok())
                fail("installing the old release");
        };
        // Named as the launcher names them: the installer tells archives by their suffix.
    const QString download = scratch.filePath("download.zip");
    const QString patch = scratch.filePath("download.delta");
        for (int round = 0; round < rounds; ++round) {
            reinstallOld();
            QElapsedTimer timer;
            timer.start();
            const QUrl url(base + c.name + '/' + fresh.file);
            if (auto got = downloader.download(url, download, fresh.size, [](double) {}); !got)
                fail("downloading the release: " + messageOf(got.error()));
            // The existing install at `installed` is passed for replacement, where reinstallOld
            // passes none.
            if (auto done = installer.install(download, stor, fresh, installed, apps); !done)
                fail("installing the release: " + messageOf(done.error()));
            fullSeconds.append(seconds(timer));
            // Removed so the next round downloads the whole release again.
            QFile::remove(download);

            if (!delta)
                continue;
            reinstallOld();
            // Restarted after reinstallOld, so the patch time covers only the download and the
            // update.
            timer.restart();
            if (auto got = downloader.download(QUrl(base + c.name + '/' + delta->file), patch, delta->size,
                                               [](double) {});
                !got)
                fail("downloading the patch: " + messageOf(got.error()));
            // Applies the downloaded patch to the installed 1.0, with fresh as the release it must
            // become.
            if (auto done = DeltaUpdate::update(patch, *delta, stor, fresh, installed, policy); !done)
                fail("updating by the patch: " + messageOf(done.error()));
            patchSeconds.append(seconds(timer));
            QFile::remove(patch);
        }
        // patch_bytes is 0 when no patch was published, and patch_seconds then stays empty; the
        // other lists hold one entry per round.
        const QJsonObject row{{"case", c.name},
                              {"full_bytes", fresh.size},
                              {"patch_bytes", delta ? delta->size : 0},
                              {"full_seconds", fullSeconds},
                              {"patch_seconds", patchSeconds},
                              {"publish_seconds", publishSeconds}};
        std::printf("%s\n", QJsonDocument(row).toJson(QJsonDocument::Compact).constData());
        // Flushed so a reader of the pipe gets each row as its case ends.
        std::fflush(stdout);
        FileTree::remove(installed);
    }
    return 0;
}
