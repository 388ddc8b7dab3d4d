/*
 * Produces and writes the seal of an app bundle. describe() walks the bundle through BundleFolder,
 * hashing each regular file and recording each link's target. It puts these into a map together
 * with the Info.plist identifier. writeSeal() turns that map into an XML property list, signs
 * those exact bytes with signDetached(), and writes both the list and the signature into the seal
 * folder; sign() simply chains describe() and writeSeal(). notarize() signs the CodeSignature
 * bytes already on disk with another identity and stores the result as Notarization. Nothing is
 * written until a signature has been made, and every failure comes back as a SigningError.
 */
#include "BundleSeal.h"

#include "BundleFolder.h"
#include "OpenSsl.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace kestu::BundleSeal {

namespace {

// Upper bound on the CodeSignature that notarize() reads back; readSmall refuses a larger file,
// and notarize() then reports the bundle as not sealed.
constexpr qint64 maxSignatureSize = 16 * 1024 * 1024;

// Writes through QSaveFile, which writes a temporary file and renames it over `path` on commit, so
// a failed write leaves the old file untouched.
Result<void, SigningError> writeFile(const QString &path, const QByteArray &bytes)
{
    // A link in the seal's place is replaced, never written through.
    struct stat info {};
    // lstat looks at the entry itself rather than where a link points; a missing entry goes
    // straight to writing, while a link or other non-regular entry must be removed first or the
    // write fails.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode) && !QFile::remove(path))
        return SigningError::file(path, QStringLiteral("not a regular file"));
    QSaveFile file(path);
    // An open failure, a short write or a failed commit all report QSaveFile's error string; an
    // uncommitted QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return SigningError::file(path, file.errorString());
    return {};
}

// Ensures Contents/_CodeSignature exists as a real folder. An existing entry is accepted only when
// BundleFolder sees a folder and not a link, so the seal is never written into a folder that a
// link points at. A missing one is created with a single mkdir, which relies on Contents existing,
// as open() already required.
Result<void, SigningError> prepareFolder(const BundleFolder &bundle)
{
    const QString path = bundle.path() + QLatin1Char('/') + folder;
    struct stat info {};
    // lstat also succeeds on a dangling link, so such a link counts as present and is refused
    // instead of being created over.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        if (!bundle.isFolder(folder))
            return SigningError::unsupportedFile(path);
        return {};
    }
    if (!QDir().mkdir(path))
        return SigningError::file(path, QStringLiteral("cannot create the folder"));
    return {};
}

} // namespace

// Stops at the first entry that cannot be hashed, a link that resolves outside the bundle, or an
// entry that is neither file nor link, so no partial list is ever returned.
Result<QVariantMap, SigningError> describe(const QString &bundlePath)
{
    const auto bundle = BundleFolder::open(bundlePath);
    if (!bundle)
        return SigningError::notABundle(bundlePath);
    // Info.plist is read by its plain path; a missing or unreadable plist and one without
    // CFBundleIdentifier all end as noIdentifier.
    const auto info = PropertyList::readDictionary(bundlePath + QStringLiteral("/Contents/Info.plist"));
    const QString identifier = info ? info->value(QStringLiteral("CFBundleIdentifier")).toString() : QString();
    if (identifier.isEmpty())
        return SigningError::noIdentifier(bundlePath);

    const auto entries = bundle->entries();
    // Entry error paths are relative to the bundle, hence the bundle path is put in front.
    if (!entries)
        return SigningError::file(bundlePath + QLatin1Char('/') + entries.error().path(), entries.error().reason());
    // Shared by every file so each hash reuses the same read buffer.
    std::vector<unsigned char> buffer;
    QVariantMap files;
    for (const BundleFolder::Entry &entry : *entries) {
        const QString fullPath = bundlePath + QLatin1Char('/') + entry.path;
        switch (entry.type) {
        case BundleFolder::Entry::Type::file: {
            const auto digest = bundle->sha256(entry.path, buffer);
            if (!digest)
                return SigningError::file(fullPath, digest.error().reason());
            // For example, an executable Contents/MacOS/app becomes {sha256: 64 lower-case hex
            // characters, executable: true}; the digest is ASCII, hence fromLatin1.
            files.insert(entry.path, QVariantMap{{QStringLiteral("sha256"), QString::fromLatin1(*digest)},
                                                 {QStringLiteral("executable"), entry.executable}});
            break;
        }
        case BundleFolder::Entry::Type::symlink:
            if (!bundle->staysInside(entry.path, entry.target))
                return SigningError::linkLeavesBundle(fullPath);
            // The target text is recorded exactly as it is, and only after staysInside has
            // confirmed it resolves within the bundle.
            files.insert(entry.path, QVariantMap{{QStringLiteral("symlink"), entry.target}});
            break;
        case BundleFolder::Entry::Type::other:
            return SigningError::unsupportedFile(fullPath);
        }
    }
    // This top-level shape, identifier plus files, is what CodeSignature reads back from
    // CodeResources.
    return QVariantMap{{QStringLiteral("identifier"), identifier}, {QStringLiteral("files"), files}};
}

