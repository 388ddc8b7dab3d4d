/*
 * Turns a SigningError into a translatable message for the user, choosing the text by kind and
 * filling in the path or reason it carries.
 */
#include "SigningError.h"

#include "platform/FileError.h"

#include <QCoreApplication>

namespace kestu {

QString SigningError::message() const
{
    switch (m_kind) {
    case Kind::notABundle:
        // Each text is looked up under the "SigningError" context so a translation can replace it;
        // %1 takes the path.
        return QCoreApplication::translate("SigningError", "%1 er ikke en app-pakke.").arg(m_path);
    case Kind::noIdentifier:
        return QCoreApplication::translate("SigningError", "App-pakken %1 har intet CFBundleIdentifier i Info.plist.")
            .arg(m_path);
    case Kind::linkLeavesBundle:
        return QCoreApplication::translate("SigningError", "Linket %1 peger ud af app-pakken.").arg(m_path);
    case Kind::unsupportedFile:
        return QCoreApplication::translate("SigningError", "%1 er hverken en fil, en mappe eller et link.").arg(m_path);
    case Kind::notSealed:
        return QCoreApplication::translate("SigningError", "App-pakken %1 er ikke signeret endnu.").arg(m_path);
    case Kind::badKey:
        return QCoreApplication::translate("SigningError", "Nøglen i %1 kan ikke læses.").arg(m_path);
    case Kind::badCertificate:
        return QCoreApplication::translate("SigningError", "Certifikaterne i %1 kan ikke læses.").arg(m_path);
    case Kind::keyMismatch:
        return QCoreApplication::translate("SigningError", "Nøglen passer ikke til certifikatet i %1.").arg(m_path);
    case Kind::file:
        // File errors take their text from FileError, which gets both the path and the platform's
        // reason.
        return FileError(m_path, m_reason).message();
    case Kind::keyLocked:
        return QCoreApplication::translate("SigningError",
                                           "Nøglen i %1 er krypteret. Giv nøglekoden i en fil med -nøglekode <fil> "
                                           "eller i miljøvariablen KESTU_NOEGLEKODE.")
            .arg(m_path);
    case Kind::wrongPassphrase:
        return QCoreApplication::translate("SigningError", "Nøglekoden åbner ikke nøglen i %1.").arg(m_path);
    case Kind::crypto:
        // The crypto kind has no path; its message shows the library's description, held in the
        // reason.
        return QCoreApplication::translate("SigningError", "Signeringen mislykkedes: %1").arg(m_reason);
    }
    // Every kind returns inside the switch, so only a value outside the enum gets here.
    Q_UNREACHABLE();
}

} // namespace kestu
