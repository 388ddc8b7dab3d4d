#include "CatalogApp.h"

#include "FieldHash.h"

#include <QJsonArray>

namespace kestu {

namespace {

template <typename Keep>
std::optional<Release> greatest(const QList<Release> &releases, Keep keep)
{
    const Release *best = nullptr;
    AppVersion bestVersion;
    for (const Release &release : releases) {
        if (!keep(release))
            continue;
        AppVersion version(release.version);
        if (!best || bestVersion < version) {
            best = &release;
            bestVersion = std::move(version);
        }
    }
    return best ? std::optional<Release>(*best) : std::nullopt;
}

} // namespace

std::optional<Release> CatalogApp::newest(bool includingPrereleases, const ReleaseFilter &counts) const
{
    return greatest(releases, [&](const Release &r) {
        return (includingPrereleases || !r.isPrerelease()) && (!counts || counts(r));
    });
}

std::optional<Release> CatalogApp::latest(bool includingPrereleases, const AppVersion &system,
                                          const ReleaseFilter &counts) const
{
    return greatest(releases, [&](const Release &r) {
        return (includingPrereleases || !r.isPrerelease()) && r.runs(system) && (!counts || counts(r));
    });
}

QJsonObject CatalogApp::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("bundleID"), bundleID);
    o.insert(QStringLiteral("tagline"), tagline.toJson());
    if (summary)
        o.insert(QStringLiteral("summary"), summary->toJson());
    if (icon)
        o.insert(QStringLiteral("icon"), *icon);
    if (website)
        o.insert(QStringLiteral("website"), *website);
    if (onHold)
        o.insert(QStringLiteral("onHold"), *onHold);
    QJsonArray list;
    for (const Release &release : releases)
        list.append(release.toJson());
    o.insert(QStringLiteral("releases"), list);
    return o;
}

size_t qHash(const CatalogApp &a, size_t seed)
{
    return hashFields(seed, a.id, a.name, a.bundleID, a.tagline, a.summary, a.icon, a.website, a.onHold, a.releases);
}

} // namespace kestu
