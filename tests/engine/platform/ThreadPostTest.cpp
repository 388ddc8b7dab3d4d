/*
 * Four worker threads post 400 calls through a ThreadPost made on the test's thread. The test
 * checks that every call runs on the application's thread and that each worker's calls arrive in
 * the order that worker posted them. Calls from different workers may interleave.
 */
#include "platform/ThreadPost.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <thread>
#include <vector>

using namespace kestu;
using namespace kestu::test;

namespace {

TEST(ThreadPost, CallsFromWorkersRunHereInTheOrderEachPostedThem)
{
    const ThreadPost post = ThreadPost::here();
    std::vector<std::pair<int, QString>> received;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&post, &received, w] {
            for (int i = 0; i < 100; ++i) {
                const QString text = QStringLiteral("%1-%2").arg(w).arg(i);
                post.post([&received, w, text] {
                    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                    received.emplace_back(w, text);
                });
            }
        });
    }
    for (auto &worker : workers)
        worker.join();
    // The joins only prove that everything was posted; the calls run later on this thread, so the
    // count is polled until all 400 have arrived.
    ASSERT_TRUE(eventually([&] { return received.size() == 400; }));
    // next[w] counts worker w's calls seen so far, so each entry must carry exactly that index:
    // "2-0" before "2-1", whatever the other workers sent in between.
    std::vector<int> next(4, 0);
    for (const auto &[w, text] : received) {
        EXPECT_EQ(text, QStringLiteral("%1-%2").arg(w).arg(next[w]));
        ++next[w];
    }
}

} // namespace
