// SHA-256 of a large file through Checksum::sha256 (1 MiB reads, OpenSSL EVP).
// KESTU_BENCH_FILE names the file to hash (bench/checksum-vs-openssl.sh pairs it with
// `openssl dgst -sha256`); otherwise a 256 MiB file of random bytes is made once.
#include "bundle/Checksum.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

using namespace kestu;

namespace {

struct BenchFile {
    std::unique_ptr<QTemporaryDir> folder;
    QString path;
};

const BenchFile &benchFile()
{
    static const BenchFile file = [] {
        BenchFile made;
        made.path = qEnvironmentVariable("KESTU_BENCH_FILE");
        if (!made.path.isEmpty())
            return made;
        made.folder = std::make_unique<QTemporaryDir>();
        made.path = made.folder->filePath("release.bin");
        QFile out(made.path);
        if (!out.open(QIODevice::WriteOnly))
            return made;
        QByteArray piece(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(7);
        for (int i = 0; i < 256; ++i) {
            generator.fillRange(reinterpret_cast<quint32 *>(piece.data()), piece.size() / 4);
            out.write(piece);
        }
        return made;
    }();
    return file;
}

void BM_Sha256File(benchmark::State &state)
{
    const BenchFile &file = benchFile();
    const qint64 size = QFileInfo(file.path).size();
    QString digest;
    for (auto _ : state) {
        auto result = Checksum::sha256(file.path);
        if (!result.ok()) {
            state.SkipWithError(result.error().message().toStdString().c_str());
            return;
        }
        digest = *result;
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    state.SetLabel(digest.toStdString());
}
BENCHMARK(BM_Sha256File)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
