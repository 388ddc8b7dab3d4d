#include "Checksum.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace kestu::Checksum {

namespace {

constexpr qint64 chunkSize = 1024 * 1024;

struct DigestFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

FileError digestFailure(const QString &path)
{
    return FileError(path, QCoreApplication::translate("Checksum", "SHA-256 kunne ikke beregnes."));
}

} // namespace

Result<QString, FileError> sha256(const QString &path)
{
    QFile file(path); // closed by its destructor on every path
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return FileError::fromDevice(file);

    const std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return digestFailure(path);

    QByteArray buffer(chunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 count = file.read(buffer.data(), chunkSize);
        if (count < 0)
            return FileError::fromDevice(file);
        if (count == 0)
            break;
        if (EVP_DigestUpdate(context.get(), buffer.constData(), size_t(count)) != 1)
            return digestFailure(path);
    }

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return digestFailure(path);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

} // namespace kestu::Checksum
