#pragma once

#include <QString>
#include <QtGlobal>

namespace kestu {

// The catalog subsystem's errors: reading a document, resolving a release's
// address, and a server's error answer.
class CatalogError {
public:
    enum class Kind {
        unreadable,
        newerFormat,
        badAddress,
        server,
        olderList,
        expired,
        badSignature,
        signatureMissing,
        unusableAddress,
    };

    // `detail` describes the underlying parse error; it is for diagnostics only.
    static CatalogError unreadable(const QString &detail) { return {Kind::unreadable, detail, 0}; }
    static CatalogError newerFormat(qint64 format) { return {Kind::newerFormat, {}, format}; }
    static CatalogError badAddress(const QString &address) { return {Kind::badAddress, address, 0}; }
    // The catalog's own address, as configured, cannot be used.
    static CatalogError unusableAddress(const QString &text) { return {Kind::unusableAddress, text, 0}; }
    static CatalogError server(int status) { return {Kind::server, {}, status}; }
    // A signed list whose serial is below the highest seen from its address.
    static CatalogError olderList(qint64 serial) { return {Kind::olderList, {}, serial}; }
    // A signed list past its `expires` moment (or with none that reads).
    static CatalogError expired() { return {Kind::expired, {}, 0}; }
    // A signature that does not read, does not match the list or is not the publisher's.
    static CatalogError badSignature(const QString &detail) { return {Kind::badSignature, detail, 0}; }
    // An unsigned list from an address that has given a signed one.
    static CatalogError signatureMissing() { return {Kind::signatureMissing, {}, 0}; }

    Kind kind() const { return m_kind; }
    // The text payload: the parse description of `unreadable`, the address of
    // `badAddress` and `unusableAddress`, what failed for `badSignature`.
    const QString &text() const { return m_text; }
    // The number payload: the format of `newerFormat`, the HTTP status of `server`, the
    // list's serial for `olderList`.
    qint64 number() const { return m_number; }

    // The user-facing message in the interface language.
    QString message() const;

    bool operator==(const CatalogError &) const = default;

private:
    CatalogError(Kind kind, QString text, qint64 number)
        : m_kind(kind), m_text(std::move(text)), m_number(number) {}

    Kind m_kind;
    QString m_text;
    qint64 m_number;
};

} // namespace kestu