// Loads the key (decrypting it with the passphrase when one is given), the first certificate of
// identity.certificate and any intermediates. It checks that key and certificate belong together,
// then returns the DER of a SHA-256 detached CMS SignedData over `data`.
Result<QByteArray, SigningError> signDetached(const QByteArray &data, const SigningIdentity &identity)
{
    using namespace openssl;
    bool locked = false;
    const KeyPtr key = readPrivateKey(identity.key, identity.passphrase, &locked);
    // A locked key means keyLocked when no passphrase was given and wrongPassphrase when one was;
    // any other unreadable key is badKey.
    if (!key && locked)
        return identity.passphrase ? SigningError::wrongPassphrase(identity.key) : SigningError::keyLocked(identity.key);
    if (!key)
        return SigningError::badKey(identity.key);
    const auto certificates = readCertificates(identity.certificate);
    if (certificates.empty())
        return SigningError::badCertificate(identity.certificate);
    // Only the first certificate in that file signs; any further certificates in it are not used.
    X509 *certificate = certificates.front().get();
    if (X509_check_private_key(certificate, key.get()) != 1) {
        takeError();
        return SigningError::keyMismatch(identity.certificate);
    }
    std::vector<X509Ptr> chain;
    // An empty chain path means no intermediates, but a named chain file that yields no
    // certificates is an error rather than a silent signature without them.
    if (!identity.chain.isEmpty()) {
        chain = readCertificates(identity.chain);
        if (chain.empty())
            return SigningError::badCertificate(identity.chain);
    }
    const CertificatesPtr extra = stackOf(chain);
    if (!extra)
        return SigningError::crypto(takeError());

    // CMS_PARTIAL leaves the structure open so the signer can be added with SHA-256 before
    // CMS_final hashes the data. CMS_BINARY keeps the bytes unconverted, matching the verifier's
    // own CMS_BINARY, and CMS_DETACHED keeps the content out of the output.
    const unsigned flags = CMS_BINARY | CMS_DETACHED | CMS_PARTIAL;
    const CmsPtr cms(CMS_sign(nullptr, nullptr, extra.get(), nullptr, flags));
    if (!cms || !CMS_add1_signer(cms.get(), certificate, key.get(), EVP_sha256(), flags))
        return SigningError::crypto(takeError());
    const BioPtr input = memoryReader(data);
    // CMS_final reads all of `data` through the memory BIO and computes the signature.
    if (!input || CMS_final(cms.get(), input.get(), nullptr, flags) != 1)
        return SigningError::crypto(takeError());
    const BioPtr output(BIO_new(BIO_s_mem()));
    // The DER is written into a memory BIO, whose bytes are returned.
    if (!output || i2d_CMS_bio(output.get(), cms.get()) != 1)
        return SigningError::crypto(takeError());
    return contents(output.get());
}

// The signature is made first, so a bad key or passphrase changes nothing on disk. The folder is
// then checked or created, any old Notarization is removed, and CodeResources and CodeSignature
// are written in that order. The bytes signed are exactly the bytes written as CodeResources.
Result<void, SigningError> writeSeal(const QString &bundlePath, const QVariantMap &resources,
                                     const SigningIdentity &identity)
{
    const auto bundle = BundleFolder::open(bundlePath);
    if (!bundle)
        return SigningError::notABundle(bundlePath);
    const QByteArray list = PropertyList::toXml(resources);
    const auto signature = signDetached(list, identity);
    if (!signature)
        return signature.error();
    if (auto ready = prepareFolder(*bundle); !ready)
        return ready;
    const QString notarization = bundlePath + QLatin1Char('/') + notarizationFile;
    // QFile::exists follows links, so a dangling link at Notarization would look absent; isSymLink
    // catches that case.
    if (QFile::exists(notarization) || QFileInfo(notarization).isSymLink()) {
        if (!QFile::remove(notarization))
            return SigningError::file(notarization, QStringLiteral("cannot remove the old notarisation"));
    }
    // CodeResources is written before CodeSignature, which is last.
    if (auto written = writeFile(bundlePath + QLatin1Char('/') + resourcesFile, list); !written)
        return written;
    return writeFile(bundlePath + QLatin1Char('/') + signatureFile, *signature);
}

Result<void, SigningError> sign(const QString &bundle, const SigningIdentity &identity)
{
    const auto resources = describe(bundle);
    if (!resources)
        return resources.error();
    return writeSeal(bundle, *resources, identity);
}

// Requires an existing seal: CodeSignature must be a regular file of at most 16 MiB reached
// without links, and the seal folder must be a real folder. The notary identity signs those bytes,
// and the result replaces any earlier Notarization.
Result<void, SigningError> notarize(const QString &bundlePath, const SigningIdentity &identity)
{
    const auto bundle = BundleFolder::open(bundlePath);
    if (!bundle)
        return SigningError::notABundle(bundlePath);
    const auto signature = bundle->readSmall(signatureFile, maxSignatureSize);
    if (!signature || !bundle->isFolder(folder))
        return SigningError::notSealed(bundlePath);
    const auto notarization = signDetached(*signature, identity);
    if (!notarization)
        return notarization.error();
    return writeFile(bundlePath + QLatin1Char('/') + notarizationFile, *notarization);
}

} // namespace kestu::BundleSeal
