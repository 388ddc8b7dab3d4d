#include "ProgressRelay.h"

#include <QTimer>

namespace kestu {

std::shared_ptr<ProgressRelay> ProgressRelay::make(QObject *context, std::function<void(double)> deliver)
{
    std::shared_ptr<ProgressRelay> relay(new ProgressRelay());
    // A child of the context, so that it goes with it.
    auto *timer = new QTimer(context);
    timer->setInterval(interval);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, relay, deliver = std::move(deliver)]() mutable {
        if (!look(relay, deliver)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    return relay;
}

void ProgressRelay::report(double fraction)
{
    m_latest.store(fraction);
    m_fresh.store(true);
}

bool ProgressRelay::look(std::shared_ptr<ProgressRelay> &relay, const std::function<void(double)> &deliver)
{
    if (!relay)
        return false;
    // Read before the value: when the last reporter has let go, everything it reported
    // happened before, and is delivered now.
    const bool alone = relay.use_count() == 1;
    std::atomic_thread_fence(std::memory_order_acquire);
    if (relay->m_fresh.exchange(false))
        deliver(relay->m_latest.load());
    if (alone)
        relay.reset();
    return relay != nullptr;
}

} // namespace kestu
