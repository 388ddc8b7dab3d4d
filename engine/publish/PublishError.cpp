/*
 * Builds the message for each kind of publishing error from the stored text, and for
 * `unsafeVersion` also the version and for `rejected` the cause's own message, set in fixed Danish
 * wording.
 */
#include "PublishError.h"

#include "platform/ErrorMessage.h"

namespace kestu {

QString PublishError::message() const
{
    switch (m_kind) {
    case Kind::missing:
        return QStringLiteral("Filen findes ikke: ") + m_text;
    case Kind::changed:
        return m_text
            + QStringLiteral(" er allerede udgivet med et andet indhold. Én fil pr. version: hæv versionen, eller slet "
                             "den gamle fil i udgivelsesmappen.");
    case Kind::rejected:
        // A `rejected` error built without a cause ends its message after the colon with nothing.
        return m_text + QStringLiteral(" blev afvist: ") + (m_cause ? messageOf(*m_cause) : QString());
    case Kind::unsafeID:
        return QStringLiteral("Appens id \"%1\" kan ikke bruges i filnavne i udgivelsesmappen: et id må ikke være "
                              "tomt, være \".\" eller \"..\" eller indeholde \"/\".")
            .arg(m_text);
    case Kind::unsafeVersion:
        return QStringLiteral("%1 blev afvist: versionen \"%2\" kan ikke bruges i et filnavn i udgivelsesmappen.")
            .arg(m_text, m_version);
    case Kind::linked:
        return m_text
            + QStringLiteral(" er et symbolsk link. Udgiveren følger ikke links i udgivelsesmappen: fjern linket, "
                             "eller læg en almindelig fil eller mappe i stedet, og prøv igen.");
    }
    // Reached only when `m_kind` holds a value outside the enum, since every listed kind returns.
    Q_UNREACHABLE();
}

} // namespace kestu
