/*
 * Looks up settings in layers. value() consults, in order, the process-wide argument domain, the
 * user's INI file held in m_stored, the system values read once from the XDG config folders, and
 * the registered defaults; a key the system locks skips the first two layers. The typed getters
 * all go through value() and convert leniently, giving zero, false or nothing on a mismatch.
 * Writes reach only the user's file, and dates are written as UTC ISO text so that date() can
 * parse them back.
 */
#include "Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace kestu {

namespace {

QHash<QString, QString> &argumentDomain()
{
    // Shared by every Defaults instance in the process; setArguments() replaces it and argument()
    // reads it.
    static QHash<QString, QString> domain;
    return domain;
}

QString suitePath(const QString &suite)
{
    return Defaults::configFolder() + u'/' + suite + QStringLiteral(".ini");
}

bool truthy(const QString &text)
{
    const QString t = text.trimmed().toLower();
    // Besides yes, true and 1, any text that reads as a nonzero integer is true, e.g. "2" or "-1";
    // "no", "0" and "2.5" are false.
    return t == u"yes" || t == u"true" || t == u"1" || (t.toLongLong() != 0);
}

} // namespace

Defaults &Defaults::standard()
{
    // Built on the first call with the standard suite; later calls return the same object.
    static Defaults instance(standardSuite());
    return instance;
}

Defaults::Defaults(const QString &suite)
    : m_stored(std::make_unique<QSettings>(suitePath(suite), QSettings::IniFormat))
{
    // Read once: an administrator's change reaches the next start. Walked from the
    // least important folder up, so that a more important one's value wins; a lock in
    // any of them holds.
    const QStringList folders = systemConfigFolders();
    // The folders are applied in reverse, so a key in the first, most important folder is written
    // last and overwrites the others in m_system.
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) {
        const QString path = *folder + u'/' + suite + QStringLiteral(".ini");
        if (!QFileInfo(path).isFile())
            continue;
        const QSettings system(path, QSettings::IniFormat);
        for (const QString &key : system.allKeys()) {
            if (key == lockedKey) {
                const QVariant listed = system.value(key);
                // QSettings reads a comma-separated INI value as a list and a single name as a
                // string; both forms end up as a list of key names.
                const QStringList keys = listed.typeId() == QMetaType::QString
                    ? listed.toString().split(u',')
                    : listed.toStringList();
                for (const QString &locked : keys) {
                    // Names are trimmed and duplicates dropped; locks from all folders add up, and
                    // none is ever removed.
                    if (!locked.trimmed().isEmpty() && !m_locked.contains(locked.trimmed()))
                        m_locked.append(locked.trimmed());
                }
                continue;
            }
            m_system.insert(key, system.value(key));
        }
    }
}

Defaults::~Defaults() = default;

QString Defaults::configFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the base directory rules require.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QStringList Defaults::systemConfigFolders()
{
    QStringList folders;
    for (const QString &folder : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts)) {
        // XDG base directory variables that are relative are to be ignored.
        if (QDir::isAbsolutePath(folder))
            folders.append(QDir::cleanPath(folder));
    }
    // An unset XDG_CONFIG_DIRS, or one holding only relative folders, falls back to the single
    // default folder.
    if (folders.isEmpty())
        folders.append(QStringLiteral("/etc/xdg"));
    return folders;
}

bool Defaults::removeSuite(const QString &suite)
{
    const QString path = suitePath(suite);
    // Clear through QSettings too, so that open instances in this process forget the values.
    QSettings(path, QSettings::IniFormat).clear();
    // True when no file remains, whether it was already absent or has just been removed.
    return !QFile::exists(path) || QFile::remove(path);
}

void Defaults::setArguments(const QStringList &arguments)
{
    QHash<QString, QString> &domain = argumentDomain();
    domain.clear();
    // Each element from the second on that starts with '-' takes the next element as its value,
    // and the first occurrence of a key wins. For "prog -a 1 -b 2 -a 3" the domain is a=1, b=2.
    // The last element is never a key, as no value follows it.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (arg.size() > 1 && arg.startsWith(u'-') && !domain.contains(arg.mid(1)))
            domain.insert(arg.mid(1), arguments[i + 1]);
    }
}

std::optional<QString> Defaults::argument(const QString &key)
{
    const auto &domain = argumentDomain();
    const auto it = domain.constFind(key);
    if (it == domain.constEnd())
        return std::nullopt;
    return it.value();
}

void Defaults::registerDefaults(const QVariantMap &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant Defaults::beneathUser(const QString &key) const
{
    const QVariant system = m_system.value(key);
    // A system value, when present, hides the registered default.
    return system.isValid() ? system : m_registered.value(key);
}

QVariant Defaults::value(const QString &key) const
{
    // A locked key ignores both the arguments and the user's file.
    if (isLocked(key))
        return beneathUser(key);
    if (auto arg = argument(key))
        return *arg;
    const QVariant stored = m_stored->value(key);
    if (stored.isValid())
        return stored;
    return beneathUser(key);
}

namespace {

std::optional<QString> asText(const QVariant &v)
{
    // Lists and maps are refused even when QVariant could convert them, so a multi-valued setting
    // never reads as text.
    if (!v.isValid() || !v.canConvert<QString>())
        return std::nullopt;
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList
        || v.typeId() == QMetaType::QVariantMap)
        return std::nullopt;
    return v.toString();
}

} // namespace

std::optional<QString> Defaults::storedString(const QString &key) const
{
    // The same order as value(), but without the argument domain.
    const QVariant stored = isLocked(key) ? QVariant() : m_stored->value(key);
    return asText(stored.isValid() ? stored : beneathUser(key));
}

std::optional<QString> Defaults::string(const QString &key) const
{
    return asText(value(key));
}

bool Defaults::boolean(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString)
        return truthy(v.toString());
    // Other types, such as a number, use QVariant's own conversion; an absent key is false.
    return v.toBool();
}

qint64 Defaults::integer(const QString &key) const
{
    const QVariant v = value(key);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    // A value that is not an integer, e.g. "2.5", is read as a double and truncated to 2; anything
    // unreadable gives 0.
    const double d = v.toDouble(&ok);
    return ok ? qint64(d) : 0;
}

double Defaults::number(const QString &key) const
{
    bool ok = false;
    const double d = value(key).toDouble(&ok);
    return ok ? d : 0.0;
}

std::optional<QDateTime> Defaults::date(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // Parses the text setDate() writes; a missing key or any other text gives nothing.
    const QDateTime parsed = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QStringList Defaults::stringList(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return {v.toString()};
    return v.toStringList();
}

QVariantMap Defaults::map(const QString &key) const
{
    return value(key).toMap();
}

void Defaults::setValue(const QString &key, const QVariant &value)
{
    // A QDateTime is redirected so that it is stored as ISO text, not in QSettings' own serialized
    // form.
    if (value.typeId() == QMetaType::QDateTime) {
        setDate(key, value.toDateTime());
        return;
    }
    m_stored->setValue(key, value);
}

void Defaults::setDate(const QString &key, const QDateTime &date)
{
    m_stored->setValue(key, date.toUTC().toString(Qt::ISODateWithMs));
}

void Defaults::remove(const QString &key)
{
    m_stored->remove(key);
}

void Defaults::synchronize()
{
    // QSettings writes unsaved changes and also reloads values other processes changed in the
    // file.
    m_stored->sync();
}

QString Defaults::fileName() const
{
    return m_stored->fileName();
}

} // namespace kestu
