#include "CatalogStore.h"

#include "platform/HttpClient.h"
#include "platform/NoFollowFolder.h"
#include "platform/UrlText.h"

#include <QDir>
#include <QDebug>
#include <QFile>

#include <pwd.h>

#include <cerrno>

namespace kestu {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int timedOut = 28; // CURLE_OPERATION_TIMEDOUT

// The largest catalog read, from a file or a server.
constexpr qint64 maxCatalogSize = 64LL * 1024 * 1024;
// The record of serials: a line per catalog address ever used.
constexpr qint64 maxRecordSize = 1024 * 1024;

QString expandTilde(const QString &path)
{
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    if (user.isEmpty())
        return QDir::homePath() + rest;
    if (const passwd *entry = ::getpwnam(QFile::encodeName(user).constData()))
        return QFile::decodeName(entry->pw_dir) + rest;
    return path; // an unknown user is left as written, like the shell does
}

// The whole file with room after it for the decoder's read-ahead; nothing when it
// cannot be read or is larger than `limit`.
std::optional<QByteArray> readPadded(QFile &file, qint64 limit)
{
    QByteArray bytes;
    // The size is a hint only: a file may grow or shrink while it is read.
    bytes.reserve(qMin(file.size(), limit) + 1 + Catalog::padding);
    for (;;) {
        const qsizetype room = bytes.capacity() - bytes.size() - Catalog::padding;
        if (room < 1) {
            bytes.reserve(bytes.capacity() * 2);
            continue;
        }
        const qsizetype at = bytes.size();
        bytes.resize(at + room);
        const qint64 got = file.read(bytes.data() + at, room);
        bytes.resize(at + qMax<qint64>(got, 0));
        if (got < 0 || bytes.size() > limit)
            return std::nullopt;
        if (got == 0)
            return bytes;
    }
}

// A detached signature is DER: one SEQUENCE with a long length. Anything else a server
// sends under that name (an HTML page for a file it lacks) is not one.
bool looksLikeSignature(const QByteArray &bytes)
{
    return bytes.size() >= 4 && quint8(bytes[0]) == 0x30 && quint8(bytes[1]) >= 0x81 && quint8(bytes[1]) <= 0x84;
}

} // namespace

std::optional<QUrl> CatalogStore::address(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(u'/') || trimmed.startsWith(u'~'))
        return QUrl::fromLocalFile(expandTilde(trimmed));
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const auto scheme = UrlText::writtenScheme(trimmed);
    if (scheme != u"https" && scheme != u"http" && scheme != u"file")
        return std::nullopt;
    return url;
}

Result<Catalog, CatalogStore::FetchError> CatalogStore::fetch(const CancelToken *cancel,
                                                              std::chrono::milliseconds timeout) const
{
    return fetch(Catalog::AppSink(), cancel, timeout);
}

bool CatalogStore::keepsValidators() const
{
    // A throw-away cache goes with its owner; a validator beside it would stay behind.
    return !m_address.isLocalFile() && m_kind == CacheFile::lasting;
}

Result<CatalogStore::Fetched, CatalogStore::FetchError>
CatalogStore::fetchDocument(const CancelToken *cancel, std::chrono::milliseconds timeout,
                            const CatalogValidator *validator) const
{
    if (m_address.isLocalFile()) {
        QFile file(m_address.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return FileError::fromDevice(file);
        if (file.size() > maxCatalogSize)
            return FileError::fromErrno(file.fileName(), EFBIG);
        auto read = readPadded(file, maxCatalogSize);
        if (file.error() != QFileDevice::NoError)
            return FileError::fromDevice(file);
        if (!read)
            return FileError::fromErrno(file.fileName(), EFBIG);
        return Fetched{std::move(*read), {}, {}, false};
    }
    const auto deadline = Clock::now() + timeout;
    HttpRequest request;
    request.url = m_address;
    request.headers = {{"Accept", "application/json"}};
    if (validator)
        request.headers += CatalogValidator::conditions(validator->etag, validator->lastModified);
    request.acceptCompressed = true;
    request.totalTimeout = timeout;
    request.maxBodySize = maxCatalogSize;
    auto response = HttpClient::get(request, cancel);
    if (!response.ok())
        return std::visit([](const auto &e) -> FetchError { return e; }, response.error());
    if (response->status == 304 && validator) {
        // Only the bytes the validator was taken from are "not modified"; a cache
        // removed or changed since is fetched whole.
        QFile file(m_cache);
        std::optional<QByteArray> cached;
        if (file.open(QIODevice::ReadOnly) && file.size() == validator->size)
            cached = readPadded(file, maxCatalogSize);
        if (cached && validator->describes(*cached))
            return Fetched{std::move(*cached), validator->etag, validator->lastModified, true};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds::zero())
            return TransferError(timedOut, QStringLiteral("Operation timed out after %1 ms").arg(timeout.count()));
        return fetchDocument(cancel, left, nullptr);
    }
    if (response->status < 200 || response->status > 299)
        return CatalogError::server(response->status);
    Fetched fetched{std::move(response->body), CatalogValidator::usable(response->header("ETag")),
                    CatalogValidator::usable(response->header("Last-Modified")), false};
    fetched.bytes.reserve(fetched.bytes.size() + Catalog::padding);
    return fetched;
}

