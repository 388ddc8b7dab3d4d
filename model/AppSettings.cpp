/*
 * Holds the user's choices. The constructor reads each choice once from Defaults into a field, and
 * each setter writes its value back. Every setter first asks whether the administrator locked the
 * key; a locked key is never written. The bool setters share storeBool, which still emits on a
 * lock so that views show the fixed value again. Login at startup is kept by LoginItem rather than
 * Defaults. The rollout draw is made on first use, then stored for later runs. The labels and
 * notes are translated texts for the settings view.
 */
#include "AppSettings.h"

#include "desktop/Defaults.h"
#include "desktop/LoginItem.h"
#include "ModelPaths.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QVariantMap>
#include <QtDebug>

namespace kestu {

AppSettings::AppSettings(Defaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    // Registered before any read, so a key the user never set reads as these values. The install
    // and prerelease keys have no registered default; for them the false fallbacks passed to
    // readBool below stand in.
    m_defaults.registerDefaults({
        {checksAutomaticallyKey, true},
        {notifiesKey, true},
        {staysInMenuBarKey, true},
        {keepsPreviousKey, true},
        {updatesItselfKey, true},
    });
    // An unset key passes an empty string, which leaves the choice to layoutFrom; the sort and
    // appearance lines below work the same way.
    m_layout = layoutFrom(m_defaults.string(layoutKey).value_or(QString()));
    m_sort = sortOrderFrom(m_defaults.string(sortKey).value_or(QString()));
    m_checksAutomatically = readBool(checksAutomaticallyKey, true);
    m_installsAutomatically = readBool(installsAutomaticallyKey, false);
    m_notifies = readBool(notifiesKey, true);
    m_includesPrereleases = readBool(includesPrereleasesKey, false);
    m_staysInMenuBar = readBool(staysInMenuBarKey, true);
    m_keepsPrevious = readBool(keepsPreviousKey, true);
    m_updatesItself = readBool(updatesItselfKey, true);
    m_appearance = appearanceFrom(m_defaults.string(appearanceKey).value_or(QString()));
}

// A bool as stored (the INI file keeps "true"/"false"), a number, or a YES/NO text from
// the command line. A value of any other kind is not a choice the user made: the
// setting keeps its default, and the stored value stays as it is.
bool AppSettings::readBool(const QString &key, bool fallback) const
{
    // The stored value's type picks the case. For example, " YES " is trimmed and lowered to "yes"
    // and reads true, 0.0 reads false, 2.5 reads true, and "maybe" or a list returns the fallback.
    const QVariant value = m_defaults.value(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == u"true" || text == u"yes" || text == u"1")
            return true;
        if (text == u"false" || text == u"no" || text == u"0")
            return false;
        return fallback;
    }
    default:
        return fallback;
    }
}

namespace {

// The settings' property names and the keys they are stored under.
const QHash<QString, QString> &keysOfSettings()
{
    // A function-local static, so it is built once, on first use. The views name settings by
    // property; this maps those names to storage keys, including the catalog address and the
    // language.
    static const QHash<QString, QString> keys{
        {QStringLiteral("layout"), AppSettings::layoutKey},
        {QStringLiteral("sort"), AppSettings::sortKey},
        {QStringLiteral("checksAutomatically"), AppSettings::checksAutomaticallyKey},
        {QStringLiteral("installsAutomatically"), AppSettings::installsAutomaticallyKey},
        {QStringLiteral("notifies"), AppSettings::notifiesKey},
        {QStringLiteral("includesPrereleases"), AppSettings::includesPrereleasesKey},
        {QStringLiteral("staysInMenuBar"), AppSettings::staysInMenuBarKey},
        {QStringLiteral("appearance"), AppSettings::appearanceKey},
        {QStringLiteral("keepsPrevious"), AppSettings::keepsPreviousKey},
        {QStringLiteral("updatesItself"), AppSettings::updatesItselfKey},
        {QStringLiteral("catalog"), ModelPaths::catalogKey},
        {QStringLiteral("language"), QStringLiteral("sprog")},
    };
    return keys;
}

} // namespace

bool AppSettings::isLocked(const QString &setting) const
{
    // An unknown setting name finds no key, so it never counts as locked.
    const auto key = keysOfSettings().constFind(setting);
    return key != keysOfSettings().constEnd() && m_defaults.isLocked(*key);
}

QString AppSettings::lockedAddress() const
{
    // An address only applies while the administrator has locked the key. Otherwise it is empty,
    // and a locked key with no string stored also gives empty.
    if (!m_defaults.isLocked(ModelPaths::catalogKey))
        return {};
    return m_defaults.string(ModelPaths::catalogKey).value_or(QString());
}

QString AppSettings::lockedNote()
{
    return QCoreApplication::translate("AppSettings", "Din administrator har valgt denne indstilling.");
}

bool AppSettings::startsAtLogin() const
{
    return LoginItem::isEnabled();
}

double AppSettings::rolloutDraw() const
{
    // The draw is cached after the first call, so the stored value is read at most once per
    // object.
    if (m_rolloutDraw)
        return *m_rolloutDraw;
    bool read = false;
    const double stored = m_defaults.value(rolloutDrawKey).toDouble(&read);
    // An unreadable value, or one outside [0, 1), is not trusted. For example, a stored 1.0 or
    // -0.2 is replaced by a fresh draw.
    if (read && stored >= 0.0 && stored < 1.0) {
        m_rolloutDraw = stored;
    } else {
        // Drawn from the system's source, so that installations do not share a place.
        m_rolloutDraw = QRandomGenerator::system()->generateDouble();
        // Written back so that the next run gets the same place in a phased rollout instead of a
        // new one.
        m_defaults.setValue(rolloutDrawKey, *m_rolloutDraw);
    }
    return *m_rolloutDraw;
}

