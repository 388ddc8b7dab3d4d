#pragma once

#include "LocalizedText.h"
#include "Release.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kestu {

// Which releases count for a choice; an empty filter lets every release count.
using ReleaseFilter = std::function<bool(const Release &)>;

// One app of the catalog with all of its releases.
struct CatalogApp {
    QString id;
    QString name;
    QString bundleID;
    LocalizedText tagline;
    std::optional<LocalizedText> summary;
    std::optional<QString> icon;
    std::optional<QString> website;
    std::optional<bool> onHold;
    QList<Release> releases;

    bool isOnHold() const { return onHold.value_or(false); }

    // The release with the greatest version (the first in catalog order among equal
    // ones), leaving out pre-releases unless they are wanted.
    std::optional<Release> newest(bool includingPrereleases, const ReleaseFilter &counts = {}) const;
    // The same, among the releases that run on the given system.
    std::optional<Release> latest(bool includingPrereleases, const AppVersion &system,
                                  const ReleaseFilter &counts = {}) const;

    QJsonObject toJson() const;

    bool operator==(const CatalogApp &) const = default;
};

size_t qHash(const CatalogApp &app, size_t seed = 0);

} // namespace kestu
