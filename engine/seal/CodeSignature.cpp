/*
 * Verifies an app bundle's seal against a trust policy. check() reads CodeResources and
 * CodeSignature through BundleFolder and has checkSignature() confirm that the CMS signature
 * covers the list's exact bytes. checkFiles() then compares every listed path with the files on
 * disk, and the sealed identifier is matched against Info.plist. Only after that is the signer's
 * chain built to the policy's anchors and tested clause by clause in meets(), with notarisation
 * checked only when a clause asks for it. verifyDetached() applies the same signature and
 * requirement steps to bytes in memory, and both entry points clear this thread's OpenSSL error
 * queue before returning.
 */
#include "CodeSignature.h"

#include "BundleFolder.h"
#include "BundleSeal.h"
#include "OpenSsl.h"
#include "Requirement.h"
#include "platform/PropertyList.h"

#include <functional>
#include <QSet>

#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace kestu::CodeSignature {

namespace {

using namespace openssl;

// Certificate extension identifiers that acceptMarkers tolerates when they are marked critical;
// isNotarized also requires the notary one on the notary's certificate.
const char developerIdMarker[] = "1.2.840.113635.100.6.2.6";
const char applicationMarker[] = "1.2.840.113635.100.6.1.13";
const char notaryMarker[] = "2.25.183478117788855747747308194012402878534";

// Caps passed to readSmall; a larger file fails with EFBIG and is reported as an unreadable seal.
constexpr qint64 maxResourcesSize = 64 * 1024 * 1024;
constexpr qint64 maxSignatureSize = 16 * 1024 * 1024;

// A signature whose bytes verify over its content; the signer's chain is not judged yet.
struct CheckedSignature {
    CmsPtr cms;
    X509 *signer = nullptr; // owned by `cms`
};

// `trusted` is true only when anchors were given and verification succeeded. Clauses on
// certificate fields and units read `certificates` whether or not the chain is trusted.
struct Chain {
    bool trusted = false;
    CertificatesPtr certificates; // from the leaf up, as far as it could be built
};

// Marker extensions are marked critical by their issuers; OpenSSL does not know them.
int acceptMarkers(int ok, X509_STORE_CTX *context)
{
    // Success, and every error other than an unhandled critical extension, is passed through
    // unchanged.
    if (ok || X509_STORE_CTX_get_error(context) != X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION)
        return ok;
    X509 *certificate = X509_STORE_CTX_get_current_cert(context);
    if (!certificate)
        return 0;
    const int count = X509_get_ext_count(certificate);
    for (int i = 0; i < count; ++i) {
        X509_EXTENSION *extension = X509_get_ext(certificate, i);
        // Non-critical extensions and those OpenSSL supports cannot be the cause, so they are
        // skipped.
        if (!X509_EXTENSION_get_critical(extension) || X509_supported_extension(extension))
            continue;
        const QByteArray oid = oidText(X509_EXTENSION_get_object(extension));
        // A single unknown critical extension outside the three markers keeps the failure.
        if (oid != developerIdMarker && oid != applicationMarker && oid != notaryMarker)
            return 0;
    }
    // Clearing the error lets verification continue past this certificate.
    X509_STORE_CTX_set_error(context, X509_V_OK);
    return 1;
}

// Insists on signed-data with detached content, exactly one signer and a SHA-256 digest, with no
// bytes after the DER. It verifies the signature over `content` but leaves the signer's
// certificate unjudged (CMS_NO_SIGNER_CERT_VERIFY) for buildChain; `contentName` only appears in
// error text.
Result<CheckedSignature, QString> checkSignature(const QByteArray &der, const QByteArray &content,
                                                 const QString &contentName)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    const unsigned char *end = bytes + der.size();
    CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &bytes, long(der.size())));
    // d2i advances `bytes` past what it parsed, so stopping short of `end` means trailing data,
    // which is refused.
    if (!cms || bytes != end)
        return QStringLiteral("signature is not readable");
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed || CMS_is_detached(cms.get()) != 1)
        return QStringLiteral("signature is not a detached signed-data structure");
    STACK_OF(CMS_SignerInfo) *signers = CMS_get0_SignerInfos(cms.get());
    if (!signers || sk_CMS_SignerInfo_num(signers) != 1)
        return QStringLiteral("signature does not have exactly one signer");
    X509_ALGOR *digest = nullptr;
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(signers, 0), nullptr, nullptr, &digest, nullptr);
    const ASN1_OBJECT *digestType = nullptr;
    if (digest)
        X509_ALGOR_get0(&digestType, nullptr, nullptr, digest);
    // A signer that names no digest algorithm counts as not SHA-256.
    if (!digestType || OBJ_obj2nid(digestType) != NID_sha256)
        return QStringLiteral("signature does not use SHA-256");

    // The content goes in behind a buffer: given a memory BIO itself, OpenSSL 3.0's
    // CMS_verify copies it into one of its own and leaks that copy when the signature
    // names no digest algorithm, which a hostile seal could repeat at will.
    BioPtr input = memoryReader(content);
    if (BIO *buffer = input ? BIO_new(BIO_f_buffer()) : nullptr)
        input.reset(BIO_push(buffer, input.release()));
    else
        input.reset();
    // CMS_BINARY matches the signing side, so the bytes are compared without line-ending
    // conversion.
    if (!input || CMS_verify(cms.get(), nullptr, nullptr, input.get(), nullptr,
                             CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1)
        return QStringLiteral("signature does not match %1").arg(contentName);
    // The returned stack is freed but its certificates stay owned by cms, so `signer` is valid
    // only as long as the cms moved into the result.
    const BorrowedCertificatesPtr signerCertificates(CMS_get0_signers(cms.get()));
    if (!signerCertificates || sk_X509_num(signerCertificates.get()) != 1)
        return QStringLiteral("signature does not carry its signer's certificate");
    X509 *signer = sk_X509_value(signerCertificates.get(), 0);
    return CheckedSignature{std::move(cms), signer};
}

