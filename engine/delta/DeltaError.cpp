/*
 * Maps each error kind to a fixed identifier and to a user-facing message translated through
 * QCoreApplication under the context "DeltaError". Every message except those for damaged and
 * tooLarge puts the subject in place of %1.
 */
#include "DeltaError.h"

#include <QCoreApplication>

namespace kestu {

// One fixed identifier per kind, spelled like its enumerator and never translated.
const char *DeltaError::name(Kind kind)
{
    switch (kind) {
    case Kind::damaged: return "damaged";
    case Kind::unusableName: return "unusableName";
    case Kind::linkOutside: return "linkOutside";
    case Kind::tooLarge: return "tooLarge";
    case Kind::noSpace: return "noSpace";
    case Kind::cannotRead: return "cannotRead";
    case Kind::cannotWrite: return "cannotWrite";
    case Kind::notProven: return "notProven";
    }
    // Reached only with a value outside the enumeration; every listed kind returns above.
    Q_UNREACHABLE();
}

// The source text is also the lookup key for translations, so changing it separates it from any
// existing translation.
QString DeltaError::message() const
{
    switch (m_kind) {
    case Kind::damaged:
        return QCoreApplication::translate("DeltaError", "Opdateringsfilen er beskadiget.");
    case Kind::unusableName:
        return QCoreApplication::translate("DeltaError",
                                           "Opdateringsfilen vil skrive uden for appen (\"%1\").")
            .arg(m_subject);
    case Kind::linkOutside:
        return QCoreApplication::translate("DeltaError",
                                           "Opdateringsfilen indeholder en henvisning, der peger ud af appen (%1).")
            .arg(m_subject);
    case Kind::tooLarge:
        return QCoreApplication::translate("DeltaError", "Opdateringsfilen giver langt mere, end appen kan fylde.");
    case Kind::noSpace:
        return QCoreApplication::translate("DeltaError", "Der er ikke plads nok på disken (%1).").arg(m_subject);
    case Kind::cannotRead:
        return QCoreApplication::translate("DeltaError", "%1 i den installerede app kan ikke læses.").arg(m_subject);
    case Kind::cannotWrite:
        return QCoreApplication::translate("DeltaError", "Der kan ikke skrives i %1.").arg(m_subject);
    case Kind::notProven:
        return QCoreApplication::translate("DeltaError",
                                           "Opdateringsfilen giver ikke den nye version fil for fil (%1).")
            .arg(m_subject);
    }
    Q_UNREACHABLE();
}

} // namespace kestu
