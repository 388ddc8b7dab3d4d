/*
 * Builds the errors that explain why an app gets no menu entry, or why an entry or icon was not
 * written or removed, and turns them into text for logs and for the interface. Each factory goes
 * through the private constructor, which passes the subject through shown, so every stored subject
 * is already cut to 300 characters and stripped of line-breaking characters; the reason is kept as
 * given. name gives each kind's spelling in code, and message fills a translatable sentence per
 * kind with the subject, and also with the reason for cannotWrite.
 */
#include "DesktopEntryError.h"

#include <QCoreApplication>

namespace kestu {

// Copies at most the first 300 UTF-16 units, putting U+FFFD in place of each control character and
// each line or paragraph separator, since any of these would break or bend a log line. Example: a
// 305-unit text with a tab at index 3 gives 300 units with U+FFFD at index 3, followed by "…", so
// 301 in all.
QString DesktopEntryError::shown(const QString &text)
{
    constexpr qsizetype limit = 300;
    QString result;
    for (const QChar c : QStringView(text).left(limit))
        result += c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
                      ? QChar(QChar::ReplacementCharacter)
                      : c;
    // The ellipsis marks a cut only; a text of exactly 300 units comes back at its full length
    // with no ellipsis.
    if (text.size() > limit)
        result += QStringLiteral("…");
    return result;
}

// Only the subject is cleaned here; the reason is stored unchanged.
DesktopEntryError::DesktopEntryError(Kind kind, QString subject, QString reason)
    : m_kind(kind), m_subject(shown(subject)), m_reason(std::move(reason))
{
}

const char *DesktopEntryError::name(Kind kind)
{
    // Every enumerator returns its own spelling, so control leaves the switch only for a value
    // outside the enumeration, which Q_UNREACHABLE declares cannot happen.
    switch (kind) {
    case Kind::unusableKey: return "unusableKey";
    case Kind::unusableLocale: return "unusableLocale";
    case Kind::unusableValue: return "unusableValue";
    case Kind::tooLong: return "tooLong";
    case Kind::unusableID: return "unusableID";
    case Kind::notApp: return "notApp";
    case Kind::noExecutable: return "noExecutable";
    case Kind::unreadableIcon: return "unreadableIcon";
    case Kind::usersOwn: return "usersOwn";
    case Kind::cannotWrite: return "cannotWrite";
    case Kind::linked: return "linked";
    }
    Q_UNREACHABLE();
}

QString DesktopEntryError::message() const
{
    // All messages share the "DesktopEntryError" translation context; when no translation is
    // loaded, the source sentence itself is returned.
    switch (m_kind) {
    case Kind::unusableKey:
        return QCoreApplication::translate("DesktopEntryError", "Nøglen \"%1\" kan ikke stå i et menupunkt.")
            .arg(m_subject);
    case Kind::unusableLocale:
        return QCoreApplication::translate("DesktopEntryError", "Sprogkoden \"%1\" kan ikke stå i et menupunkt.")
            .arg(m_subject);
    case Kind::unusableValue:
        return QCoreApplication::translate("DesktopEntryError",
                                           "%1 er tom eller indeholder tegn, som et menupunkt ikke kan bære.")
            .arg(m_subject);
    case Kind::tooLong:
        return QCoreApplication::translate("DesktopEntryError", "%1 er for lang til et menupunkt.").arg(m_subject);
    case Kind::unusableID:
        return QCoreApplication::translate("DesktopEntryError",
                                           "Id'et \"%1\" kan ikke bruges som navn på et menupunkt.")
            .arg(m_subject);
    case Kind::notApp:
        return QCoreApplication::translate("DesktopEntryError", "%1 er ikke appen, menupunktet skulle starte.")
            .arg(m_subject);
    case Kind::noExecutable:
        return QCoreApplication::translate("DesktopEntryError", "%1 har intet program, et menupunkt kan starte.")
            .arg(m_subject);
    case Kind::unreadableIcon:
        return QCoreApplication::translate("DesktopEntryError", "Ikonet %1 kan ikke læses som et billede.")
            .arg(m_subject);
    case Kind::usersOwn:
        return QCoreApplication::translate("DesktopEntryError", "Menupunktet %1 er brugerens eget og røres ikke.")
            .arg(m_subject);
    case Kind::cannotWrite:
        // The only sentence with two placeholders; a single arg call fills %1 and %2 in one pass,
        // so a "%2" inside the path is not replaced by the reason.
        return QCoreApplication::translate("DesktopEntryError", "Menupunktet eller ikonet %1 kunne ikke ændres: %2")
            .arg(m_subject, m_reason);
    case Kind::linked:
        return QCoreApplication::translate("DesktopEntryError",
                                           "%1 er et symbolsk link. Menupunkter og ikoner skrives ikke gennem links.")
            .arg(m_subject);
    }
    Q_UNREACHABLE();
}

} // namespace kestu
