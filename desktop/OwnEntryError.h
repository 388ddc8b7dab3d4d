#pragma once

#include <QString>

namespace kestu {

// Why the launcher's own desktop entry or its icons were not put in place.
class OwnEntryError {
public:
    enum class Kind {
        // A file of that name that the launcher did not write (no X-Kestu-Bundle line):
        // the user's own, left as it is.
        notOurs,
        // A path a desktop entry cannot carry (a control character).
        unusablePath,
        // The file could not be written; `reason` is the system's.
        cannotWrite,
        // A folder on the way is a symbolic link: nothing is written through it.
        linked,
    };

    OwnEntryError(Kind kind, QString path, QString reason = {})
        : m_kind(kind), m_path(std::move(path)), m_reason(std::move(reason))
    {
    }

    Kind kind() const { return m_kind; }
    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }
    QString message() const;

    bool operator==(const OwnEntryError &) const = default;

private:
    Kind m_kind;
    QString m_path;
    QString m_reason;
};

} // namespace kestu
