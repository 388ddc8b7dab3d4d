#pragma once

#include "platform/ThreadPost.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace kestu {

// Carries progress from a worker thread to the main thread, at most once per
// `interval`. The worker only stores the newest fraction and posts when nothing is
// waiting, so a fast transfer never floods the event queue. The first value reported
// is delivered as it was, and the last value reported is always delivered.
class ProgressRelay : public std::enable_shared_from_this<ProgressRelay> {
public:
    static constexpr std::chrono::milliseconds interval{50};

    // `deliver` runs in `context`'s thread, which must be the calling thread; nothing
    // is delivered once `context` is gone.
    static std::shared_ptr<ProgressRelay> make(QObject *context, std::function<void(double)> deliver);

    // From any thread.
    void report(double fraction);

private:
    ProgressRelay(QObject *context, std::function<void(double)> deliver);
    void deliverSoon(double reported);
    void deliverLater(qint64 milliseconds);
    void deliverNow();

    QPointer<QObject> m_context;
    ThreadPost m_post;
    std::function<void(double)> m_deliver;
    std::atomic<double> m_latest{0};
    std::atomic<bool> m_pending{false};
    QElapsedTimer m_sinceLast;
};

} // namespace kestu
