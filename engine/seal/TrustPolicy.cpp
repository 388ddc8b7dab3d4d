/*
 * Builds the requirement text for a policy, and hashes a policy by the same three fields its
 * equality compares.
 */
#include "TrustPolicy.h"

#include <QHash>

namespace kestu {

QString TrustPolicy::requirement() const
{
    const QString team = QLatin1Char('"') + teamID + QLatin1Char('"');
    if (!requireNotarization)
        return QStringLiteral("anchor apple generic and certificate leaf[subject.OU] = ") + team;
    // With notarisation required, two certificate-field checks and the notarized clause join the
    // team check, all in the grammar Requirement::compile accepts.
    return QStringLiteral("anchor apple generic"
                          " and certificate 1[field.1.2.840.113635.100.6.2.6] exists"
                          " and certificate leaf[field.1.2.840.113635.100.6.1.13] exists"
                          " and certificate leaf[subject.OU] = ")
        + team + QStringLiteral(" and notarized");
}

size_t qHash(const TrustPolicy &policy, size_t seed)
{
    // Hashing every field that equality uses keeps equal policies hashing alike.
    return qHashMulti(seed, policy.teamID, policy.requireNotarization, policy.anchors);
}

} // namespace kestu
