#pragma once

#include "SettingsTypes.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>

namespace kestu {

class Defaults;

// The user's lasting choices, read from the user defaults at construction and
// written back the moment they change. Main thread only.
class AppSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the one settings object.")
    Q_PROPERTY(kestu::Layout layout READ layout WRITE setLayout NOTIFY layoutChanged)
    Q_PROPERTY(kestu::SortOrder sort READ sort WRITE setSort NOTIFY sortChanged)
    Q_PROPERTY(bool checksAutomatically READ checksAutomatically WRITE setChecksAutomatically NOTIFY checksAutomaticallyChanged)
    Q_PROPERTY(bool installsAutomatically READ installsAutomatically WRITE setInstallsAutomatically NOTIFY installsAutomaticallyChanged)
    Q_PROPERTY(bool notifies READ notifies WRITE setNotifies NOTIFY notifiesChanged)
    Q_PROPERTY(bool includesPrereleases READ includesPrereleases WRITE setIncludesPrereleases NOTIFY includesPrereleasesChanged)
    Q_PROPERTY(bool staysInMenuBar READ staysInMenuBar WRITE setStaysInMenuBar NOTIFY staysInMenuBarChanged)
    Q_PROPERTY(kestu::Appearance appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool startsAtLogin READ startsAtLogin WRITE setStartsAtLogin NOTIFY startsAtLoginChanged)
    Q_PROPERTY(bool keepsPrevious READ keepsPrevious WRITE setKeepsPrevious NOTIFY keepsPreviousChanged)
    Q_PROPERTY(bool updatesItself READ updatesItself CONSTANT)
    // The catalog address when the administrator has fixed it, else empty.
    Q_PROPERTY(QString lockedAddress READ lockedAddress CONSTANT)
    Q_PROPERTY(QString lockedNote READ lockedNote CONSTANT)

public:
    // The user-defaults keys.
    static inline const QString layoutKey = QStringLiteral("visning");
    static inline const QString sortKey = QStringLiteral("sortering");
    static inline const QString checksAutomaticallyKey = QStringLiteral("tjekAutomatisk");
    static inline const QString installsAutomaticallyKey = QStringLiteral("installerAutomatisk");
    static inline const QString notifiesKey = QStringLiteral("givBesked");
    static inline const QString includesPrereleasesKey = QStringLiteral("betaversioner");
    static inline const QString staysInMenuBarKey = QStringLiteral("menulinje");
    static inline const QString appearanceKey = QStringLiteral("udseende");
    static inline const QString keepsPreviousKey = QStringLiteral("beholdTidligere");
    static inline const QString updatesItselfKey = QStringLiteral("opdaterSelv");

    // Registers the defaults of the store and reads every setting; writes nothing.
    explicit AppSettings(Defaults &defaults, QObject *parent = nullptr);

    Defaults &defaults() { return m_defaults; }

    Layout layout() const { return m_layout; }
    SortOrder sort() const { return m_sort; }
    bool checksAutomatically() const { return m_checksAutomatically; }
    bool installsAutomatically() const { return m_installsAutomatically; }
    bool notifies() const { return m_notifies; }
    bool includesPrereleases() const { return m_includesPrereleases; }
    bool staysInMenuBar() const { return m_staysInMenuBar; }
    Appearance appearance() const { return m_appearance; }
    // Whether an update keeps the copy it replaces, so that the user can go back.
    bool keepsPrevious() const { return m_keepsPrevious; }
    // Whether the launcher may replace its own bundle with a newer release (where the
    // bundle allows it at all: see MainBundle::isReplaceableByUser).
    bool updatesItself() const { return m_updatesItself; }
    // The login item's registration as the desktop has it, read each time.
    bool startsAtLogin() const;
    // This installation's place in phased rollouts, 0 ≤ draw < 1: drawn once, then kept.
    double rolloutDraw() const;
    static inline const QString rolloutDrawKey = QStringLiteral("udrulningslod");

    // Whether the administrator has fixed the setting of that property name (e.g.
    // "installsAutomatically", or "catalog" for the catalog address): the sheet shows
    // it disabled, and its setter changes nothing.
    Q_INVOKABLE bool isLocked(const QString &setting) const;
    QString lockedAddress() const;
    // The note beside a locked setting.
    static QString lockedNote();

    // Each setter stores the value under its key at once, unless the key is locked.
    void setLayout(Layout layout);
    void setSort(SortOrder sort);
    void setChecksAutomatically(bool on);
    void setInstallsAutomatically(bool on);
    void setNotifies(bool on);
    void setIncludesPrereleases(bool on);
    void setStaysInMenuBar(bool on);
    void setAppearance(Appearance appearance);
    void setKeepsPrevious(bool on);
    // Registers or removes the login item; a refusal is only logged.
    void setStartsAtLogin(bool on);

    // The settings window's labels and notes, in the interface language.
    static QString staysInMenuBarLabel();
    static QString startsAtLoginLabel();
    static QString checksAutomaticallyLabel();
    static QString checksAutomaticallyNote();
    static QString installsAutomaticallyLabel();
    static QString installsAutomaticallyNote();
    static QString notifiesLabel();
    static QString includesPrereleasesLabel();
    static QString includesPrereleasesNote();
    static QString keepsPreviousLabel();
    static QString keepsPreviousNote();

signals:
    void layoutChanged();
    void sortChanged();
    void checksAutomaticallyChanged();
    void installsAutomaticallyChanged();
    void notifiesChanged();
    void includesPrereleasesChanged();
    void staysInMenuBarChanged();
    void appearanceChanged();
    void startsAtLoginChanged();
    void keepsPreviousChanged();

private:
    bool readBool(const QString &key, bool fallback) const;
    void storeBool(const QString &key, bool &field, bool on, void (AppSettings::*changed)());

    Defaults &m_defaults;
    Layout m_layout = Layout::grid;
    SortOrder m_sort = SortOrder::family;
    bool m_checksAutomatically = true;
    bool m_installsAutomatically = false;
    bool m_notifies = true;
    bool m_includesPrereleases = false;
    mutable std::optional<double> m_rolloutDraw;
    bool m_staysInMenuBar = true;
    Appearance m_appearance = Appearance::system;
    bool m_keepsPrevious = true;
    bool m_updatesItself = true;
};

} // namespace kestu
