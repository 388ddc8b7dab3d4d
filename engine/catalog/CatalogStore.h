#pragma once

#include "Catalog.h"
#include "CatalogError.h"
#include "CatalogValidator.h"
#include "platform/Cancellation.h"
#include "platform/FileError.h"
#include "platform/Result.h"
#include "platform/TransferError.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace kestu {

// Fetches the catalog from its address and keeps the last good copy in a cache file,
// which only ever holds bytes that decoded as a catalog.
class CatalogStore {
public:
    using FetchError = std::variant<CatalogError, FileError, TransferError, Cancelled>;
    static constexpr std::chrono::milliseconds standardTimeout{30000};

    // A lasting cache is flushed to disk when written; a throw-away one, removed when
    // its owner ends, is only renamed into place.
    enum class CacheFile { lasting, throwAway };

    CatalogStore(QUrl address, QString cache, CacheFile kind = CacheFile::lasting)
        : m_address(std::move(address)), m_cache(std::move(cache)), m_kind(kind) {}

    // A user-given address: a path beginning with "/" or "~" is a local file; otherwise
    // a URL whose scheme is exactly https, http or file. Nothing for anything else.
    static std::optional<QUrl> address(const QString &text);

    const QUrl &address() const { return m_address; }
    const QString &cache() const { return m_cache; }

    // Reads the catalog from its file or server (GET with "Accept: application/json",
    // within `timeout`) and, when it decodes, replaces the cache with its bytes.
    // From a server, a lasting cache is asked for conditionally with the validator
    // kept beside it (CatalogValidator) and the body may come compressed. "Not
    // modified" serves the cache once more, through every check a new copy passes,
    // but only while the cache still holds the bytes the validator describes;
    // otherwise the whole document is fetched.
    Result<Catalog, FetchError> fetch(const CancelToken *cancel = nullptr,
                                      std::chrono::milliseconds timeout = standardTimeout) const;
    // The same, handing the apps one by one to `eachApp` (see Catalog::decode).
    Result<Catalog, FetchError> fetch(const Catalog::AppSink &eachApp, const CancelToken *cancel = nullptr,
                                      std::chrono::milliseconds timeout = standardTimeout) const;

    // The cached catalog; nothing when there is none that reads.
    std::optional<Catalog> cached() const;

    // Whether a document's detached signature holds: nothing when it does, else why not.
    using Authenticator = std::function<std::optional<CatalogError>(QByteArrayView document, QByteArrayView signature)>;
    static constexpr const char *signatureSuffix = ".sig";
    static constexpr qint64 maxSignatureSize = 64 * 1024;
    // From now on fetch() also reads the signature beside the document
    // ("<address>.sig"), within what is left of the document's time limit; a pair that
    // does not match is fetched once more (a publication may land between the two), and
    // a document that does not decode is unreadable whatever its signature says. A document that comes with one must pass `authenticate`, carry a
    // serial not below the highest accepted from its address, and not have expired;
    // once one has, that address must go on sending signed documents. Until then, a
    // signature that cannot be fetched, or an answer that is no signature at all, means
    // the document is unsigned. The highest serial of each address is kept in the file
    // `record`; with no record, nothing is read or kept and every address counts as
    // never signed. With `readOnly`, the record is read but never written: a run over
    // other folders still refuses an older list, and leaves the user's record alone.
    enum class RecordUse { keep, readOnly };
    void checkSignatures(Authenticator authenticate, QString record, RecordUse use = RecordUse::keep);

private:
    // A document or signature as fetched: its bytes and the validators it came with;
    // `unchanged` when the server answered "not modified" to what the cache holds.
    struct Fetched {
        QByteArray bytes;
        QByteArray etag;
        QByteArray lastModified;
        bool unchanged = false;
    };

    void store(const QByteArray &bytes) const;
    bool keepsValidators() const;
    Result<Fetched, FetchError> fetchDocument(const CancelToken *cancel, std::chrono::milliseconds timeout,
                                              const CatalogValidator *validator) const;
    Result<std::optional<Fetched>, FetchError> fetchSignature(const CancelToken *cancel,
                                                              std::chrono::milliseconds timeout,
                                                              const CatalogValidator *validator) const;
    std::optional<qint64> recordedSerial() const;
    void record(qint64 serial) const;

    QUrl m_address;
    QString m_cache;
    CacheFile m_kind;
    Authenticator m_authenticate;
    QString m_record;
    RecordUse m_recordUse = RecordUse::keep;
};

} // namespace kestu
