#include "ProgramPartError.h"

#include <QCoreApplication>

namespace kestu {

QString ProgramPartError::message() const
{
    switch (m_kind) {
    case Kind::cannotLoad:
        break;
    case Kind::noEntry:
        return QCoreApplication::translate("ProgramPartError",
                                           "En del af Kestu Vezuzudi (%1) hører til en anden udgave. "
                                           "Installér Kestu Vezuzudi igen.")
            .arg(m_path);
    }
    return QCoreApplication::translate("ProgramPartError",
                                       "En del af Kestu Vezuzudi (%1) kan ikke indlæses: %2. "
                                       "Installér Kestu Vezuzudi igen.")
        .arg(m_path, m_reason);
}

} // namespace kestu
