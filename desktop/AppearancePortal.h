#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace kestu {

// What the user told the desktop about how programs should look.
struct AppearancePreferences {
    // The colour scheme: unset when the desktop has no preference.
    std::optional<bool> dark;
    bool highContrast = false;
    bool reducedMotion = false;
    // The desktop's text size: GNOME's large-text factor, and the point size of its
    // interface font (unset when it names none).
    double textScaling = 1.0;
    std::optional<double> fontPointSize;

    bool operator==(const AppearancePreferences &) const = default;
};

// The desktop's appearance preferences from the settings portal
// (org.freedesktop.portal.Settings): org.freedesktop.appearance's "color-scheme",
// "contrast" and "reduced-motion", and where a desktop's portal only passes GNOME's
// own settings on, org.gnome.desktop.interface's "enable-animations", "font-name" and
// "text-scaling-factor" and org.gnome.desktop.a11y.interface's "high-contrast".
// Read once asynchronously and then kept current through SettingChanged. Without a
// portal nothing arrives and the preferences stay at their defaults. Main thread only.
class AppearancePortal : public QObject {
    Q_OBJECT

public:
    // The session bus.
    explicit AppearancePortal(QObject *parent = nullptr);
    explicit AppearancePortal(const QDBusConnection &bus, QObject *parent = nullptr);

    // Whether the portal has answered.
    bool isAvailable() const { return m_available; }
    const AppearancePreferences &preferences() const { return m_preferences; }

    // The preferences that the portal's settings, keyed "namespace key", amount to.
    static AppearancePreferences fromSettings(const QVariantMap &settings);

signals:
    // The portal answered, or a preference changed.
    void changed();

private slots:
    void settingChanged(const QString &space, const QString &key, const QDBusVariant &value);

private:
    void readAll();

    void store(const QString &space, const QString &key, const QVariant &value);
    void recompute();

    QDBusConnection m_bus;
    QVariantMap m_settings;
    AppearancePreferences m_preferences;
    bool m_available = false;
};

} // namespace kestu
