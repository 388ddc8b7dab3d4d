// Downloads release files through the Downloader, all at once, as the model's
// operations do (one thread each), or one after another on one thread with
// --one-by-one, and prints the wall time and the peak memory growth over the process's
// size before the first transfer. bench/compare sets it beside `curl` on the same files.
// Usage: download_run [--one-by-one] URL DESTINATION [URL DESTINATION ...]
// Prints: "seconds=<s> growth_kib=<KiB>"; exit status 1 when a download fails.
#include "download/Downloader.h"
#include "platform/ErrorMessage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace kestu;

namespace {

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKib(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool oneByOne = !arguments.isEmpty() && arguments.first() == QLatin1String("--one-by-one");
    if (oneByOne)
        arguments.removeFirst();
    if (arguments.isEmpty() || arguments.size() % 2 != 0) {
        std::fprintf(stderr, "usage: download_run [--one-by-one] URL DESTINATION [URL DESTINATION ...]\n");
        return 2;
    }
    const Downloader downloader;
    const long before = statusKib("VmRSS");
    std::atomic<int> failures = 0;
    QElapsedTimer timer;
    timer.start();
    const auto fetch = [&](qsizetype i) {
        const auto done = downloader.download(QUrl(arguments[i]), arguments[i + 1], 0, [](double) {});
        if (!done.ok()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(arguments[i]), qPrintable(messageOf(done.error())));
            ++failures;
        }
    };
    std::vector<std::thread> transfers;
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        if (oneByOne)
            fetch(i);
        else
            transfers.emplace_back(fetch, i);
    }
    for (std::thread &transfer : transfers)
        transfer.join();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("seconds=%.4f growth_kib=%ld\n", seconds, statusKib("VmHWM") - before);
    return failures ? 1 : 0;
}