// Collects every certificate from every anchor file; a file that yields none adds nothing, and
// with no anchors at all buildChain never reports trust.
std::vector<X509Ptr> readAnchors(const QStringList &files)
{
    std::vector<X509Ptr> anchors;
    for (const QString &file : files) {
        for (X509Ptr &certificate : readCertificates(file))
            anchors.push_back(std::move(certificate));
    }
    return anchors;
}

// The signer's chain through the signature's certificates to an anchor. Validity
// dates are not checked: a seal stays good after its certificate expires.
Chain buildChain(X509 *signer, CMS_ContentInfo *cms, const std::vector<X509Ptr> &anchors)
{
    Chain chain;
    // The certificates carried in the signature serve only as untrusted intermediates; only
    // anchors go into the store.
    const CertificatesPtr untrusted(CMS_get1_certs(cms));
    const StorePtr store(X509_STORE_new());
    const StoreContextPtr context(X509_STORE_CTX_new());
    if (!store || !context)
        return chain;
    for (const X509Ptr &anchor : anchors)
        X509_STORE_add_cert(store.get(), anchor.get());
    // Any certificate in the anchor file is an anchor, self-signed or not.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_NO_CHECK_TIME | X509_V_FLAG_PARTIAL_CHAIN);
    // acceptMarkers is consulted at every verification step, letting the marker extensions
    // through.
    X509_STORE_set_verify_cb(store.get(), acceptMarkers);
    // A failed init returns a chain with no certificates, so every certificate clause then fails.
    if (X509_STORE_CTX_init(context.get(), store.get(), signer, untrusted.get()) != 1)
        return chain;
    // Purpose checks are turned off; what the signer may do is judged by the requirement's clauses
    // instead.
    X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_ANY);
    // With no anchors the short-circuit skips verification entirely.
    chain.trusted = !anchors.empty() && X509_verify_cert(context.get()) == 1;
    chain.certificates.reset(X509_STORE_CTX_get1_chain(context.get()));
    // A failed verification leaves errors in the queue; they are dropped so they cannot show up in
    // later OpenSSL calls on this thread.
    ERR_clear_error();
    return chain;
}

