#pragma once

#include <QByteArray>
#include <QString>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <optional>
#include <vector>

namespace kestu::openssl {

// Owners for OpenSSL objects, so that every path frees what it made.
template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T *object) const { Free(object); }
};

using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using MdContextPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE_free>>;
using StoreContextPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX_free>>;

inline void freeCertificates(STACK_OF(X509) *stack) { sk_X509_pop_free(stack, X509_free); }
inline void freeStack(STACK_OF(X509) *stack) { sk_X509_free(stack); }
// A stack that owns its certificates, and one that only borrows them.
using CertificatesPtr = std::unique_ptr<STACK_OF(X509), Deleter<freeCertificates>>;
using BorrowedCertificatesPtr = std::unique_ptr<STACK_OF(X509), Deleter<freeStack>>;

// A read-only memory stream over bytes that outlive it.
BioPtr memoryReader(const QByteArray &bytes);
// The bytes written into a memory stream.
QByteArray contents(BIO *memory);

// Every PEM certificate in a file, in order; empty when there is none or no file.
std::vector<X509Ptr> readCertificates(const QString &path);
// An unencrypted PEM private key; never asks for a pass phrase.
KeyPtr readPrivateKey(const QString &path);
// A PEM private key, opened with `passphrase` when it is encrypted; never asks on the
// terminal. When there is none, `locked` tells whether the key was encrypted (and
// `passphrase` missing or wrong).
KeyPtr readPrivateKey(const QString &path, const std::optional<QByteArray> &passphrase, bool *locked);

// An owning stack holding new references to the given certificates.
CertificatesPtr stackOf(const std::vector<X509Ptr> &certificates);

// The library's last error on this thread, as text; clears the thread's queue.
QString takeError();

// Whether a certificate carries an extension with the given dotted object identifier.
bool hasExtension(const X509 *certificate, const char *oid);
// The dotted text of an object identifier.
QByteArray oidText(const ASN1_OBJECT *object);

} // namespace kestu::openssl
