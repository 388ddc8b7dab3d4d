#pragma once

#include "catalog/Catalog.h"
#include "catalog/CatalogError.h"
#include "catalog/LocalizedText.h"
#include "platform/Result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace kestu {

// The publisher's short source document: the publisher record, the apps with their
// texts, and per app the release files. Everything a release file can tell about
// itself (version, build, size, digest ...) is left to the publishing tool.
struct CatalogSource {
    // One release file.
    struct Item {
        QString file; // as written: relative to the source's folder, or absolute
        std::optional<QString> date;
        std::optional<LocalizedText> notes;
        std::optional<bool> prerelease;
        // Days over which the release reaches every installation; none: all at once.
        std::optional<qint64> rolloutDays;
        // When the rollout began, as the catalog writes it (UTC); none: as the folder's last
        // catalog says, else the publication. A folder built afresh keeps it only from here.
        std::optional<QString> rolloutStart;

        bool operator==(const Item &) const = default;
    };

    struct App {
        QString id;
        QString name;
        QString bundleID;
        LocalizedText tagline;
        std::optional<LocalizedText> summary;
        std::optional<QString> icon; // as written, like Item::file
        std::optional<QString> website;
        std::optional<bool> onHold;
        QList<Item> releases; // absent in the document: none
        // How many earlier versions get a patch to the newest; none: the standard.
        std::optional<int> deltas;

        bool isOnHold() const { return onHold.value_or(false); }

        bool operator==(const App &) const = default;
    };

    Catalog::Publisher publisher;
    std::optional<App> vezuzudi;
    QList<App> apps;

    // Reads a document with the catalog's rules: exact keys, unknown keys ignored,
    // null meaning absent. Any fault is `unreadable` with the path of the fault.
    static Result<CatalogSource, CatalogError> decode(QByteArrayView data);
    // Reads and decodes the file; a file that cannot be read is `unreadable` too.
    static Result<CatalogSource, CatalogError> read(const QString &file);

    // A path of the document resolved against `folder` as a file path (no tilde
    // expansion, no percent-decoding) and standardised ("." and ".." segments
    // removed). An absolute path is only standardised.
    static QString resolve(const QString &folder, const QString &path);

    bool operator==(const CatalogSource &) const = default;
};

} // namespace kestu
