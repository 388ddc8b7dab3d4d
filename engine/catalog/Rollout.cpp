/*
 * Works out how much of a phased rollout has passed and, from that share and an installation's
 * one-time draw, whether an automatic check is offered the release; a user, a missing rollout or
 * an unusable one is always offered it.
 */
#include "Rollout.h"

#include <QHash>

namespace kestu {

std::optional<double> Rollout::passed(const QDateTime &now) const
{
    if (days < 1 || days > longestDays)
        return std::nullopt;
    const QDateTime begun = QDateTime::fromString(start, Qt::ISODate);
    if (!begun.isValid() || begun > now)
        return std::nullopt;
    // Milliseconds in the period: 7 days give 604,800,000, so 3.5 days after the start the share
    // is 0.5.
    const double period = double(days) * 24 * 3600 * 1000;
    return std::min(1.0, double(begun.msecsTo(now)) / period);
}

QJsonObject Rollout::toJson() const
{
    return QJsonObject{{QStringLiteral("start"), start}, {QStringLiteral("days"), days}};
}

bool offered(const std::optional<Rollout> &rollout, double drawn, const QDateTime &now, Rollout::Asker who)
{
    if (!rollout || who == Rollout::Asker::user)
        return true;
    const std::optional<double> share = rollout->passed(now);
    // A rollout that cannot be honoured is no rollout: better offered than withheld.
    if (!share)
        return true;
    // With a share of 0.3, an installation that drew 0.25 is offered the release and one that drew
    // exactly 0.3 still waits.
    return *share >= 1.0 || *share > drawn;
}

size_t qHash(const Rollout &rollout, size_t seed)
{
    return qHashMulti(seed, rollout.start, rollout.days);
}

} // namespace kestu
