#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kestu {

// A release handed to a growing share of installations over some days: at a moment
// within the period, the share that has passed of it is offered to automatic checks.
struct Rollout {
    QString start; // ISO 8601, the release's first publication
    qint64 days = 0;

    // Periods a publisher may ask for; anything else reads as not phased.
    static constexpr qint64 longestDays = 365;

    // Who looks: an automatic check waits for its share; a user who asks sees it at once.
    enum class Asker { automatic, user };

    // The share of the period that has passed at `now`, from 0 to 1; nothing when the
    // rollout cannot be honoured (start unreadable or in the future, days out of range),
    // which means the release is not phased.
    std::optional<double> passed(const QDateTime &now) const;

    QJsonObject toJson() const;

    bool operator==(const Rollout &) const = default;
};

// Whether a release with this rollout (none: not phased) is offered to `who` at `now`,
// for an installation that drew `drawn` (0 ≤ drawn < 1) once.
bool offered(const std::optional<Rollout> &rollout, double drawn, const QDateTime &now, Rollout::Asker who);

size_t qHash(const Rollout &rollout, size_t seed = 0);

} // namespace kestu
