#include "ProgramModuleError.h"

#include <QCoreApplication>

namespace kestu {

QString ProgramModuleError::message() const
{
    switch (m_kind) {
    case Kind::cannotLoad:
        break;
    case Kind::noEntry:
        return QCoreApplication::translate("ProgramModuleError",
                                           "En del af Kestu Vezuzudi (%1) hører til en anden udgave. "
                                           "Installér Kestu Vezuzudi igen.")
            .arg(m_path);
    }
    return QCoreApplication::translate("ProgramModuleError",
                                       "En del af Kestu Vezuzudi (%1) kan ikke indlæses: %2. "
                                       "Installér Kestu Vezuzudi igen.")
        .arg(m_path, m_reason);
}

} // namespace kestu
