#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <optional>

// Which proxy a transfer goes through. The environment, as libcurl reads it
// (http_proxy, https_proxy, all_proxy, no_proxy), wins: it is what a user sets on
// purpose for one program or one shell. Else the desktop's setting for that address,
// asked of whatever the desktop layer installs (ProxyPortal), once per scheme, host
// and port for a few minutes. Else none.
namespace kestu::ProxyChoice {

// The desktop's proxy for an address, in libcurl's form ("http://host:3128",
// "socks5h://host:1080"), or empty for a direct connection; none when the desktop did
// not answer (direct too, but asked again sooner). May block for a moment (it asks over
// the session bus); never called on the main thread by the engine, whose transfers run
// on pools.
using Resolver = std::function<std::optional<QByteArray>(const QUrl &url)>;

// Process-wide; an empty function is no desktop setting at all. Forgets earlier answers.
void setDesktopResolver(Resolver resolver);

// The proxy a transfer to `url` goes through, empty for none.
QByteArray forUrl(const QUrl &url);

// The environment's proxy for a scheme, as libcurl picks it: "http_proxy" (only in
// lower case, as a web server's HTTP_PROXY comes from a request's header) for http,
// "<scheme>_proxy" or its upper case otherwise, then "all_proxy"/"ALL_PROXY".
QByteArray fromEnvironment(const QString &scheme);

// True when no_proxy (or NO_PROXY) names this host: "*", a host or domain (a leading
// dot or not), an address, or an address range ("10.0.0.0/8").
bool bypassedByEnvironment(const QString &host);

// A proxy that failed: its next use asks the desktop again rather than the cache.
void forget(const QUrl &url);

// "host:port" of a proxy address, for messages (without scheme and credentials).
QString displayName(const QByteArray &proxy);

} // namespace kestu::ProxyChoice
