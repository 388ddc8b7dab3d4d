#pragma once

#include "AppStatus.h"
#include "platform/AppVersion.h"
#include "catalog/CatalogApp.h"
#include "bundle/InstalledApp.h"

#include <QMap>
#include <QString>

#include <optional>

namespace kestu {

// A catalog app joined with its installed copy: the release to offer and the status.
struct AppEntry {
    CatalogApp app;
    std::optional<InstalledApp> installed;
    // The newest release that runs here, else the newest at all.
    std::optional<Release> release;
    AppStatus status = AppStatus::comingSoon();

    // Releases the filter leaves out (one not yet handed to this installation) are
    // as good as absent for the choice; the app keeps them all.
    AppEntry(CatalogApp app, std::optional<InstalledApp> installed, bool includingPrereleases,
             const AppVersion &system, const ReleaseFilter &counts = {});

    // The entry of a catalog app with its copy among the installed apps (keyed by
    // bundle identifier), if one is there.
    static AppEntry joined(const CatalogApp &app, const QMap<QString, InstalledApp> &installed,
                           bool includingPrereleases, const AppVersion &system, const ReleaseFilter &counts = {});

    const QString &id() const { return app.id; }

    bool operator==(const AppEntry &) const = default;
};

size_t qHash(const AppEntry &entry, size_t seed = 0);

} // namespace kestu
