/*
 * Builds a small test certificate hierarchy on disk: for each entry of a fixed plan it generates a
 * P-256 key, builds an X.509 v3 certificate from a CertificateShape, and writes NAME.key and
 * NAME.pem into one folder. make drives issue in plan order; issue reads the issuer's files back
 * from that folder, so an issuer must have been written before anything it signs. makeCertificate
 * sets validity, subject, extensions and markers through the small helpers and signs last, with
 * the issuer's key or, for a self-signed root, its own.
 */
#include "Pki.h"

#include "seal/OpenSsl.h"

#include <QDir>
#include <QFile>

#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu::Pki {

namespace {

using namespace openssl;

using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;
using ObjectPtr = std::unique_ptr<ASN1_OBJECT, Deleter<ASN1_OBJECT_free>>;
using OctetsPtr = std::unique_ptr<ASN1_OCTET_STRING, Deleter<ASN1_OCTET_STRING_free>>;
using BigNumberPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;

// Private keys never reach the disk readable by anyone else.
Result<void, SigningError> writeFile(const QString &path, const QByteArray &bytes, bool secret)
{
    // O_TRUNC on an existing file keeps that file's old permissions, because the creation mode
    // only applies to new files; the fchmod below narrows a reused secret file to 0600 as well.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          secret ? 0600 : 0644);
    if (fd < 0)
        return SigningError::file(path, QString::fromLocal8Bit(std::strerror(errno)));
    int failure = 0;
    if (secret && ::fchmod(fd, 0600) != 0)
        failure = errno;
    // Short writes continue from the byte already reached, and EINTR is retried; any other error
    // ends the loop and the first recorded error is the one reported.
    for (qsizetype done = 0; failure == 0 && done < bytes.size();) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count >= 0)
            done += count;
        else if (errno != EINTR)
            failure = errno;
    }
    // The descriptor is closed even after a failed write, but a close error is only reported when
    // nothing failed earlier.
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0)
        return SigningError::file(path, QString::fromLocal8Bit(std::strerror(failure)));
    return {};
}

bool addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Passing both issuer and subject lets the "hash" and "keyid:always" values compute key
    // identifiers from the subject's and issuer's public keys, so the public key must already be
    // set before these extensions are added.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    const ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

bool addMarker(X509 *certificate, const Marker &marker)
{
    static const unsigned char null[] = {0x05, 0x00};
    // A nonzero second argument makes OpenSSL accept only numeric dotted OID text, not short or
    // long names.
    const ObjectPtr object(OBJ_txt2obj(marker.oid.constData(), 1));
    const OctetsPtr value(ASN1_OCTET_STRING_new());
    // The extension's content is fixed; only the OID and the critical flag vary between markers.
    if (!object || !value || ASN1_OCTET_STRING_set(value.get(), null, sizeof null) != 1)
        return false;
    const ExtensionPtr extension(X509_EXTENSION_create_by_OBJ(nullptr, object.get(), marker.critical, value.get()));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

bool addName(X509_NAME *name, const char *field, const QString &value)
{
    const QByteArray text = value.toUtf8();
    // Each entry is appended at the end (-1), so the call order in makeCertificate fixes the
    // subject order C, O, OU, CN.
    return X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(text.constData()),
                                      int(text.size()), -1, 0) == 1;
}

bool setSerial(X509 *certificate)
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return false;
    // Clearing the top bit keeps the 16 random bytes a positive integer in DER, giving a serial of
    // at most 127 bits.
    bytes[0] &= 0x7f; // positive
    const BigNumberPtr number(BN_bin2bn(bytes, sizeof bytes, nullptr));
    return number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate));
}

