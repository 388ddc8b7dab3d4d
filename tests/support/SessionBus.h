#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kestu::test {

// A private session bus: its own dbus-daemon, with no services to start on demand,
// so nothing of the desktop's (a notification daemon, a tray host) answers on it.
// Skips nothing itself: check isRunning() and skip when dbus-daemon is missing.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    static bool isInstalled();
    bool isRunning() const { return !m_address.isEmpty(); }
    // The value for DBUS_SESSION_BUS_ADDRESS.
    const QString &address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

} // namespace kestu::test
