#pragma once

#include "CatalogApp.h"
#include "CatalogError.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace kestu {

// The catalog document: the publisher, the launcher's own entry and the apps.
struct Catalog {
    struct Publisher {
        QString name;
        std::optional<QString> website;
        std::optional<QString> support;
        std::optional<QString> email;

        bool operator==(const Publisher &) const = default;
    };

    // The newest document format this program reads.
    static constexpr qint64 supportedFormat = 1;

    qint64 format = supportedFormat;
    std::optional<QString> updated;
    Publisher publisher;
    std::optional<CatalogApp> vezuzudi;
    QList<CatalogApp> apps;

    // Any bytes give a catalog or an error; the error never depends on more than the
    // document's shape (no validation of ids, versions or addresses).
    static Result<Catalog, CatalogError> decode(QByteArrayView data);

    // Indented JSON with sorted keys, unescaped slashes and no nulls.
    QByteArray encoded() const;

    bool operator==(const Catalog &) const = default;
};

size_t qHash(const Catalog::Publisher &publisher, size_t seed = 0);

} // namespace kestu