// Position 0 is the signer, counting upward, and the root value picks the last certificate. For a
// chain of 3, root gives index 2, while position 3 or a negative position gives null.
X509 *certificateAt(const Chain &chain, int position)
{
    const int count = chain.certificates ? sk_X509_num(chain.certificates.get()) : 0;
    if (position == Requirement::Clause::root)
        position = count - 1;
    if (position < 0 || position >= count)
        return nullptr;
    return sk_X509_value(chain.certificates.get(), position);
}

// Compares every OU entry of the subject, not just the first, exactly and case-sensitively;
// entries that cannot be converted to UTF-8 are skipped.
bool hasUnit(X509 *certificate, const QString &unit)
{
    const X509_NAME *name = X509_get_subject_name(certificate);
    for (int i = X509_NAME_get_index_by_NID(name, NID_organizationalUnitName, -1); i >= 0;
         i = X509_NAME_get_index_by_NID(name, NID_organizationalUnitName, i)) {
        unsigned char *text = nullptr;
        const int length = ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i)));
        if (length < 0)
            continue;
        const bool equal = QString::fromUtf8(reinterpret_cast<const char *>(text), length) == unit;
        // The UTF-8 copy belongs to the caller and is freed before the result is used.
        OPENSSL_free(text);
        if (equal)
            return true;
    }
    return false;
}

// A notary's signature over CodeSignature, by a certificate that carries the notary
// marker and chains to an anchor.
bool isNotarized(const BundleFolder &bundle, const QByteArray &signature, const std::vector<X509Ptr> &anchors)
{
    // A missing, oversized or link-reached Notarization means not notarised rather than damaged.
    const auto notarization = bundle.readSmall(BundleSeal::notarizationFile, maxSignatureSize);
    if (!notarization)
        return false;
    // The notary's signature must cover the exact CodeSignature bytes of this seal, so a
    // Notarization left from an earlier seal fails here.
    const auto checked = checkSignature(*notarization, signature, BundleSeal::signatureFile);
    if (!checked)
        return false;
    // The marker is required on the notary's own certificate, and its chain is judged against the
    // same anchors as the app signer's.
    return hasExtension(checked->signer, notaryMarker) && buildChain(checked->signer, checked->cms.get(), anchors).trusted;
}

