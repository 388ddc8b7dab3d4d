#pragma once

#include "AppStatus.h"
#include "AppVersion.h"
#include "CatalogApp.h"
#include "install/InstalledApp.h"

#include <optional>

namespace kestu {

// A catalog app joined with its installed copy: the release to offer and the status.
struct AppEntry {
    CatalogApp app;
    std::optional<InstalledApp> installed;
    // The newest release that runs here, else the newest at all.
    std::optional<Release> release;
    AppStatus status = AppStatus::comingSoon();

    AppEntry(CatalogApp app, std::optional<InstalledApp> installed, bool includingPrereleases,
             const AppVersion &system);

    const QString &id() const { return app.id; }

    bool operator==(const AppEntry &) const = default;
};

size_t qHash(const AppEntry &entry, size_t seed = 0);

} // namespace kestu