Result<Catalog, CatalogStore::FetchError> CatalogStore::fetch(const Catalog::AppSink &eachApp,
                                                              const CancelToken *cancel,
                                                              std::chrono::milliseconds timeout) const
{
    const auto deadline = Clock::now() + timeout;
    const auto left = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()); };
    const std::optional<qint64> highest = m_authenticate ? recordedSerial() : std::nullopt;
    const std::optional<CatalogValidator> validator =
        keepsValidators() ? CatalogValidator::read(CatalogValidator::fileFor(m_cache)) : std::nullopt;

    Fetched document;
    std::optional<Fetched> signature;
    std::optional<CatalogError> refused;
    // A publication may land between the two requests: a pair that does not match is
    // fetched once more, within the same time limit, before it is refused.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto fetchedDocument = fetchDocument(cancel, attempt == 0 ? timeout : left(), validator ? &*validator : nullptr);
        if (!fetchedDocument.ok())
            return fetchedDocument.error();
        document = std::move(fetchedDocument).value();
        if (!m_authenticate)
            break;
        // The signature is asked for conditionally only beside an unchanged document:
        // a new document always comes with the signature the server has now, so a
        // "not modified" can never pair it with the old one.
        const CatalogValidator *kept =
            document.unchanged && validator && validator->signature ? &*validator : nullptr;
        auto fetched = left() > std::chrono::milliseconds::zero() || m_address.isLocalFile()
            ? fetchSignature(cancel, left(), kept)
            : Result<std::optional<Fetched>, FetchError>(
                  TransferError(timedOut, QStringLiteral("Operation timed out after %1 ms").arg(timeout.count())));
        signature.reset();
        if (fetched.ok()) {
            signature = std::move(fetched).value();
        } else if (highest || std::holds_alternative<Cancelled>(fetched.error())) {
            return fetched.error();
        }
        // An address never seen signed may answer anything for a file it does not
        // have (403, a page of its own, nothing in time): that list is unsigned.
        if (signature && !highest && !looksLikeSignature(signature->bytes))
            signature.reset();
        refused = signature ? m_authenticate(QByteArrayView(document.bytes), QByteArrayView(signature->bytes))
                            : std::nullopt;
        if (!refused || (left() <= std::chrono::milliseconds::zero() && !m_address.isLocalFile()))
            break;
    }
    const QByteArray &bytes = document.bytes;

    // Read before the signature is judged: an error page says "unreadable".
    auto catalog = Catalog::decodePadded(bytes, eachApp);
    if (!catalog.ok())
        return catalog.error();

    if (m_authenticate) {
        if (!signature && highest)
            return CatalogError::signatureMissing();
        if (refused)
            return *refused;
        if (signature) {
            // A replayed older list, or an old one served for ever, is refused.
            if (!catalog->serial)
                return CatalogError::badSignature(QStringLiteral("signed list has no serial"));
            if (highest && *catalog->serial < *highest)
                return CatalogError::olderList(*catalog->serial);
            const auto expiry = catalog->expiry();
            if (!expiry || *expiry <= QDateTime::currentDateTimeUtc())
                return CatalogError::expired();
            if (!highest || *catalog->serial > *highest)
                record(*catalog->serial);
        }
    }
    if (!document.unchanged)
        store(bytes);
    if (keepsValidators()) {
        CatalogValidator next;
        next.etag = document.etag;
        next.lastModified = document.lastModified;
        next.digest = document.unchanged ? validator->digest : CatalogValidator::digestOf(bytes);
        next.size = bytes.size();
        if (signature) {
            next.signature = signature->bytes;
            next.signatureEtag = signature->etag;
            next.signatureLastModified = signature->lastModified;
        } else if (!m_authenticate && document.unchanged) {
            // Not asked for this time: what was accepted with these bytes still holds.
            next.signature = validator->signature;
            next.signatureEtag = validator->signatureEtag;
            next.signatureLastModified = validator->signatureLastModified;
        }
        const QString file = CatalogValidator::fileFor(m_cache);
        if (next.etag.isEmpty() && next.lastModified.isEmpty())
            QFile::remove(file);
        else if (!validator || next != *validator)
            next.write(file);
    }
    return std::move(catalog).value();
}

