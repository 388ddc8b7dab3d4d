#include "ProgressRelay.h"

#include <QTimer>

namespace kestu {

std::shared_ptr<ProgressRelay> ProgressRelay::make(QObject *context, std::function<void(double)> deliver)
{
    return std::shared_ptr<ProgressRelay>(new ProgressRelay(context, std::move(deliver)));
}

ProgressRelay::ProgressRelay(QObject *context, std::function<void(double)> deliver)
    : m_context(context), m_post(ThreadPost::here()), m_deliver(std::move(deliver))
{
}

void ProgressRelay::report(double fraction)
{
    m_latest.store(fraction);
    if (m_pending.exchange(true))
        return;
    m_post.post([self = shared_from_this(), fraction] { self->deliverSoon(fraction); });
}

void ProgressRelay::deliverSoon(double reported)
{
    if (!m_context)
        return;
    const auto spacing = interval.count();
    if (!m_sinceLast.isValid()) {
        // The first value goes out as it was reported, even when the transfer has moved
        // on or ended by now: a download faster than the main thread still shows that it
        // ran. A newer value follows after the interval.
        m_pending.store(false);
        m_sinceLast.start();
        m_deliver(reported);
        if (m_latest.load() != reported && !m_pending.exchange(true))
            deliverLater(spacing);
        return;
    }
    if (m_sinceLast.elapsed() < spacing) {
        deliverLater(spacing - m_sinceLast.elapsed());
        return;
    }
    deliverNow();
}

void ProgressRelay::deliverLater(qint64 milliseconds)
{
    QTimer::singleShot(milliseconds, m_context, [self = shared_from_this()] { self->deliverNow(); });
}

void ProgressRelay::deliverNow()
{
    // Cleared before reading, so that a report racing with this one posts again.
    m_pending.store(false);
    m_sinceLast.start();
    m_deliver(m_latest.load());
}

} // namespace kestu
