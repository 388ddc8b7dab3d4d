#include "platform/PoolWork.h"

#include <gtest/gtest.h>

#include <QString>
#include <QThreadPool>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace kestu;

namespace {

// More jobs than threads, so most wait in the pool's queue and are taken by a thread
// that has just finished another: the hand-over that Qt's own lock hides.
TEST(PoolWork, EveryJobGetsItsCapturesAndReturnsItsResult)
{
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    std::vector<QFuture<QString>> futures;
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("job-%1").arg(i);
        std::vector<int> numbers(100, i);
        futures.push_back(runInPool(pool, [name, numbers] {
            long sum = 0;
            for (int n : numbers)
                sum += n;
            return name + ":" + QString::number(sum);
        }));
    }
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(futures[i].result(), QStringLiteral("job-%1:%2").arg(i).arg(100L * i));
}

TEST(PoolWork, VoidWorkRunsAndTheJobIsReleased)
{
    QThreadPool pool;
    auto witness = std::make_shared<int>(0);
    QFuture<void> done = runInPool(pool, [witness] { *witness = 7; });
    done.waitForFinished();
    pool.waitForDone();
    EXPECT_TRUE(done.isFinished());
    EXPECT_EQ(*witness, 7);
    // The work and what it captured went with the job.
    EXPECT_EQ(witness.use_count(), 1);
}

TEST(PoolWork, WhatTheWorkThrowsReachesTheFuture)
{
    QThreadPool pool;
    QFuture<int> failing = runInPool(pool, []() -> int { throw std::runtime_error("no"); });
    EXPECT_THROW(failing.waitForFinished(), std::runtime_error);
    QFuture<int> next = runInPool(pool, [] { return 3; });
    EXPECT_EQ(next.result(), 3);
}

} // namespace
