#pragma once

#include <QString>

namespace kestu {

// Why a bundle could not be sealed or notarised, or a signing identity not made.
class SigningError {
public:
    enum class Kind { notABundle, noIdentifier, linkLeavesBundle, unsupportedFile, notSealed, badKey,
                      badCertificate, keyMismatch, file, crypto, keyLocked,
                      wrongPassphrase };

    static SigningError notABundle(const QString &path) { return {Kind::notABundle, path, {}}; }
    static SigningError noIdentifier(const QString &path) { return {Kind::noIdentifier, path, {}}; }
    static SigningError linkLeavesBundle(const QString &path) { return {Kind::linkLeavesBundle, path, {}}; }
    static SigningError unsupportedFile(const QString &path) { return {Kind::unsupportedFile, path, {}}; }
    static SigningError notSealed(const QString &path) { return {Kind::notSealed, path, {}}; }
    static SigningError badKey(const QString &path) { return {Kind::badKey, path, {}}; }
    static SigningError badCertificate(const QString &path) { return {Kind::badCertificate, path, {}}; }
    static SigningError keyMismatch(const QString &path) { return {Kind::keyMismatch, path, {}}; }
    // An encrypted key, and no pass phrase to open it with.
    static SigningError keyLocked(const QString &path) { return {Kind::keyLocked, path, {}}; }
    // An encrypted key that the pass phrase given does not open.
    static SigningError wrongPassphrase(const QString &path) { return {Kind::wrongPassphrase, path, {}}; }
    static SigningError file(const QString &path, const QString &reason) { return {Kind::file, path, reason}; }
    // `detail` is the cryptographic library's own description.
    static SigningError crypto(const QString &detail) { return {Kind::crypto, {}, detail}; }

    Kind kind() const { return m_kind; }
    // The file or folder concerned (empty for `crypto`).
    const QString &path() const { return m_path; }
    // The platform's or library's explanation (`file`, `crypto`).
    const QString &reason() const { return m_reason; }

    QString message() const;

    bool operator==(const SigningError &) const = default;

private:
    SigningError(Kind kind, QString path, QString reason)
        : m_kind(kind), m_path(std::move(path)), m_reason(std::move(reason)) {}

    Kind m_kind;
    QString m_path;
    QString m_reason;
};

} // namespace kestu
