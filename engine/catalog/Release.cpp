/*
 * Turns a release's file reference into a URL against the catalog's own address under scheme
 * rules, picks the delta for an installed version, interprets the prerelease, minimum-system and
 * date fields, and writes a release back to JSON and hashes it.
 */
#include "Release.h"

#include "FieldHash.h"
#include "platform/UrlText.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace kestu {

Result<QUrl, CatalogError> Release::location(const QUrl &base) const
{
    return resolve(file, base);
}

const ReleaseDelta *Release::deltaFrom(const QString &installed) const
{
    // Only an exact match on `from` counts; the pointer refers into `deltas` and is nothing when
    // no delta fits.
    for (const ReleaseDelta &delta : deltas) {
        if (delta.from == installed)
            return &delta;
    }
    return nullptr;
}

Result<QUrl, CatalogError> Release::resolve(const QString &file, const QUrl &base)
{
    QString reference = file;
    // Strict parsing refuses, for example, a space; the fallback percent-encodes it, so "my
    // app.zip" becomes "my%20app.zip", and a "?" in a name stays part of the path.
    QUrl relative(reference, QUrl::StrictMode);
    if (!relative.isValid()) {
        // Encode everything but what a URL query allows, less "?", "&" and "=".
        reference = QString::fromLatin1(QUrl::toPercentEncoding(file, "!$'()*+,/:;@"));
        relative = QUrl(reference, QUrl::StrictMode);
        if (!relative.isValid())
            return CatalogError::badAddress(file);
    }
    const QUrl resolved = base.resolved(relative);
    if (!resolved.isValid())
        return CatalogError::badAddress(file);

    // When writtenScheme gives none, the base's scheme counts, so "a.zip" against an https catalog
    // is https and passes, while an explicit http reference from an https catalog is refused.
    const QString scheme = UrlText::writtenScheme(reference).value_or(base.scheme());
    if (base.scheme() == u"https" && scheme != u"https")
        return CatalogError::badAddress(file);
    // A local file is named only by a catalog that was itself read from a file: a
    // server's document must not reach into this machine.
    if (scheme == u"file" && base.scheme() != u"file")
        return CatalogError::badAddress(file);
    if (scheme != u"https" && scheme != u"http" && scheme != u"file")
        return CatalogError::badAddress(file);
    return resolved;
}

bool Release::isPrerelease() const
{
    // An explicit flag overrides what the version string says.
    return prerelease.value_or(AppVersion(version).isPrerelease());
}

bool Release::runs(const AppVersion &system) const
{
    // No minimum means it runs anywhere; a system equal to the minimum passes.
    return !minimumSystem || !(system < AppVersion(*minimumSystem));
}

std::optional<QDateTime> Release::day() const
{
    if (!date)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    // Only the first ten characters are matched, so any time part after the day is ignored.
    const auto match = pattern.match(date->left(10));
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // A month of 13 or a thirtieth of February matches the pattern but is refused here.
    if (!day.isValid())
        return std::nullopt;
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

QJsonObject Release::toJson() const
{
    // Optional members are written only when set, and deltas only when there are any, so an empty
    // list is left out.
    QJsonObject o;
    o.insert(QStringLiteral("version"), version);
    if (build)
        o.insert(QStringLiteral("build"), *build);
    if (date)
        o.insert(QStringLiteral("date"), *date);
    if (minimumSystem)
        o.insert(QStringLiteral("minimumSystem"), *minimumSystem);
    if (architectures)
        o.insert(QStringLiteral("architectures"), QJsonArray::fromStringList(*architectures));
    o.insert(QStringLiteral("file"), file);
    o.insert(QStringLiteral("size"), size);
    o.insert(QStringLiteral("sha256"), sha256);
    if (notes)
        o.insert(QStringLiteral("notes"), notes->toJson());
    if (prerelease)
        o.insert(QStringLiteral("prerelease"), *prerelease);
    if (rollout)
        o.insert(QStringLiteral("rollout"), rollout->toJson());
    if (!deltas.isEmpty()) {
        QJsonArray list;
        for (const ReleaseDelta &delta : deltas)
            list.append(delta.toJson());
        o.insert(QStringLiteral("deltas"), list);
    }
    return o;
}

size_t qHash(const Release &r, size_t seed)
{
    // Every field takes part; hashField keeps an absent optional apart from a present one.
    return hashFields(seed, r.version, r.build, r.date, r.minimumSystem, r.architectures, r.file, r.size, r.sha256,
                      r.notes, r.prerelease, r.rollout, r.deltas);
}

} // namespace kestu
