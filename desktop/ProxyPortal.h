#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace kestu {

// The desktop's proxy settings, read through the desktop portal's proxy resolver
// (org.freedesktop.portal.ProxyResolver, Lookup) on the session bus. Chosen over
// libproxy: the portal answers the same inside a sandbox (Flatpak) as outside, it is
// the desktop's own reading of its settings (GNOME's and KDE's, PAC files included,
// through GLib's resolver), and it needs no library of ours, only the bus the launcher
// already talks to. libproxy 0.4 reads GNOME's settings only with a plugin that is not
// installed by default and does not pass a sandbox's walls.
class ProxyPortal {
public:
    explicit ProxyPortal(const QDBusConnection &bus = QDBusConnection::sessionBus());

    // The proxy for `url` in libcurl's form, empty for a direct connection (also when
    // the portal names nothing libcurl can use); none when there is no portal or it does
    // not answer within `timeout`. Blocks while the portal thinks; call it off the main
    // thread.
    std::optional<QByteArray> lookup(const QUrl &url) const;

    // The first of the portal's answers that libcurl can use, in libcurl's form:
    // "direct://" is none; http, https, socks4, socks4a, socks5 (with the names resolved
    // by the proxy, as GLib does it) and "socks" (the same as socks5) are kept.
    static QByteArray choose(const QStringList &answers);

    // Installs this portal as the engine's source of the desktop's proxy (ProxyChoice).
    static void install(const QDBusConnection &bus = QDBusConnection::sessionBus());

    static constexpr std::chrono::milliseconds timeout{3000};

private:
    QDBusConnection m_bus;
};

} // namespace kestu
