#pragma once

#include "Catalog.h"
#include "CatalogError.h"
#include "platform/Cancellation.h"
#include "platform/FileError.h"
#include "platform/Result.h"
#include "platform/TransferError.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <variant>

namespace kestu {

// Fetches the catalog from its address and keeps the last good copy in a cache file,
// which only ever holds bytes that decoded as a catalog.
class CatalogStore {
public:
    using FetchError = std::variant<CatalogError, FileError, TransferError, Cancelled>;
    static constexpr std::chrono::milliseconds standardTimeout{30000};

    CatalogStore(QUrl address, QString cache) : m_address(std::move(address)), m_cache(std::move(cache)) {}

    // A user-given address: a path beginning with "/" or "~" is a local file; otherwise
    // a URL whose scheme is exactly https, http or file. Nothing for anything else.
    static std::optional<QUrl> address(const QString &text);

    const QUrl &address() const { return m_address; }
    const QString &cache() const { return m_cache; }

    // Reads the catalog from its file or server (GET with "Accept: application/json",
    // within `timeout`) and, when it decodes, replaces the cache with its bytes.
    Result<Catalog, FetchError> fetch(const CancelToken *cancel = nullptr,
                                      std::chrono::milliseconds timeout = standardTimeout) const;

    // The cached catalog; nothing when there is none that reads.
    std::optional<Catalog> cached() const;

private:
    void store(const QByteArray &bytes) const;

    QUrl m_address;
    QString m_cache;
};

} // namespace kestu
