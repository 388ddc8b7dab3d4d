// One whole install of a 200 MB app bundle from a release file: checksum, unpacking,
// two seal checks, the staged copy and the swap. The bundle is made, sealed and packed
// once (as .zip and as a disk image) with a test PKI made at run time.
#include "bundle/Checksum.h"
#include "install/Installer.h"
#include "platform/FileTree.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace kestu;
using namespace kestu::test;

namespace {

constexpr int fileCount = 20;
constexpr qsizetype fileSize = 10 * 1024 * 1024;

struct Fixture {
    QTemporaryDir folder;
    QString zip, image;
    CatalogApp app;
    Release zipRelease, imageRelease;
};

const Fixture &fixture()
{
    static const Fixture *made = [] {
        auto *f = new Fixture;
        BundleShape shape;
        shape.name = "Stor";
        shape.identifier = "dk.quorelmedia.stor";
        QRandomGenerator generator(11);
        for (int i = 0; i < fileCount; ++i) {
            QByteArray data(fileSize, Qt::Uninitialized);
            generator.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
            shape.files.insert(QString("Contents/Resources/data-%1.bin").arg(i), data);
        }
        const QString content = f->folder.filePath("content");
        TestBundle bundle(content, shape);
        bundle.release();
        // KESTU_BENCH_RELEASES keeps the release files for bench/compare's references.
        const QString releases = qEnvironmentVariable("KESTU_BENCH_RELEASES", f->folder.path());
        f->zip = releases + "/stor-1.0.zip";
        f->image = releases + "/stor-1.0.dmg";
        makeZip(content, f->zip);
        makeDiskImage(content, f->image);
        f->app.id = "stor";
        f->app.name = "Stor";
        f->app.bundleID = shape.identifier;
        for (auto [file, release] : {std::pair{f->zip, &f->zipRelease}, std::pair{f->image, &f->imageRelease}}) {
            release->version = "1.0";
            release->file = QFileInfo(file).fileName();
            release->size = QFileInfo(file).size();
            release->sha256 = Checksum::sha256(file).value();
        }
        return f;
    }();
    return *made;
}

void install(benchmark::State &state, bool image)
{
    const Fixture &f = fixture();
    const Installer installer(TrustPolicy::kestu({TestPki::shared().anchors()}));
    QTemporaryDir target;
    for (auto _ : state) {
        const auto result = installer.install(image ? f.image : f.zip, f.app, image ? f.imageRelease : f.zipRelease,
                                              std::nullopt, target.path());
        if (!result.ok()) {
            state.SkipWithError("the install failed");
            break;
        }
        state.PauseTiming();
        FileTree::remove(result->url);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * fileCount * fileSize);
}

void BM_InstallFromZip(benchmark::State &state) { install(state, false); }
void BM_InstallFromDiskImage(benchmark::State &state) { install(state, true); }
// One install per repetition, so that --benchmark_repetitions=N gives N single figures
// (bench/compare takes the best, as it does for the reference).
BENCHMARK(BM_InstallFromZip)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_InstallFromDiskImage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
