// A race on purpose, the way the launcher's own work runs: two tasks on a Qt thread
// pool, a result handed back to the main thread through a queued call. The sanitizer
// run expects ThreadSanitizer to report it; if it stays quiet, the run's settings have
// blinded it to races in our own code and its green result means nothing.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QtConcurrent>

#include <cstdio>
#include <latch>

namespace {
long unguarded = 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    // Both tasks wait for each other before counting, so that they run on two threads:
    // on a busy machine one thread could otherwise take both, one after the other.
    std::latch started(2);
    auto count = [&started] {
        started.arrive_and_wait();
        for (int i = 0; i < 100000; ++i)
            ++unguarded;
    };
    auto first = QtConcurrent::run(&pool, count);
    auto second = QtConcurrent::run(&pool, count);
    (void)QtConcurrent::run(&pool, [&] {
        first.waitForFinished();
        second.waitForFinished();
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    const int status = app.exec();
    std::printf("%ld\n", unguarded);
    return status;
}
