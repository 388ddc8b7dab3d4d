#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kestu {

// What a server said about the cached catalog (and its signature), kept beside the
// cache so that the next check can ask "changed since?" instead of fetching it all
// again. Its file is outside input like the cache: a validator that does not read is
// no validator, and a "not modified" answer counts only while the cache still holds the
// bytes it describes.
struct CatalogValidator {
    // The document's validators as sent (ETag, Last-Modified) and the digest and size
    // of the bytes they stand for.
    QByteArray etag;
    QByteArray lastModified;
    QByteArray digest; // SHA-256
    qint64 size = 0;
    // The signature accepted with those bytes, and its own validators; none when the
    // document came without one.
    std::optional<QByteArray> signature;
    QByteArray signatureEtag;
    QByteArray signatureLastModified;

    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    // The file beside `cache` that holds it.
    static QString fileFor(const QString &cache);
    static std::optional<CatalogValidator> read(const QString &file);
    // Written in one step, on the disk before it replaces the old one.
    bool write(const QString &file) const;

    // A value an answer's ETag or Last-Modified may be sent back as: printable ASCII,
    // short. Anything else is not kept, so nothing strange is ever sent back.
    static QByteArray usable(const QByteArray &value);
    // "If-None-Match" with the ETag, else "If-Modified-Since"; nothing when neither.
    static Headers conditions(const QByteArray &etag, const QByteArray &lastModified);
    static QByteArray digestOf(QByteArrayView bytes);

    // Whether `bytes` are those it was taken from.
    bool describes(QByteArrayView bytes) const;

    bool operator==(const CatalogValidator &) const = default;
};

} // namespace kestu