// First compares the sets of paths, reporting an added file before a missing one, and only then
// checks each entry's type, execute bit, link target or hash. An added or missing path is
// therefore found without reading any file.
Result<void, InstallError> checkFiles(const BundleFolder &bundle, const QVariantMap &files)
{
    const auto entries = bundle.entries();
    if (!entries)
        return InstallError::damaged(QStringLiteral("file unreadable: %1 (%2)").arg(entries.error().path(),
                                                                                     entries.error().reason()));
    QSet<QString> present;
    for (const BundleFolder::Entry &entry : *entries) {
        present.insert(entry.path);
        if (!files.contains(entry.path))
            return InstallError::damaged(QStringLiteral("file added: %1").arg(entry.path));
    }
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        if (!present.contains(it.key()))
            return InstallError::damaged(QStringLiteral("file missing: %1").arg(it.key()));
    }

    std::vector<unsigned char> buffer;
    for (const BundleFolder::Entry &entry : *entries) {
        // A listed value that is not a map becomes an empty map, which falls to the
        // unreadable-list branch.
        const QVariantMap sealed = files.value(entry.path).toMap();
        if (entry.type == BundleFolder::Entry::Type::other)
            return InstallError::damaged(QStringLiteral("unsupported file type: %1").arg(entry.path));
        // When both keys are present, the symlink key takes precedence.
        if (sealed.contains(QStringLiteral("symlink"))) {
            if (entry.type != BundleFolder::Entry::Type::symlink
                || entry.target != sealed.value(QStringLiteral("symlink")).toString())
                return InstallError::damaged(QStringLiteral("symbolic link modified: %1").arg(entry.path));
            // Resolution depends on the tree as it is now, so whether the link stays inside the
            // bundle is checked again on disk.
            if (!bundle.staysInside(entry.path, entry.target))
                return InstallError::damaged(QStringLiteral("symbolic link leaves the bundle: %1").arg(entry.path));
        } else if (sealed.contains(QStringLiteral("sha256"))) {
            if (entry.type != BundleFolder::Entry::Type::file)
                return InstallError::damaged(QStringLiteral("file modified: %1").arg(entry.path));
            // A missing executable key reads as false.
            if (entry.executable != sealed.value(QStringLiteral("executable")).toBool())
                return InstallError::damaged(QStringLiteral("execute bit changed: %1").arg(entry.path));
            const auto digest = bundle.sha256(entry.path, buffer);
            if (!digest)
                return InstallError::damaged(QStringLiteral("file unreadable: %1 (%2)").arg(entry.path,
                                                                                           digest.error().reason()));
            // The sealed digest is lower-cased so upper-case hex in the list still matches.
            if (QString::fromLatin1(*digest) != sealed.value(QStringLiteral("sha256")).toString().toLower())
                return InstallError::damaged(QStringLiteral("file modified: %1").arg(entry.path));
        } else {
            return InstallError::damaged(QStringLiteral("sealed resource list is not readable"));
        }
    }
    return {};
}

// Whether the signer's chain meets every clause of the requirement.
bool meets(const Requirement &requirement, const Chain &chain, const std::function<bool()> &notarized)
{
    // Clauses must all hold, and the first that fails ends the loop, so a later notarized clause
    // is never evaluated.
    for (const Requirement::Clause &clause : requirement.clauses) {
        bool holds = false;
        switch (clause.kind) {
        case Requirement::Clause::Kind::anchorAppleGeneric:
            holds = chain.trusted;
            break;
        case Requirement::Clause::Kind::certificateField: {
            X509 *certificate = certificateAt(chain, clause.certificate);
            // The clause text, in Latin-1, names the extension looked for on that certificate.
            holds = certificate && hasExtension(certificate, clause.text.toLatin1().constData());
            break;
        }
        case Requirement::Clause::Kind::certificateUnit: {
            X509 *certificate = certificateAt(chain, clause.certificate);
            holds = certificate && hasUnit(certificate, clause.text);
            break;
        }
        case Requirement::Clause::Kind::notarized:
            holds = notarized();
            break;
        }
        if (!holds)
            return false;
    }
    return true;
}

