/*
 * Computes SHA-256 with OpenSSL's EVP interface over a file read in 1 MiB chunks. The path
 * overload opens the file read-only and close-on-exec, then delegates to the descriptor overload,
 * which holds the one hashing loop and returns lowercase hex.
 */
#include "Checksum.h"

#include "platform/FileDescriptor.h"

#include <QCoreApplication>
#include <QFile>

#include <openssl/evp.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace kestu::Checksum {

namespace {

constexpr size_t chunkSize = 1024 * 1024;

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
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        return FileError::fromErrno(path, errno);
    std::vector<unsigned char> buffer;
    auto digest = sha256(file.get(), path, buffer);
    if (!digest)
        return digest.error();
    return QString::fromLatin1(*digest);
}

Result<QByteArray, FileError> sha256(int fd, const QString &name, std::vector<unsigned char> &buffer)
{
    const std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return digestFailure(name);
    // The caller's buffer is resized here, so one buffer can serve many files.
    buffer.resize(chunkSize);
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0) {
            // A read interrupted by a signal is retried rather than reported.
            if (errno == EINTR)
                continue;
            return FileError::fromErrno(name, errno);
        }
        // Zero means end of file; an empty file is hashed as empty input.
        if (count == 0)
            break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), size_t(count)) != 1)
            return digestFailure(name);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return digestFailure(name);
    // SHA-256 gives 32 bytes, so toHex yields 64 characters.
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

} // namespace kestu::Checksum
