#pragma once

#include "desktop/AppearancePortal.h"
#include "support/Eventually.h"
#include "support/SessionBus.h"
#include "support/StandInPortal.h"
#include "ui/SystemAppearance.h"

#include <QDBusConnection>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace kestu::test {

// The desktop's appearance preferences as a desktop gives them: a stand-in settings
// portal on a private session bus, read by the program's own AppearancePortal and
// followed by every SystemAppearance (so every window's colours, motion and text) while
// this lives. serve() fails the test when the bus cannot be had.
class DesktopPreferences {
public:
    static inline const QString appearance = QStringLiteral("org.freedesktop.appearance");
    static inline const QString gnome = QStringLiteral("org.gnome.desktop.interface");

    DesktopPreferences() = default;
    ~DesktopPreferences()
    {
        SystemAppearance::follow(nullptr);
        m_reader.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("preferences-reader"));
    }

    // The settings the portal holds when the program asks; returns once it has answered.
    void serve(const QList<std::tuple<QString, QString, QVariant>> &settings)
    {
        ASSERT_TRUE(SessionBus::isInstalled()) << "dbus-daemon is not installed";
        ASSERT_TRUE(m_bus.isRunning());
        m_portal = std::make_unique<StandInPortal>(m_bus.address());
        ASSERT_TRUE(m_portal->isServing());
        for (const auto &[space, key, value] : settings)
            m_portal->set(space, key, value);
        m_reader = std::make_unique<AppearancePortal>(
            QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("preferences-reader")));
        ASSERT_TRUE(eventually([&] { return m_reader->isAvailable(); }));
        SystemAppearance::follow(m_reader.get());
    }

    // The user changes a preference on the desktop; returns once the program has heard.
    void change(const QString &space, const QString &key, const QVariant &value)
    {
        QSignalSpy heard(m_reader.get(), &AppearancePortal::changed);
        m_portal->change(space, key, value);
        ASSERT_TRUE(eventually([&] { return !heard.isEmpty(); }));
    }

private:
    SessionBus m_bus;
    std::unique_ptr<StandInPortal> m_portal;
    std::unique_ptr<AppearancePortal> m_reader;
};

} // namespace kestu::test