// Everything up to the requirement test checks integrity and fails as damaged; only a sound seal
// whose signer does not meet the requirement gives wrongPublisher.
Result<void, InstallError> check(const QString &bundlePath, const TrustPolicy &policy)
{
    const auto bundle = BundleFolder::open(bundlePath);
    if (!bundle)
        return InstallError::notSigned();
    const auto requirement = Requirement::compile(policy.requirement());
    if (!requirement)
        return InstallError::notSigned();

    // The seal: the list of files, the signature over it, and the files themselves.
    int resourcesError = 0, signatureError = 0;
    const auto resources = bundle->readSmall(BundleSeal::resourcesFile, maxResourcesSize, &resourcesError);
    const auto signature = bundle->readSmall(BundleSeal::signatureFile, maxSignatureSize, &signatureError);
    if (!resources || !signature) {
        // When both files fail, the CodeResources error is the one reported.
        const int error = resources ? signatureError : resourcesError;
        // A seal reached only through a link is no seal of this bundle.
        if (error == ENOENT || error == ENOTDIR || error == ELOOP)
            return InstallError::damaged(QStringLiteral("code object is not signed at all"));
        // EFBIG and other read errors land here. For example, a 70 MiB CodeResources exceeds
        // maxResourcesSize and is reported with EFBIG's message.
        return InstallError::damaged(QStringLiteral("seal is not readable: %1 (%2)")
                                         .arg(resources ? BundleSeal::signatureFile : BundleSeal::resourcesFile,
                                              QString::fromLocal8Bit(std::strerror(error))));
    }
    // The signature is checked before the list is parsed, so the parser only ever sees signed
    // bytes.
    const auto checked = checkSignature(*signature, *resources, BundleSeal::resourcesFile);
    if (!checked)
        return InstallError::damaged(checked.error());

    const auto list = PropertyList::parse(*resources);
    // The list must be a dictionary whose `files` value is itself a dictionary.
    if (!list || list->typeId() != QMetaType::QVariantMap
        || list->toMap().value(QStringLiteral("files")).typeId() != QMetaType::QVariantMap)
        return InstallError::damaged(QStringLiteral("sealed resource list is not readable"));
    const QVariantMap sealed = list->toMap();
    if (auto files = checkFiles(*bundle, sealed.value(QStringLiteral("files")).toMap()); !files)
        return files;

    // Info.plist is an ordinary file of the bundle, so checkFiles has already tied its contents to
    // the seal before this comparison.
    const auto info = PropertyList::readDictionary(bundlePath + QStringLiteral("/Contents/Info.plist"));
    const QString expected = info ? info->value(QStringLiteral("CFBundleIdentifier")).toString() : QString();
    const QString identifier = sealed.value(QStringLiteral("identifier")).toString();
    // An empty sealed identifier fails even when Info.plist also lacks one.
    if (identifier.isEmpty() || identifier != expected)
        return InstallError::damaged(
            QStringLiteral("identifier \"%1\" does not match Info.plist (\"%2\")").arg(identifier, expected));

    // The requirement, against the signer's chain.
    const auto anchors = readAnchors(policy.anchors);
    const Chain chain = buildChain(checked->signer, checked->cms.get(), anchors);
    // Memoised so the notarisation is read and checked at most once, however many clauses ask for
    // it.
    std::optional<bool> notarized;
    const bool holds = meets(*requirement, chain, [&] {
        if (!notarized)
            notarized = isNotarized(*bundle, *signature, anchors);
        return *notarized;
    });
    if (!holds)
        return InstallError::wrongPublisher();
    return {};
}

} // namespace

// Every return path of check() passes through here, so the error queue is cleared whatever the
// outcome.
Result<void, InstallError> verify(const QString &bundlePath, const TrustPolicy &policy)
{
    auto result = check(bundlePath, policy);
    ERR_clear_error(); // leave this thread's error queue as it was found
    return result;
}

// Follows the signature and requirement steps of check() without any files or identifier.
Result<void, InstallError> verifyDetached(QByteArrayView content, QByteArrayView signature, const TrustPolicy &policy)
{
    const auto requirement = Requirement::compile(policy.requirement());
    if (!requirement)
        return InstallError::notSigned();
    Result<void, InstallError> result;
    // An oversized signature is refused before either buffer is copied.
    if (signature.size() > maxSignatureSize) {
        result = InstallError::damaged(QStringLiteral("signature is not readable"));
    } else if (const auto checked = checkSignature(signature.toByteArray(), content.toByteArray(), QStringLiteral("the list"));
               !checked) {
        result = InstallError::damaged(checked.error());
    } else {
        const Chain chain = buildChain(checked->signer, checked->cms.get(), readAnchors(policy.anchors));
        // A list has no notarisation: a policy that asks for one is never met.
        if (!meets(*requirement, chain, [] { return false; }))
            result = InstallError::wrongPublisher();
    }
    ERR_clear_error();
    return result;
}

} // namespace kestu::CodeSignature
