#pragma once

#include "platform/AppVersion.h"
#include "CatalogError.h"
#include "LocalizedText.h"
#include "ReleaseDelta.h"
#include "Rollout.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kestu {

// One downloadable version of an app.
struct Release {
    QString version;
    std::optional<QString> build;
    std::optional<QString> date;
    std::optional<QString> minimumSystem;
    std::optional<QStringList> architectures;
    QString file;
    qint64 size = 0;
    QString sha256;
    std::optional<LocalizedText> notes;
    std::optional<bool> prerelease;
    // Handed out in phases; none, or one that cannot be honoured, means to everyone.
    std::optional<Rollout> rollout;
    // Patches from earlier versions; a delta that does not read is left out.
    QList<ReleaseDelta> deltas;

    // The absolute address of the file, resolved against the catalog's own
    // address as a browser resolves a link. A catalog read over https never
    // points anywhere but https; only https, http and file are accepted.
    Result<QUrl, CatalogError> location(const QUrl &base) const;
    // The same for another file the release names (a delta's).
    static Result<QUrl, CatalogError> resolve(const QString &file, const QUrl &base);
    // The delta from exactly `version`, if the catalog lists one.
    const ReleaseDelta *deltaFrom(const QString &version) const;

    // The explicit mark when given, else whether the version has a pre-release suffix.
    bool isPrerelease() const;
    // Whether the release runs on a system of the given version (no minimum: always).
    bool runs(const AppVersion &system) const;

    // Midnight UTC of the day in the first ten characters of `date` (yyyy-MM-dd).
    std::optional<QDateTime> day() const;

    QJsonObject toJson() const;

    bool operator==(const Release &) const = default;
};

size_t qHash(const Release &release, size_t seed = 0);

} // namespace kestu
