#pragma once

#include <QString>

namespace kestu {

// Why a module of the program in the bundle's Contents/Frameworks could not be entered.
class ProgramModuleError {
public:
    enum class Kind {
        // The library is missing or does not load; `reason` is the loader's.
        cannotLoad,
        // The library loads but has no entry point: it belongs to another build.
        noEntry,
    };

    ProgramModuleError(Kind kind, QString path, QString reason = {})
        : m_kind(kind), m_path(std::move(path)), m_reason(std::move(reason))
    {
    }

    Kind kind() const { return m_kind; }
    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }
    QString message() const;

    bool operator==(const ProgramModuleError &) const = default;

private:
    Kind m_kind;
    QString m_path;
    QString m_reason;
};

} // namespace kestu
