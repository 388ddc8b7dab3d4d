/*
 * Wraps the OpenSSL calls the seal code needs: memory streams, PEM certificates and private keys
 * read from files, certificate stacks, error text and extension identifiers. The file readers
 * clear the thread's error queue whatever the outcome, so a failed read leaves nothing for a later
 * takeError to report. Callers that want the reason for a failing library call use takeError right
 * after it.
 */
#include "OpenSsl.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstring>

namespace kestu::openssl {

namespace {

// Returning 0 gives the library no pass phrase, so an encrypted key fails to load instead of the
// library's default prompt running.
int noPassphrase(char *, int, int, void *)
{
    return 0;
}

// `asked` lets readPrivateKey tell an encrypted key from an unreadable one after the load fails.
struct PassphraseRequest {
    const std::optional<QByteArray> *given;
    bool asked = false;
};

// Called by the library only for an encrypted key.
int givenPassphrase(char *buffer, int size, int, void *data)
{
    auto *request = static_cast<PassphraseRequest *>(data);
    request->asked = true;
    // Returning -1 aborts the load when no pass phrase was given or when it is longer than the
    // library's buffer.
    if (!*request->given || (*request->given)->size() > size)
        return -1;
    const QByteArray &passphrase = **request->given;
    // The bytes are copied without a terminating zero; the returned count is what the library
    // reads.
    std::memcpy(buffer, passphrase.constData(), size_t(passphrase.size()));
    return int(passphrase.size());
}

} // namespace

BioPtr memoryReader(const QByteArray &bytes)
{
    return BioPtr(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

QByteArray contents(BIO *memory)
{
    char *data = nullptr;
    // BIO_get_mem_data returns the stream's length and points data at its buffer; the QByteArray
    // copies those bytes.
    const long length = BIO_get_mem_data(memory, &data);
    return QByteArray(data, qsizetype(length));
}

std::vector<X509Ptr> readCertificates(const QString &path)
{
    std::vector<X509Ptr> certificates;
    BioPtr file(BIO_new_file(QFile::encodeName(path).constData(), "r"));
    if (file) {
        // Reading stops at the end or at the first block that is not a certificate; certificates
        // read before that are kept.
        while (X509 *certificate = PEM_read_bio_X509(file.get(), nullptr, noPassphrase, nullptr))
            certificates.emplace_back(certificate);
    }
    ERR_clear_error(); // the end of the file reads as an error
    return certificates;
}

KeyPtr readPrivateKey(const QString &path)
{
    BioPtr file(BIO_new_file(QFile::encodeName(path).constData(), "r"));
    KeyPtr key(file ? PEM_read_bio_PrivateKey(file.get(), nullptr, noPassphrase, nullptr) : nullptr);
    ERR_clear_error();
    return key;
}

KeyPtr readPrivateKey(const QString &path, const std::optional<QByteArray> &passphrase, bool *locked)
{
    PassphraseRequest request{&passphrase};
    BioPtr file(BIO_new_file(QFile::encodeName(path).constData(), "r"));
    KeyPtr key(file ? PEM_read_bio_PrivateKey(file.get(), nullptr, givenPassphrase, &request) : nullptr);
    ERR_clear_error();
    // The key counts as locked only when the callback ran; a failed load without it is an
    // unreadable key and gives false.
    if (locked)
        *locked = !key && request.asked;
    return key;
}

CertificatesPtr stackOf(const std::vector<X509Ptr> &certificates)
{
    CertificatesPtr stack(sk_X509_new_null());
    if (!stack)
        return stack;
    for (const X509Ptr &certificate : certificates) {
        // Each pushed certificate gets its own reference, which freeCertificates releases, so the
        // vector's owners keep theirs.
        if (!X509_up_ref(certificate.get()))
            return nullptr;
        if (!sk_X509_push(stack.get(), certificate.get())) {
            // The push failed, so the reference just taken is dropped here; certificates already
            // pushed are freed with the stack.
            X509_free(certificate.get());
            return nullptr;
        }
    }
    return stack;
}

QString takeError()
{
    // The newest error in the queue names the failure; older entries are discarded by the clear
    // below.
    const unsigned long code = ERR_peek_last_error();
    QString text;
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text = QString::fromLatin1(buffer);
    } else {
        text = QStringLiteral("unknown error");
    }
    ERR_clear_error();
    return text;
}

QByteArray oidText(const ASN1_OBJECT *object)
{
    char buffer[256];
    // With no_name set to 1 the text is always dotted numbers; a length of the buffer size or more
    // means it was cut, so the result is empty.
    const int length = OBJ_obj2txt(buffer, sizeof buffer, object, 1);
    if (length <= 0 || length >= int(sizeof buffer))
        return {};
    return QByteArray(buffer, length);
}

bool hasExtension(const X509 *certificate, const char *oid)
{
    const int count = X509_get_ext_count(certificate);
    for (int i = 0; i < count; ++i) {
        // Extensions are compared by their dotted text, and the first match ends the scan.
        if (oidText(X509_EXTENSION_get_object(X509_get_ext(certificate, i))) == oid)
            return true;
    }
    return false;
}

} // namespace kestu::openssl
