// Bytes moved to finish a 200 MB release whose first attempt was cut at 50 % and at
// 90 %: a continued download fetches only the rest (`finish_MB`), where starting over
// fetches the whole file again (`restart_MB`); `total_MB` is both attempts together.
#include "download/Downloader.h"
#include "download/PartialRelease.h"
#include "support/RangeFile.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace kestu;
using namespace kestu::test;

namespace {

// 200,000,000 bytes is a multiple of four, so fillRange's 50,000,000 words fill the whole body.
constexpr qint64 releaseSize = 200LL * 1000 * 1000;

void continuedDownload(benchmark::State &state)
{
    // Argument 0 means no cut: one uninterrupted download, so finish equals total.
    const qint64 cutPercent = state.range(0);
    static RangeFile file;
    static TestServer server;
    static QString digest;
    // The statics are set up on the first call only and shared by all three arguments.
    if (file.body.isEmpty()) {
        TestServer::bypassProxies();
        file.body = QByteArray(releaseSize, Qt::Uninitialized);
        QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(file.body.data()), releaseSize / 4);
        // The partial is opened by this digest of the whole body.
        digest = QString::fromLatin1(QCryptographicHash::hash(file.body, QCryptographicHash::Sha256).toHex());
        file.attach(server, "/release.dmg");
        server.start();
    }
    QTemporaryDir folder;
    const Downloader downloader;
    qint64 total = 0, finish = 0;
    for (auto _ : state) {
        auto opened = PartialRelease::open(folder.path(), digest);
        if (!opened.ok() || !opened->has_value()) {
            state.SkipWithError("partial file not opened");
            return;
        }
        PartialRelease &partial = **opened;
        // Reset each iteration so the counts cover only this iteration's attempts.
        file.bytesSent = 0;
        if (cutPercent > 0) {
            // At 90 the server cuts after 180,000,000 bytes; that first resume's result is
            // ignored, the cut being expected.
            file.cuts = {releaseSize * cutPercent / 100};
            (void)downloader.resume(server.url("/release.dmg"), partial, releaseSize, {}, nullptr, 0);
        }
        const qint64 beforeFinish = file.bytesSent;
        // This resume must bring the partial to releaseSize, or the run is skipped.
        const auto done = downloader.resume(server.url("/release.dmg"), partial, releaseSize, {}, nullptr, 0);
        if (!done.ok() || partial.size() != releaseSize) {
            state.SkipWithError("download did not finish");
            return;
        }
        total = file.bytesSent;
        // At 50, finish is about 100 MB against a total of about 200 MB.
        finish = total - beforeFinish;
        // Removed so the next iteration starts with no bytes on disk.
        partial.remove();
    }
    // The counters report the last iteration's figures; restart_MB is the whole release, what
    // starting over would fetch.
    state.counters["finish_MB"] = double(finish) / 1e6;
    state.counters["restart_MB"] = double(releaseSize) / 1e6;
    state.counters["total_MB"] = double(total) / 1e6;
}

} // namespace

BENCHMARK(continuedDownload)->Arg(0)->Arg(50)->Arg(90)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
