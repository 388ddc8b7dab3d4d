#pragma once

#include "SigningError.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kestu {

// Who signs: a PEM private key, its PEM certificate, and optionally a PEM file of
// intermediate certificates to carry along. An encrypted key is opened with
// `passphrase`; none is ever asked for on the terminal.
struct SigningIdentity {
    QString key;
    QString certificate;
    QString chain;
    std::optional<QByteArray> passphrase = std::nullopt;

    bool operator==(const SigningIdentity &) const = default;
};

// Writing the seal that an app bundle carries in Contents/_CodeSignature: the list of
// its files (CodeResources), a signature over that list (CodeSignature) and, from a
// notary, a signature over that signature (Notarization).
namespace BundleSeal {

inline const QString folder = QStringLiteral("Contents/_CodeSignature");
inline const QString resourcesFile = QStringLiteral("Contents/_CodeSignature/CodeResources");
inline const QString signatureFile = QStringLiteral("Contents/_CodeSignature/CodeSignature");
inline const QString notarizationFile = QStringLiteral("Contents/_CodeSignature/Notarization");

// The resource list of the bundle as it is on disk: `identifier` from Info.plist and
// `files`, each path with its `sha256` and `executable`, or its `symlink` target.
// Refuses links that leave the bundle and anything that is not a file or link.
Result<QVariantMap, SigningError> describe(const QString &bundle);

// A detached DER CMS SignedData over `data`, SHA-256, carrying the certificate and
// the chain.
Result<QByteArray, SigningError> signDetached(const QByteArray &data, const SigningIdentity &identity);

// Writes `resources` as CodeResources (XML property list) and the signature over its
// bytes as CodeSignature; removes any Notarization.
Result<void, SigningError> writeSeal(const QString &bundle, const QVariantMap &resources,
                                     const SigningIdentity &identity);

// describe() then writeSeal(): seals the bundle as it is.
Result<void, SigningError> sign(const QString &bundle, const SigningIdentity &identity);

// Writes Notarization, a signature over the bundle's CodeSignature.
Result<void, SigningError> notarize(const QString &bundle, const SigningIdentity &identity);

} // namespace BundleSeal

} // namespace kestu
