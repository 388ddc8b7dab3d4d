#pragma once

#include <QString>
#include <QStringList>

namespace kestu {

// What a bundle's code signature must show: the maker's team, whether a Developer ID
// chain and notarisation are required as well, and the trust anchors the chains must
// end at. Where the anchors come from is the caller's choice; none trusts nothing.
struct TrustPolicy {
    TrustPolicy(QString teamID, bool requireNotarization, QStringList anchors = {})
        : teamID(std::move(teamID)), requireNotarization(requireNotarization), anchors(std::move(anchors)) {}

    // The one policy the program uses everywhere, with the anchors the caller trusts.
    static TrustPolicy kestu(QStringList anchors = {})
    {
        return TrustPolicy(QStringLiteral("Q7XK2M9D4R"), true, std::move(anchors));
    }

    // The code-signing requirement text; the team is inserted as it is, unescaped.
    QString requirement() const;

    bool operator==(const TrustPolicy &) const = default;

    QString teamID;
    bool requireNotarization;
    // PEM files whose certificates are the anchors; files that do not exist add none.
    QStringList anchors;
};

size_t qHash(const TrustPolicy &policy, size_t seed = 0);

} // namespace kestu
