#include "PublicationCheck.h"

#include "GzipText.h"
#include "PublicationRecord.h"

#include <QFileInfo>

namespace kestu::PublicationCheck {

namespace {

QList<CatalogApp> appsOf(const Catalog &catalog)
{
    QList<CatalogApp> apps;
    if (catalog.vezuzudi)
        apps.append(*catalog.vezuzudi);
    apps.append(catalog.apps);
    return apps;
}

const CatalogApp *appIn(const QList<CatalogApp> &apps, const QString &id)
{
    for (const CatalogApp &app : apps) {
        if (app.id == id)
            return &app;
    }
    return nullptr;
}

const Release *releaseIn(const QList<Release> &releases, const QString &file)
{
    for (const Release &release : releases) {
        if (release.file == file)
            return &release;
    }
    return nullptr;
}

const ReleaseDelta *deltaIn(const QList<ReleaseDelta> &deltas, const QString &file)
{
    for (const ReleaseDelta &delta : deltas) {
        if (delta.file == file)
            return &delta;
    }
    return nullptr;
}

QString nameOf(const QString &file)
{
    return QFileInfo(file).fileName();
}

// The releases of one app, added, changed or dropped, with their patches.
void compareReleases(const QString &name, const QList<Release> &before, const QList<Release> &after, QStringList &lines)
{
    const auto patchLine = [&](const Release &to, const ReleaseDelta &delta, const QString &what) {
        lines << QStringLiteral("%1 %2 → %3 · rettelse %4 · %5").arg(name, delta.from, to.version, what, nameOf(delta.file));
    };
    for (const Release &release : after) {
        const Release *old = releaseIn(before, release.file);
        if (!old) {
            lines << QStringLiteral("%1 %2 · tilføjes · %3").arg(name, release.version, nameOf(release.file));
        } else {
            Release plain = release, oldPlain = *old;
            plain.deltas.clear();
            oldPlain.deltas.clear();
            if (plain != oldPlain)
                lines << QStringLiteral("%1 %2 · ændres · %3").arg(name, release.version, nameOf(release.file));
        }
        const QList<ReleaseDelta> oldDeltas = old ? old->deltas : QList<ReleaseDelta>();
        for (const ReleaseDelta &delta : release.deltas) {
            const ReleaseDelta *was = deltaIn(oldDeltas, delta.file);
            if (!was)
                patchLine(release, delta, QStringLiteral("tilføjes"));
            else if (*was != delta)
                patchLine(release, delta, QStringLiteral("ændres"));
        }
        for (const ReleaseDelta &delta : oldDeltas) {
            if (!deltaIn(release.deltas, delta.file))
                patchLine(release, delta, QStringLiteral("fjernes"));
        }
    }
    for (const Release &release : before) {
        if (!releaseIn(after, release.file)) {
            lines << QStringLiteral("%1 %2 · fjernes · %3").arg(name, release.version, nameOf(release.file));
            for (const ReleaseDelta &delta : release.deltas)
                patchLine(release, delta, QStringLiteral("fjernes"));
        }
    }
}

} // namespace

QStringList differences(const std::optional<Catalog> &before, const Catalog &after)
{
    QStringList lines;
    const QList<CatalogApp> oldApps = before ? appsOf(*before) : QList<CatalogApp>();
    const QList<CatalogApp> newApps = appsOf(after);
    for (const CatalogApp &app : newApps) {
        const CatalogApp *old = appIn(oldApps, app.id);
        if (!old) {
            lines << app.name + QStringLiteral(" · tilføjes");
        } else {
            CatalogApp plain = app, oldPlain = *old;
            plain.releases.clear();
            oldPlain.releases.clear();
            if (plain != oldPlain)
                lines << app.name + QStringLiteral(" · ændres");
        }
        compareReleases(app.name, old ? old->releases : QList<Release>(), app.releases, lines);
    }
    for (const CatalogApp &app : oldApps) {
        if (!appIn(newApps, app.id)) {
            lines << app.name + QStringLiteral(" · fjernes");
            compareReleases(app.name, app.releases, {}, lines);
        }
    }
    if (before && before->publisher != after.publisher)
        lines << QStringLiteral("udgiveren · ændres");
    return lines;
}

QStringList handChanges(const QString &folder, const CatalogSwitch::Pair &served)
{
    QStringList lines;
    const QString catalogPath = folder + QStringLiteral("/katalog.json");
    if (served.catalog && !served.ours)
        lines << catalogPath + QStringLiteral(" er ikke udgiverens egen (en almindelig fil); en udgivelse tager den over");
    if (served.catalog && served.ours && served.record) {
        const auto record = PublicationRecord::decode(*served.record);
        if (record && record->catalog != PublicationRecord::digestOf(*served.catalog))
            lines << catalogPath + QStringLiteral(" er ændret i hånden siden sidste udgivelse");
        if (record && served.signature && record->signature != PublicationRecord::digestOf(*served.signature))
            lines << catalogPath + QStringLiteral(".sig hører ikke til den liste, den blev skrevet med");
    }
    if (served.compressed) {
        const auto text = GzipText::decompressed(*served.compressed, 64LL * 1024 * 1024);
        if (!served.catalog || !text || *text != *served.catalog)
            lines << catalogPath
                         + QStringLiteral(".gz er ikke listen ved siden af: en server, der sender den pakkede kopi, "
                                          "sender en anden liste");
    }
    return lines;
}

} // namespace kestu::PublicationCheck
