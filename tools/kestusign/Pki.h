#pragma once

#include "seal/SigningError.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Certificates and keys for sealing bundles: the anchor, a Developer ID intermediate,
// developer, development and other-team leaves, and a notary. Each certificate is
// written as NAME.pem with its private key as NAME.key (readable by the owner only).
namespace kestu::Pki {

inline constexpr char developerIdMarker[] = "1.2.840.113635.100.6.2.6";
inline constexpr char applicationMarker[] = "1.2.840.113635.100.6.1.13";
inline constexpr char notaryMarker[] = "2.25.183478117788855747747308194012402878534";

// An extension carrying an empty value (ASN.1 NULL), as the markers do.
struct Marker {
    QByteArray oid;
    bool critical = true;
};

struct CertificateShape {
    QString commonName;
    QString unit; // organisational unit; none when empty
    bool authority = false;
    QList<Marker> markers;
    bool expired = false; // valid for a year that ended a year ago
};

// Makes a fresh EC P-256 key and a certificate for it, issued by NAME `issuer` of the
// same folder, or self-signed when `issuer` is empty.
Result<void, SigningError> issue(const QString &folder, const QString &name, const CertificateShape &shape,
                                 const QString &issuer = {});

// Writes the whole set into `folder` (created when missing): root (the anchor),
// intermediate (Developer ID), developer (team `team`), development (team `team`,
// no markers, issued by the root), otherteam (OU "OTHERTEAM1") and notary.
Result<void, SigningError> make(const QString &folder, const QString &team);

} // namespace kestu::Pki
