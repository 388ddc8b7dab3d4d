/*
 * Asks the desktop portal's proxy resolver over D-Bus for the proxy of an address and turns its
 * answers into the proxy string libcurl takes. install wraps a copy of a ProxyPortal in a callback
 * for ProxyChoice, so the engine asks through lookup, which calls choose.
 */
#include "ProxyPortal.h"

#include "platform/ProxyChoice.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace kestu {

ProxyPortal::ProxyPortal(const QDBusConnection &bus) : m_bus(bus) {}

std::optional<QByteArray> ProxyPortal::lookup(const QUrl &url) const
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.ProxyResolver"), QStringLiteral("Lookup"));
    // The portal judges the address as a whole (PAC scripts see the path); credentials
    // are no business of it.
    call << url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded);
    // An error reply or no answer within timeout gives nullopt, which tells the caller there is no
    // reading, as opposed to an empty direct connection.
    const QDBusReply<QStringList> reply = m_bus.call(call, QDBus::Block, int(timeout.count()));
    if (!reply.isValid())
        return std::nullopt;
    return choose(reply.value());
}

QByteArray ProxyPortal::choose(const QStringList &answers)
{
    for (const QString &answer : answers) {
        const QUrl proxy(answer);
        const QString scheme = proxy.scheme().toLower();
        // A direct answer wins over any proxy that the portal lists after it.
        if (scheme == u"direct")
            return {};
        if (proxy.host().isEmpty())
            continue;
        QString curlScheme;
        if (scheme == u"http" || scheme == u"https" || scheme == u"socks4" || scheme == u"socks4a")
            curlScheme = scheme;
        else if (scheme == u"socks" || scheme == u"socks5")
            curlScheme = QStringLiteral("socks5h");
        else
            continue; // a kind of proxy libcurl does not speak
        QUrl chosen = proxy;
        chosen.setScheme(curlScheme);
        chosen.setPath({});
        return chosen.toEncoded();
    }
    return {};
}

void ProxyPortal::install(const QDBusConnection &bus)
{
    // The lambda holds its own ProxyPortal by value.
    ProxyChoice::setDesktopResolver([portal = ProxyPortal(bus)](const QUrl &url) { return portal.lookup(url); });
}

} // namespace kestu
