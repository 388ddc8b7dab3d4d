/*
 * Turns an InstallError into text: name() gives a fixed identifier for each kind, and message() a
 * translated sentence for the user in which the stored first and second values fill the
 * placeholders.
 */
#include "InstallError.h"

#include <QCoreApplication>

namespace kestu {

// Each identifier spells the enumerator's own name, so it stays the same whatever the translation.
const char *InstallError::name(Kind kind)
{
    switch (kind) {
    case Kind::cannotOpen: return "cannotOpen";
    case Kind::wrongApp: return "wrongApp";
    case Kind::wrongVersion: return "wrongVersion";
    case Kind::damaged: return "damaged";
    case Kind::cannotWrite: return "cannotWrite";
    case Kind::checksum: return "checksum";
    case Kind::noApp: return "noApp";
    case Kind::notSigned: return "notSigned";
    case Kind::wrongPublisher: return "wrongPublisher";
    case Kind::linkOutside: return "linkOutside";
    case Kind::unusableName: return "unusableName";
    case Kind::tooLarge: return "tooLarge";
    case Kind::noSpace: return "noSpace";
    case Kind::linkedTarget: return "linkedTarget";
    }
    // Every enumerator returns above, so this is reached only by a kind value outside the enum; a
    // new kind needs a case here and in message().
    Q_UNREACHABLE();
}

QString InstallError::message() const
{
    // Texts are looked up under the "InstallError" context, so translations must use that context
    // and keep each placeholder.
    switch (m_kind) {
    case Kind::cannotOpen:
        return QCoreApplication::translate("InstallError", "Den hentede fil kunne ikke åbnes.");
    case Kind::wrongApp:
        // Kinds with one placeholder take m_first; for wrongApp it is the bundle identifier of the
        // first app found in the archive.
        return QCoreApplication::translate("InstallError", "Filen indeholder en anden app, end listen siger (%1).")
            .arg(m_first);
    case Kind::wrongVersion:
        // Only wrongVersion uses both values: m_first fills %1 and m_second fills %2.
        return QCoreApplication::translate("InstallError", "Filen indeholder version %1, ikke %2.")
            .arg(m_first, m_second);
    case Kind::damaged:
        return QCoreApplication::translate("InstallError", "Appen er ændret efter signeringen. Den er ikke installeret.");
    case Kind::cannotWrite:
        return QCoreApplication::translate("InstallError", "Der kan ikke skrives i %1.").arg(m_first);
    case Kind::checksum:
        return QCoreApplication::translate("InstallError", "Den hentede fil er ikke den, listen beskriver. Prøv igen.");
    case Kind::noApp:
        return QCoreApplication::translate("InstallError", "Der var ingen app i den hentede fil.");
    case Kind::notSigned:
        return QCoreApplication::translate("InstallError", "Appen er ikke signeret. Den er ikke installeret.");
    case Kind::wrongPublisher:
        return QCoreApplication::translate(
            "InstallError",
            "Appen er ikke signeret af QuorelApps og notariseret. Den er ikke installeret.");
    case Kind::linkOutside:
        // m_first is the escaping link reported by the containment check.
        return QCoreApplication::translate("InstallError",
                                           "Den hentede fil indeholder en henvisning, der peger ud af den (%1). "
                                           "Den er ikke installeret.")
            .arg(m_first);
    case Kind::unusableName:
        return QCoreApplication::translate("InstallError",
                                           "Listen giver appen et navn, der ikke kan bruges i et filnavn (\"%1\"). "
                                           "Den kan ikke installeres.")
            .arg(m_first);
    case Kind::tooLarge:
        // Here m_first is the archive's file name.
        return QCoreApplication::translate("InstallError",
                                           "%1 pakker sig ud til langt mere, end en app fylder. Den er ikke "
                                           "installeret.")
            .arg(m_first);
    // Here m_first is the folder that holds the unpack folder.
    case Kind::noSpace:
        return QCoreApplication::translate("InstallError",
                                           "Der er ikke plads nok på disken til appen (%1). Gør plads, og prøv igen.")
            .arg(m_first);
    case Kind::linkedTarget:
        return QCoreApplication::translate("InstallError",
                                           "%1 er et symbolsk link, ikke appen selv. Det følges og fjernes ikke, så "
                                           "appen er ikke installeret; flyt linket væk for at installere den.")
            .arg(m_first);
    }
    // As in name(), this is unreachable for any valid kind.
    Q_UNREACHABLE();
}

} // namespace kestu
