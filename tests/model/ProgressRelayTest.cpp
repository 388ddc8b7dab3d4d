/*
 * Tests ProgressRelay, which passes fractions reported on a worker thread to a callback tied to a
 * QObject context. The tests show three things. Deliveries are limited to about twenty a second,
 * stay in order and end on the last value. Nothing arrives once the context is gone. The first and
 * the last values still arrive after every holder of the relay has let it go.
 */
#include "model/ProgressRelay.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <thread>

using namespace kestu;
using namespace kestu::test;
using namespace std::chrono_literals;

namespace {

TEST(ProgressRelay, DeliversAtMostTwentyASecondAndAlwaysTheLastValue)
{
    QObject context;
    QList<double> delivered;
    auto relay = ProgressRelay::make(&context, [&](double fraction) { delivered.append(fraction); });
    QElapsedTimer clock;
    clock.start();
    std::thread worker([relay] {
        // 2000 reports with at least 100 µs sleep each run for at least 0.2 s.
        for (int i = 1; i <= 2000; ++i) {
            relay->report(i / 2000.0);
            std::this_thread::sleep_for(100us);
        }
    });
    ASSERT_TRUE(eventually([&] { return !delivered.isEmpty() && delivered.last() == 1.0; }));
    worker.join();
    const double seconds = clock.elapsed() / 1000.0;
    // For example, 0.5 s allows at most 12 deliveries. The +2 leaves room beyond the per-second
    // rate.
    EXPECT_LE(delivered.size(), 20 * seconds + 2) << delivered.size() << " deliveries in " << seconds << " s";
    EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end()));
}

TEST(ProgressRelay, NothingArrivesForAContextThatIsGone)
{
    int delivered = 0;
    {
        QObject context;
        auto relay = ProgressRelay::make(&context, [&](double) { ++delivered; });
        // The context is destroyed before the event loop runs, so the queued value must be
        // dropped.
        relay->report(0.5);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

// A transfer that ends before the main thread looks still shows that it ran: the first
// value as it was reported, then the last.
TEST(ProgressRelay, TheFirstAndTheLastValueArriveAfterEveryReporterLetGo)
{
    QObject context;
    QList<double> delivered;
    auto relay = ProgressRelay::make(&context, [&](double fraction) { delivered.append(fraction); });
    // The relay is moved into the thread, so the only reference is released there before join().
    std::thread worker([relay = std::move(relay)]() mutable {
        relay->report(0.25);
        relay->report(1.0);
        relay.reset();
    });
    worker.join();
    ASSERT_TRUE(eventually([&] { return !delivered.isEmpty() && delivered.last() == 1.0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, (QList<double>{0.25, 1.0}));
}

} // namespace