Result<X509Ptr, SigningError> makeCertificate(const CertificateShape &shape, EVP_PKEY *key, X509 *issuer,
                                              EVP_PKEY *issuerKey)
{
    X509Ptr certificate(X509_new());
    if (!certificate)
        return SigningError::crypto(takeError());
    X509 *self = certificate.get();
    X509_NAME *subject = X509_get_subject_name(self);
    // Validity is set in days from now: an expired shape runs from 730 days ago to 365 days ago,
    // any other from yesterday to 7300 days ahead; the chain stops at the first failing step and
    // OU is skipped when the unit is empty.
    bool ok = X509_set_version(self, X509_VERSION_3) == 1 && setSerial(self)
        && X509_time_adj_ex(X509_getm_notBefore(self), shape.expired ? -2 * 365 : -1, 0, nullptr)
        && X509_time_adj_ex(X509_getm_notAfter(self), shape.expired ? -365 : 20 * 365, 0, nullptr)
        && X509_set_pubkey(self, key) == 1 && addName(subject, "C", QStringLiteral("DK"))
        && addName(subject, "O", QStringLiteral("Kestu Test"))
        && (shape.unit.isEmpty() || addName(subject, "OU", shape.unit)) && addName(subject, "CN", shape.commonName)
        && X509_set_issuer_name(self, issuer ? X509_get_subject_name(issuer) : subject) == 1;
    // A root has no issuer, so it serves as its own signer for the authority key identifier.
    X509 *signer = issuer ? issuer : self;
    ok = ok && addExtension(self, signer, NID_basic_constraints, shape.authority ? "critical,CA:TRUE" : "critical,CA:FALSE")
        && addExtension(self, signer, NID_key_usage,
                        shape.authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature")
        && addExtension(self, signer, NID_subject_key_identifier, "hash")
        && addExtension(self, signer, NID_authority_key_identifier, "keyid:always")
        && (shape.authority || addExtension(self, signer, NID_ext_key_usage, "codeSigning"));
    for (const Marker &marker : shape.markers)
        ok = ok && addMarker(self, marker);
    // Signing comes after every extension and marker, since the signature covers them; a later
    // change would invalidate it.
    ok = ok && X509_sign(self, issuer ? issuerKey : key, EVP_sha256()) > 0;
    if (!ok)
        return SigningError::crypto(takeError());
    return certificate;
}

} // namespace

Result<void, SigningError> issue(const QString &folder, const QString &name, const CertificateShape &shape,
                                 const QString &issuer)
{
    const QString base = folder + QLatin1Char('/');
    X509Ptr issuerCertificate;
    KeyPtr issuerKey;
    if (!issuer.isEmpty()) {
        // Only the first certificate in the issuer's PEM file is used as the issuer.
        auto certificates = readCertificates(base + issuer + QStringLiteral(".pem"));
        if (certificates.empty())
            return SigningError::badCertificate(base + issuer + QStringLiteral(".pem"));
        issuerCertificate = std::move(certificates.front());
        issuerKey = readPrivateKey(base + issuer + QStringLiteral(".key"));
        if (!issuerKey)
            return SigningError::badKey(base + issuer + QStringLiteral(".key"));
    }

    // Every call makes a fresh key, so reissuing a name replaces both its key and its certificate.
    const KeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        return SigningError::crypto(takeError());
    const auto certificate = makeCertificate(shape, key.get(), issuerCertificate.get(), issuerKey.get());
    if (!certificate)
        return certificate.error();

    const BioPtr keyText(BIO_new(BIO_s_mem()));
    const BioPtr certificateText(BIO_new(BIO_s_mem()));
    if (!keyText || !certificateText
        || PEM_write_bio_PrivateKey(keyText.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1
        || PEM_write_bio_X509(certificateText.get(), certificate->get()) != 1)
        return SigningError::crypto(takeError());
    // The key is written first; if that fails no certificate is written, but a failure on the
    // certificate leaves the new key next to the old certificate.
    if (auto written = writeFile(base + name + QStringLiteral(".key"), contents(keyText.get()), true); !written)
        return written;
    return writeFile(base + name + QStringLiteral(".pem"), contents(certificateText.get()), false);
}

Result<void, SigningError> make(const QString &folder, const QString &team)
{
    if (!QDir().mkpath(folder))
        return SigningError::file(folder, QStringLiteral("cannot create the folder"));
    // This fixed team ID lets the "otherteam" leaf share the intermediate with "developer" while
    // carrying a different team.
    const QString otherTeam = QStringLiteral("OTHERTEAM1");
    const struct {
        const char *name;
        CertificateShape shape;
        const char *issuer;
    } plan[] = {
        {"root", {QStringLiteral("Kestu Test Root CA"), {}, true, {}}, ""},
        {"intermediate",
         {QStringLiteral("Developer ID Certification Authority"), {}, true, {{developerIdMarker}}},
         "root"},
        {"developer",
         {QStringLiteral("Developer ID Application: Kestu Test (%1)").arg(team), team, false, {{applicationMarker}}},
         "intermediate"},
        {"development", {QStringLiteral("Apple Development: Kestu Test (%1)").arg(team), team, false, {}}, "root"},
        {"otherteam",
         {QStringLiteral("Developer ID Application: Other Team (%1)").arg(otherTeam), otherTeam, false,
          {{applicationMarker}}},
         "intermediate"},
        {"notary", {QStringLiteral("Kestu Test Notary Service"), {}, false, {{notaryMarker}}}, "root"},
    };
    // Plan order matters: root precedes everything, and intermediate precedes the leaves it signs;
    // the first failure stops the run, leaving files already written in place.
    for (const auto &step : plan) {
        if (auto made = issue(folder, QString::fromLatin1(step.name), step.shape, QString::fromLatin1(step.issuer)); !made)
            return made;
    }
    return {};
}

} // namespace kestu::Pki
