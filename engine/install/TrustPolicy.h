#pragma once

#include <QString>

namespace kestu {

// What a bundle's code signature must show: the maker's team, and whether a
// Developer ID chain and notarisation are required as well.
struct TrustPolicy {
    TrustPolicy(QString teamID, bool requireNotarization)
        : teamID(std::move(teamID)), requireNotarization(requireNotarization) {}

    // The one policy the program uses everywhere.
    static TrustPolicy kestu() { return TrustPolicy(QStringLiteral("Q7XK2M9D4R"), true); }

    // The code-signing requirement text; the team is inserted as it is, unescaped.
    QString requirement() const;

    bool operator==(const TrustPolicy &) const = default;

    QString teamID;
    bool requireNotarization;
};

size_t qHash(const TrustPolicy &policy, size_t seed = 0);

} // namespace kestu
