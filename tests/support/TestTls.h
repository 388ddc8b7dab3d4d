#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace kestu::test {

struct X509Free {
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// A certificate and its private key, made at run time (keys are never committed).
struct TlsIdentity {
    X509Ptr certificate;
    KeyPtr key;
};

// A throw-away certificate authority for HTTPS tests. Point SSL_CERT_FILE at the file
// from writeCertificate() to make clients trust it.
class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const QString &name = QStringLiteral("Kestu Test CA"));

    QByteArray certificatePem() const;
    bool writeCertificate(const QString &path) const;

    // A server certificate for 127.0.0.1 and localhost (EC P-256, valid for a day around now).
    TlsIdentity issueServerIdentity() const;

private:
    TlsIdentity m_authority;
};

// A test authority that this process trusts while the object lives: its certificate is
// written into a scratch folder and SSL_CERT_FILE points there. Make it before any
// transfer starts (the environment is not guarded against concurrent readers).
class TrustedCertificateAuthority : public TestCertificateAuthority {
public:
    TrustedCertificateAuthority();
    ~TrustedCertificateAuthority();

    const QString &certificateFile() const { return m_file; }

private:
    QTemporaryDir m_folder;
    QString m_file;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

} // namespace kestu::test
