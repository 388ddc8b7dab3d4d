/*
 * Reads, writes and checks the validator file kept beside the catalog cache: a compact JSON object
 * holding the ETag, Last-Modified, SHA-256 hex digest and size of the cached bytes, plus, when a
 * signature was accepted, its base64 bytes and its own validators. read() gives nothing unless
 * every part parses into a complete validator. usable() filters each header value both when it is
 * read back and before conditions() puts it in a request. write() replaces the file through
 * NoFollowFolder with mode 0600.
 */
#include "CatalogValidator.h"

#include "platform/NoFollowFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace kestu {

namespace {

// Room for a signature (64 KiB in base64) and the rest.
constexpr qint64 maxFileSize = 128 * 1024;
// A header value longer than 256 bytes is dropped by usable() rather than cut short.
constexpr qsizetype maxValidatorSize = 256;

// A missing or non-string member gives empty bytes, which the checks below treat as absent.
QByteArray text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().toLatin1();
}

} // namespace

QString CatalogValidator::fileFor(const QString &cache)
{
    return cache + QStringLiteral(".validator");
}

QByteArray CatalogValidator::usable(const QByteArray &value)
{
    // Empty is the "no value" answer, so callers test the result with isEmpty().
    if (value.isEmpty() || value.size() > maxValidatorSize)
        return {};
    // Control characters and DEL fail here, and so do bytes above 0x7f: negative where char is
    // signed, above 0x7e where it is not.
    for (const char c : value) {
        if (c < 0x20 || c > 0x7e)
            return {};
    }
    return value;
}

CatalogValidator::Headers CatalogValidator::conditions(const QByteArray &etag, const QByteArray &lastModified)
{
    // A server weighs If-None-Match over If-Modified-Since; one of them is enough.
    if (!usable(etag).isEmpty())
        return {{"If-None-Match", etag}};
    if (!usable(lastModified).isEmpty())
        return {{"If-Modified-Since", lastModified}};
    return {};
}

QByteArray CatalogValidator::digestOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

bool CatalogValidator::describes(QByteArrayView bytes) const
{
    // Sizes are compared first, so the digest is only computed when the lengths already agree.
    return bytes.size() == size && digestOf(bytes) == digest;
}

std::optional<CatalogValidator> CatalogValidator::read(const QString &file)
{
    QFile in(file);
    // A file over 128 KiB is refused before parsing, and the read itself is bounded by the same
    // limit.
    if (!in.open(QIODevice::ReadOnly) || in.size() > maxFileSize)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(in.read(maxFileSize));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    CatalogValidator validator;
    validator.etag = usable(text(object, "etag"));
    validator.lastModified = usable(text(object, "lastModified"));
    validator.digest = QByteArray::fromHex(text(object, "sha256"));
    validator.size = object.value(QLatin1String("size")).toInteger(-1);
    // Bad hex yields a digest that is not 32 bytes, a missing or non-integer size falls to -1, and
    // a validator with neither header could not make a request conditional, so each of these gives
    // nothing.
    if (validator.digest.size() != 32 || validator.size < 0 || (validator.etag.isEmpty() && validator.lastModified.isEmpty()))
        return std::nullopt;
    if (object.contains(QLatin1String("signature"))) {
        // A signature present but not valid base64 spoils the whole validator, not just its
        // signature part.
        auto decoded = QByteArray::fromBase64Encoding(text(object, "signature"), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        validator.signature = std::move(*decoded);
        validator.signatureEtag = usable(text(object, "signatureEtag"));
        validator.signatureLastModified = usable(text(object, "signatureLastModified"));
    }
    return validator;
}

bool CatalogValidator::write(const QString &file) const
{
    QJsonObject object{
        {QStringLiteral("etag"), QString::fromLatin1(etag)},
        {QStringLiteral("lastModified"), QString::fromLatin1(lastModified)},
        {QStringLiteral("sha256"), QString::fromLatin1(digest.toHex())},
        {QStringLiteral("size"), size},
    };
    // Signature members are written only when one is held, so a read of the file gives no
    // signature back in that case.
    if (signature) {
        object.insert(QStringLiteral("signature"), QString::fromLatin1(signature->toBase64()));
        object.insert(QStringLiteral("signatureEtag"), QString::fromLatin1(signatureEtag));
        object.insert(QStringLiteral("signatureLastModified"), QString::fromLatin1(signatureLastModified));
    }
    // On the disk before its rename; a link in its place is replaced, never written through.
    return NoFollowFolder::replaceAt(file, QJsonDocument(object).toJson(QJsonDocument::Compact), 0600, true);
}

} // namespace kestu