void CatalogStore::checkSignatures(Authenticator authenticate, QString record, RecordUse use)
{
    m_authenticate = std::move(authenticate);
    m_record = std::move(record);
    m_recordUse = use;
}

Result<std::optional<CatalogStore::Fetched>, CatalogStore::FetchError>
CatalogStore::fetchSignature(const CancelToken *cancel, std::chrono::milliseconds timeout,
                             const CatalogValidator *validator) const
{
    using Answer = std::optional<Fetched>;
    if (m_address.isLocalFile()) {
        QFile file(m_address.toLocalFile() + QLatin1String(signatureSuffix));
        if (!file.exists())
            return Answer();
        if (!file.open(QIODevice::ReadOnly))
            return FileError::fromDevice(file);
        if (file.size() > maxSignatureSize)
            return FileError::fromErrno(file.fileName(), EFBIG);
        return Answer(Fetched{file.read(maxSignatureSize), {}, {}, false});
    }
    HttpRequest request;
    request.url = m_address;
    request.url.setPath(m_address.path() + QLatin1String(signatureSuffix));
    if (validator)
        request.headers = CatalogValidator::conditions(validator->signatureEtag, validator->signatureLastModified);
    request.totalTimeout = timeout;
    request.maxBodySize = maxSignatureSize;
    auto response = HttpClient::get(request, cancel);
    if (!response.ok())
        return std::visit([](const auto &e) -> FetchError { return e; }, response.error());
    if (response->status == 304 && validator && validator->signature)
        return Answer(Fetched{*validator->signature, validator->signatureEtag, validator->signatureLastModified, true});
    if (response->status == 404 || response->status == 410)
        return Answer();
    if (response->status < 200 || response->status > 299)
        return CatalogError::server(response->status);
    return Answer(Fetched{std::move(response->body), CatalogValidator::usable(response->header("ETag")),
                          CatalogValidator::usable(response->header("Last-Modified")), false});
}

// The record holds one line per address: the highest serial accepted, a tab, the address.
std::optional<qint64> CatalogStore::recordedSerial() const
{
    if (m_record.isEmpty())
        return std::nullopt;
    QFile file(m_record);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray address = m_address.toEncoded();
    for (const QByteArray &line : file.read(maxRecordSize).split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        bool ok = false;
        const qint64 serial = line.first(std::max<qsizetype>(tab, 0)).toLongLong(&ok);
        if (tab > 0 && ok && line.sliced(tab + 1) == address)
            return serial;
    }
    return std::nullopt;
}

void CatalogStore::record(qint64 serial) const
{
    if (m_record.isEmpty() || m_recordUse == RecordUse::readOnly)
        return;
    QByteArray lines;
    const QByteArray address = m_address.toEncoded();
    QFile old(m_record);
    if (old.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : old.read(maxRecordSize).split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            if (tab > 0 && line.sliced(tab + 1) != address)
                lines += line + '\n';
        }
    }
    lines += QByteArray::number(serial) + '\t' + address + '\n';
    NoFollowFolder::replaceAt(m_record, lines, 0600, true);
}

void CatalogStore::store(const QByteArray &bytes) const
{
    // Failures are ignored: the fetch has succeeded whether or not the copy is kept. A
    // throw-away cache is still never half-written for a reader, but not worth a flush
    // to disk. A link in the cache's place, or a linked cache folder, is not ours: it is
    // replaced, or not written into, never written through.
    if (!NoFollowFolder::replaceAt(m_cache, bytes, 0600, m_kind == CacheFile::lasting) && errno == ELOOP)
        qWarning().noquote() << QStringLiteral("The cache folder of %1 is a symbolic link, which is not followed; "
                                               "the catalog is not kept there")
                                    .arg(m_cache);
}

std::optional<Catalog> CatalogStore::cached() const
{
    QFile file(m_cache);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxCatalogSize)
        return std::nullopt;
    const auto bytes = readPadded(file, maxCatalogSize);
    if (!bytes)
        return std::nullopt;
    auto catalog = Catalog::decodePadded(*bytes);
    if (!catalog.ok())
        return std::nullopt;
    return std::move(catalog).value();
}

} // namespace kestu
