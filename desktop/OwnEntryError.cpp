/*
 * Turns an OwnEntryError into a translated message for the user that names the path and, for a
 * failed write, also the system's reason.
 */
#include "OwnEntryError.h"

#include <QCoreApplication>

namespace kestu {

QString OwnEntryError::message() const
{
    switch (m_kind) {
    case Kind::notOurs:
        return QCoreApplication::translate("OwnEntryError",
                                           "%1 er ikke skrevet af Kestu Vezuzudi og bliver ikke ændret.")
            .arg(m_path);
    case Kind::unusablePath:
        return QCoreApplication::translate("OwnEntryError", "Stien %1 kan ikke stå i en skrivebordsfil.").arg(m_path);
    case Kind::linked:
        return QCoreApplication::translate("OwnEntryError",
                                           "%1 er et symbolsk link. Kestu Vezuzudi skriver ikke gennem det.")
            .arg(m_path);
    // cannotWrite has no message of its own here: it falls out of the switch to the one message
    // that also carries the reason, as would any kind the switch does not match.
    case Kind::cannotWrite:
        break;
    }
    return QCoreApplication::translate("OwnEntryError", "%1 kan ikke skrives: %2").arg(m_path, m_reason);
}

} // namespace kestu
