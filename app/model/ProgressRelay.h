#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace kestu {

// Carries progress from worker threads to the main thread, at most once per `interval`.
// Workers only store the newest fraction; the context's thread looks every `interval`
// and delivers it when it changed. Nothing is posted across threads, so a fast transfer
// never floods the event queue and no value crosses through Qt's event queue. The last
// value reported is always delivered; once the relay is held by nobody else, the
// looking stops.
class ProgressRelay {
public:
    static constexpr std::chrono::milliseconds interval{50};

    // `deliver` runs in `context`'s thread, which must be the calling thread; nothing
    // is delivered once `context` is gone.
    static std::shared_ptr<ProgressRelay> make(QObject *context, std::function<void(double)> deliver);

    // From any thread.
    void report(double fraction);

private:
    ProgressRelay() = default;
    // Delivers what is new; false once nobody can report any more.
    static bool look(std::shared_ptr<ProgressRelay> &relay, const std::function<void(double)> &deliver);

    std::atomic<double> m_latest{0};
    std::atomic<bool> m_fresh{false};
};

} // namespace kestu
