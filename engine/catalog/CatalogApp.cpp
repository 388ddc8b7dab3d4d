#include "CatalogApp.h"

#include "FieldHash.h"
#include "JsonReader.h"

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

std::optional<Release> CatalogApp::newest(bool includingPrereleases) const
{
    return greatest(releases, [&](const Release &r) { return includingPrereleases || !r.isPrerelease(); });
}

std::optional<Release> CatalogApp::latest(bool includingPrereleases, const AppVersion &system) const
{
    return greatest(releases,
                    [&](const Release &r) { return (includingPrereleases || !r.isPrerelease()) && r.runs(system); });
}

CatalogApp CatalogApp::read(JsonReader &reader, const QJsonObject &object, const QString &path)
{
    CatalogApp app;
    app.id = reader.string(object, path, QStringLiteral("id"));
    app.name = reader.string(object, path, QStringLiteral("name"));
    app.bundleID = reader.string(object, path, QStringLiteral("bundleID"));
    const QString taglinePath = JsonReader::member(path, QStringLiteral("tagline"));
    app.tagline = LocalizedText::read(reader, reader.value(object, path, QStringLiteral("tagline")), taglinePath);
    if (auto summary = reader.optionalValue(object, path, QStringLiteral("summary")))
        app.summary = LocalizedText::read(reader, *summary, JsonReader::member(path, QStringLiteral("summary")));
    app.icon = reader.optionalString(object, path, QStringLiteral("icon"));
    app.website = reader.optionalString(object, path, QStringLiteral("website"));
    app.onHold = reader.optionalBool(object, path, QStringLiteral("onHold"));
    const QJsonArray releases = reader.array(object, path, QStringLiteral("releases"));
    const QString releasesPath = JsonReader::member(path, QStringLiteral("releases"));
    app.releases.reserve(releases.size());
    for (qsizetype i = 0; i < releases.size() && !reader.failed(); ++i) {
        const QString at = JsonReader::element(releasesPath, i);
        app.releases.append(Release::read(reader, reader.objectElement(releases.at(i), at), at));
    }
    return app;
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
