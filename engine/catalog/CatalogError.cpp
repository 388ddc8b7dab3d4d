#include "CatalogError.h"

#include <QCoreApplication>

namespace kestu {

QString CatalogError::message() const
{
    switch (m_kind) {
    case Kind::unreadable:
        return QCoreApplication::translate("CatalogError", "Listen over apps kunne ikke læses.");
    case Kind::newerFormat:
        return QCoreApplication::translate("CatalogError",
                                           "Listen er lavet til en nyere Kestu Vezuzudi. Opdater Kestu Vezuzudi først.");
    case Kind::badAddress:
        return QCoreApplication::translate("CatalogError", "Adressen i listen kan ikke bruges: %1").arg(m_text);
    case Kind::unusableAddress:
        return QCoreApplication::translate("CatalogError", "Adressen kan ikke bruges: %1").arg(m_text);
    case Kind::server:
        return QCoreApplication::translate("CatalogError", "Serveren svarede med fejl %1.").arg(m_number);
    case Kind::olderList:
        return QCoreApplication::translate("CatalogError", "Listen er ældre end den, du har.");
    case Kind::expired:
        return QCoreApplication::translate("CatalogError", "Listen er udløbet.");
    case Kind::badSignature:
        return QCoreApplication::translate("CatalogError", "Listens signatur holder ikke.");
    case Kind::signatureMissing:
        return QCoreApplication::translate("CatalogError", "Listen er ikke signeret, men det har den været før.");
    }
    Q_UNREACHABLE();
}

} // namespace kestu
