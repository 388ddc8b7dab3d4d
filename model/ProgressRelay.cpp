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
    m_post.post([self = shared_from_this()] { self->deliverSoon(); });
}

void ProgressRelay::deliverSoon()
{
    if (!m_context)
        return;
    const auto spacing = interval.count();
    if (m_sinceLast.isValid() && m_sinceLast.elapsed() < spacing) {
        QTimer::singleShot(spacing - m_sinceLast.elapsed(), m_context,
                           [self = shared_from_this()] { self->deliverNow(); });
        return;
    }
    deliverNow();
}

void ProgressRelay::deliverNow()
{
    // Cleared before reading, so that a report racing with this one posts again.
    m_pending.store(false);
    m_sinceLast.start();
    m_deliver(m_latest.load());
}

} // namespace kestu
