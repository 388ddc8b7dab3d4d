#include "AppEntry.h"

#include "catalog/FieldHash.h"

namespace kestu {

AppEntry::AppEntry(CatalogApp catalogApp, std::optional<InstalledApp> installedApp, bool includingPrereleases,
                   const AppVersion &system, const ReleaseFilter &counts)
    : app(std::move(catalogApp))
    , installed(std::move(installedApp))
{
    // Phasing holds back updates of installed copies only: a new install gets the newest
    // release, and a release the installed copy has already reached (the user's own check
    // showed it) is never held back, so the offered release is never below the copy.
    ReleaseFilter effective;
    if (installed && counts) {
        effective = [counts, copy = *installed](const Release &release) {
            return counts(release) || !copy.isOlder(release);
        };
    }
    const std::optional<Release> runnable = app.latest(includingPrereleases, system, effective);
    release = runnable ? runnable : app.newest(includingPrereleases, effective);

    if (installed) {
        // An installed app never shows as needing a newer system.
        status = runnable && installed->isOlder(*runnable) ? AppStatus::updateAvailable() : AppStatus::upToDate();
    } else if (runnable) {
        status = AppStatus::available();
    } else if (release && release->minimumSystem) {
        status = AppStatus::needsNewerSystem(*release->minimumSystem);
    } else {
        status = AppStatus::comingSoon();
    }
}

AppEntry AppEntry::joined(const CatalogApp &app, const QMap<QString, InstalledApp> &installed,
                          bool includingPrereleases, const AppVersion &system, const ReleaseFilter &counts)
{
    const auto copy = installed.constFind(app.bundleID);
    return AppEntry(app, copy == installed.constEnd() ? std::nullopt : std::optional(*copy), includingPrereleases,
                    system, counts);
}

size_t qHash(const AppEntry &e, size_t seed)
{
    return hashFields(seed, e.app, e.installed, e.release, e.status);
}

} // namespace kestu
