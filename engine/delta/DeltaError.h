#pragma once

#include <QString>

namespace kestu {

// Why a patch could not be made or applied. The launcher falls back to the full
// release on any of them; the publisher stops with the message.
class DeltaError {
public:
    enum class Kind {
        damaged,      // not a patch, cut short, or data that does not decode
        unusableName, // an entry name that would land outside the bundle
        linkOutside,  // a link whose target leaves the bundle
        tooLarge,     // more bytes or entries than the release can unpack to
        noSpace,      // the volume is full
        cannotRead,   // a file of the old copy is missing or unreadable
        cannotWrite,  // the patch or the new copy cannot be written
        notProven,    // the publisher's own patch does not give the new bundle
    };

    static DeltaError damaged(const QString &detail) { return {Kind::damaged, detail}; }
    static DeltaError unusableName(const QString &name) { return {Kind::unusableName, name}; }
    static DeltaError linkOutside(const QString &path) { return {Kind::linkOutside, path}; }
    static DeltaError tooLarge(const QString &detail) { return {Kind::tooLarge, detail}; }
    static DeltaError noSpace(const QString &folder) { return {Kind::noSpace, folder}; }
    static DeltaError cannotRead(const QString &path) { return {Kind::cannotRead, path}; }
    static DeltaError cannotWrite(const QString &path) { return {Kind::cannotWrite, path}; }
    static DeltaError notProven(const QString &detail) { return {Kind::notProven, detail}; }

    Kind kind() const { return m_kind; }
    // The entry, path or detail the case names.
    const QString &subject() const { return m_subject; }

    static const char *name(Kind kind);
    const char *name() const { return name(m_kind); }
    // The user-facing message in the interface language.
    QString message() const;

    bool operator==(const DeltaError &) const = default;

private:
    DeltaError(Kind kind, QString subject) : m_kind(kind), m_subject(std::move(subject)) {}

    Kind m_kind;
    QString m_subject;
};

} // namespace kestu
