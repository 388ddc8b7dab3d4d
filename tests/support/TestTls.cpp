#include "TestTls.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace kestu::test {

namespace {

void require(bool ok, const char *what)
{
    // Test fixtures: a failure here is a broken test environment.
    if (!ok)
        throw std::runtime_error(std::string("TLS fixture: ") + what);
}

KeyPtr makeKey()
{
    KeyPtr key(EVP_EC_gen("P-256"));
    require(key != nullptr, "EC key generation");
    return key;
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "certificate extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

X509Ptr makeCertificate(const QString &commonName, EVP_PKEY *key, X509 *issuer, EVP_PKEY *issuerKey)
{
    X509Ptr certificate(X509_new());
    require(certificate != nullptr, "X509_new");
    X509_set_version(certificate.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7f; // positive
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_NAME *name = X509_get_subject_name(certificate.get());
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn.constData()), -1,
                               -1, 0);
    X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509_set_pubkey(certificate.get(), key);
    X509 *signer = issuer ? issuer : certificate.get();
    addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    if (issuer) {
        addExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid:always");
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(certificate.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    } else {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    require(X509_sign(certificate.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "X509_sign");
    return certificate;
}

} // namespace

TestCertificateAuthority::TestCertificateAuthority(const QString &name)
{
    m_authority.key = makeKey();
    m_authority.certificate = makeCertificate(name, m_authority.key.get(), nullptr, nullptr);
}

QByteArray TestCertificateAuthority::certificatePem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, m_authority.certificate.get());
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

bool TestCertificateAuthority::writeCertificate(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(certificatePem()) > 0;
}

TlsIdentity TestCertificateAuthority::issueServerIdentity() const
{
    TlsIdentity identity;
    identity.key = makeKey();
    identity.certificate = makeCertificate(QStringLiteral("127.0.0.1"), identity.key.get(),
                                           m_authority.certificate.get(), m_authority.key.get());
    return identity;
}

TrustedCertificateAuthority::TrustedCertificateAuthority()
    : m_file(m_folder.filePath(QStringLiteral("test-ca.pem"))),
      m_previous(qgetenv("SSL_CERT_FILE")),
      m_hadPrevious(qEnvironmentVariableIsSet("SSL_CERT_FILE"))
{
    require(m_folder.isValid() && writeCertificate(m_file), "writing the test CA");
    qputenv("SSL_CERT_FILE", QFile::encodeName(m_file));
}

TrustedCertificateAuthority::~TrustedCertificateAuthority()
{
    if (m_hadPrevious)
        qputenv("SSL_CERT_FILE", m_previous);
    else
        qunsetenv("SSL_CERT_FILE");
}

} // namespace kestu::test
