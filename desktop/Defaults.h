#pragma once

#include <QDateTime>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace kestu {

// The user defaults: values looked up in the argument domain (the `-key value`
// pairs of the command line, never written), then the stored domain (an INI
// file per domain), then the system's (an administrator's file of the same name
// in the folders of $XDG_CONFIG_DIRS), then the registered defaults (in memory only).
// A key the system's file lists under `lockedKey` is fixed: only the system's value,
// else the registered default, counts; the arguments and the user's file do not.
class Defaults {
public:
    // The standard domain, "<config>/dk.quorelmedia.kestulauncher.ini".
    static Defaults &standard();
    // A named suite in its own file "<config>/<suite>.ini".
    explicit Defaults(const QString &suite);
    ~Defaults();

    // "$XDG_CONFIG_HOME", else "~/.config".
    static QString configFolder();
    // The absolute folders of "$XDG_CONFIG_DIRS", most important first; else "/etc/xdg".
    static QStringList systemConfigFolders();
    // The system's key that lists the keys it fixes, e.g. "laaste=katalog,installerAutomatisk".
    static inline const QString lockedKey = QStringLiteral("laaste");
    static QString standardSuite() { return QStringLiteral("dk.quorelmedia.kestulauncher"); }
    // Deletes a suite's stored values.
    static bool removeSuite(const QString &suite);

    // Takes every `-key value` pair of the process's arguments as the argument
    // domain (the first element is the program itself and never a key).
    static void setArguments(const QStringList &arguments);
    static std::optional<QString> argument(const QString &key);

    void registerDefaults(const QVariantMap &values);

    QVariant value(const QString &key) const;
    // Whether the system's settings fix the key.
    bool isLocked(const QString &key) const { return m_locked.contains(key); }
    bool contains(const QString &key) const { return value(key).isValid(); }
    std::optional<QString> string(const QString &key) const;
    // The text stored (or the system's, or registered) under the key, whatever the
    // arguments say.
    std::optional<QString> storedString(const QString &key) const;
    bool boolean(const QString &key) const;
    qint64 integer(const QString &key) const;
    double number(const QString &key) const;
    std::optional<QDateTime> date(const QString &key) const;
    QStringList stringList(const QString &key) const;
    QVariantMap map(const QString &key) const;

    // Dates are stored as ISO 8601 text in UTC.
    void setValue(const QString &key, const QVariant &value);
    void setDate(const QString &key, const QDateTime &date);
    void remove(const QString &key);
    // Writes pending changes to disk now.
    void synchronize();

    QString fileName() const;

private:
    // What stands beneath the user's own value: the system's, else the registered.
    QVariant beneathUser(const QString &key) const;

    std::unique_ptr<QSettings> m_stored;
    QVariantMap m_registered;
    // The system's values, the most important folder's where several have a key.
    QVariantMap m_system;
    QStringList m_locked;
};

} // namespace kestu