void AppSettings::setLayout(Layout layout)
{
    if (m_defaults.isLocked(layoutKey))
        return;
    // The value is written even when it is unchanged, but the signal fires only on a real change.
    // setSort and setAppearance follow the same pattern.
    const bool changed = m_layout != layout;
    m_layout = layout;
    m_defaults.setValue(layoutKey, rawValue(layout));
    if (changed)
        emit layoutChanged();
}

void AppSettings::setSort(SortOrder sort)
{
    if (m_defaults.isLocked(sortKey))
        return;
    const bool changed = m_sort != sort;
    m_sort = sort;
    m_defaults.setValue(sortKey, rawValue(sort));
    if (changed)
        emit sortChanged();
}

void AppSettings::setAppearance(Appearance appearance)
{
    if (m_defaults.isLocked(appearanceKey))
        return;
    const bool changed = m_appearance != appearance;
    m_appearance = appearance;
    m_defaults.setValue(appearanceKey, rawValue(appearance));
    // Qt 6.4 cannot force the desktop's colour scheme on an application; the views'
    // palette follows this signal and shows the change at once.
    if (changed)
        emit appearanceChanged();
}

// `changed` is the member signal to emit, so each bool setter needs just one line. `field` is the
// cached member that belongs to `key`.
void AppSettings::storeBool(const QString &key, bool &field, bool on, void (AppSettings::*changed)())
{
    if (m_defaults.isLocked(key)) {
        // Observers read the fixed value again (a switch flipped by hand goes back).
        emit(this->*changed)();
        return;
    }
    // Compared before assigning, so setting a value equal to the current one stores it again but
    // emits nothing.
    const bool differs = field != on;
    field = on;
    m_defaults.setValue(key, on);
    if (differs)
        emit(this->*changed)();
}

void AppSettings::setChecksAutomatically(bool on)
{
    storeBool(checksAutomaticallyKey, m_checksAutomatically, on, &AppSettings::checksAutomaticallyChanged);
}

void AppSettings::setInstallsAutomatically(bool on)
{
    storeBool(installsAutomaticallyKey, m_installsAutomatically, on, &AppSettings::installsAutomaticallyChanged);
}

void AppSettings::setNotifies(bool on)
{
    storeBool(notifiesKey, m_notifies, on, &AppSettings::notifiesChanged);
}

void AppSettings::setIncludesPrereleases(bool on)
{
    storeBool(includesPrereleasesKey, m_includesPrereleases, on, &AppSettings::includesPrereleasesChanged);
}

void AppSettings::setStaysInMenuBar(bool on)
{
    storeBool(staysInMenuBarKey, m_staysInMenuBar, on, &AppSettings::staysInMenuBarChanged);
}

void AppSettings::setKeepsPrevious(bool on)
{
    storeBool(keepsPreviousKey, m_keepsPrevious, on, &AppSettings::keepsPreviousChanged);
}

// This setting is not stored in Defaults. startsAtLogin asks LoginItem each time, so both emits
// send observers back to the system's real state rather than the requested `on`.
void AppSettings::setStartsAtLogin(bool on)
{
    emit startsAtLoginChanged();
    if (const auto done = LoginItem::setEnabled(on); !done)
        qWarning().noquote() << QStringLiteral("Kestu Vezuzudi: start ved login kunne ikke ændres: ") + done.error();
    // Whatever happened, observers read the login item's actual state again.
    emit startsAtLoginChanged();
}

// Each label is translated at the moment it is called, so it follows whatever language is loaded
// then. Nothing is cached.
QString AppSettings::staysInMenuBarLabel()
{
    return QCoreApplication::translate("AppSettings", "Bliv i statusområdet, når vinduet lukkes");
}

QString AppSettings::startsAtLoginLabel()
{
    return QCoreApplication::translate("AppSettings", "Åbn Kestu Vezuzudi, når jeg logger ind");
}

QString AppSettings::checksAutomaticallyLabel()
{
    return QCoreApplication::translate("AppSettings", "Søg selv efter opdateringer");
}

QString AppSettings::checksAutomaticallyNote()
{
    return QCoreApplication::translate("AppSettings",
                                       "Når Kestu Vezuzudi åbner, og et par gange om dagen, mens den kører.");
}

// This note and the others below are shown under their switch. Like the labels, they carry no
// state.
QString AppSettings::installsAutomaticallyLabel()
{
    return QCoreApplication::translate("AppSettings", "Hent og installér opdateringer automatisk");
}

QString AppSettings::installsAutomaticallyNote()
{
    return QCoreApplication::translate("AppSettings",
                                       "En app, der er åben, opdateres først, når du selv beder om det.");
}

QString AppSettings::notifiesLabel()
{
    return QCoreApplication::translate("AppSettings", "Giv besked, når en app har en opdatering");
}

QString AppSettings::includesPrereleasesLabel()
{
    return QCoreApplication::translate("AppSettings", "Medtag betaversioner");
}

QString AppSettings::includesPrereleasesNote()
{
    return QCoreApplication::translate("AppSettings", "Tidlige udgaver, der kan have fejl.");
}

QString AppSettings::keepsPreviousLabel()
{
    return QCoreApplication::translate("AppSettings", "Behold den tidligere version");
}

QString AppSettings::keepsPreviousNote()
{
    return QCoreApplication::translate("AppSettings",
                                       "Så du kan gå tilbage, hvis en opdatering ikke virker for dig.");
}

} // namespace kestu
