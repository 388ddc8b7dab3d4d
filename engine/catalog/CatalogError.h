#pragma once

#include <QString>
#include <QtGlobal>

namespace kestu {

// The catalog subsystem's errors: reading a document, resolving a release's
// address, and a server's error answer.
class CatalogError {
public:
    enum class Kind { unreadable, newerFormat, badAddress, server };

    // `detail` describes the underlying parse error; it is for diagnostics only.
    static CatalogError unreadable(const QString &detail) { return {Kind::unreadable, detail, 0}; }
    static CatalogError newerFormat(qint64 format) { return {Kind::newerFormat, {}, format}; }
    static CatalogError badAddress(const QString &address) { return {Kind::badAddress, address, 0}; }
    static CatalogError server(int status) { return {Kind::server, {}, status}; }

    Kind kind() const { return m_kind; }
    // The text payload: the parse description of `unreadable`, the address of `badAddress`.
    const QString &text() const { return m_text; }
    // The number payload: the format of `newerFormat`, the HTTP status of `server`.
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
