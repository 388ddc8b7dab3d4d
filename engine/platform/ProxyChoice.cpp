#include "ProxyChoice.h"

#include <QHash>
#include <QRegularExpression>

#include <arpa/inet.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

namespace kestu::ProxyChoice {

namespace {

using ProxyClock = std::chrono::steady_clock;

// The desktop's answer is kept this long: a launcher that runs for days follows a
// changed setting without asking the bus before every request.
constexpr std::chrono::minutes desktopAnswerLife{5};
// A desktop that did not answer (a portal still starting) is asked again after this.
constexpr std::chrono::seconds desktopSilenceLife{30};

struct DesktopAnswer {
    QByteArray proxy;
    ProxyClock::time_point until;
};

struct DesktopProxies {
    std::mutex mutex;
    std::shared_ptr<const Resolver> resolver;
    QHash<QString, DesktopAnswer> answers; // by scheme://host:port
    quint64 generation = 0;
};

DesktopProxies &desktopProxies()
{
    static DesktopProxies proxies;
    return proxies;
}

QString answerKey(const QUrl &url)
{
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return url.scheme() + QStringLiteral("://") + url.host().toLower() + u':' + QString::number(port);
}

QByteArray environmentValue(const char *name)
{
    return qgetenv(name).trimmed();
}

// An IPv4 or IPv6 address as bytes (4 or 16 of them), none for a host name.
struct NoProxyAddress {
    std::array<unsigned char, 16> bytes{};
    int size = 0;
};

NoProxyAddress parseNoProxyAddress(const QString &text)
{
    NoProxyAddress address;
    const QByteArray latin = text.toLatin1();
    if (inet_pton(AF_INET, latin.constData(), address.bytes.data()) == 1)
        address.size = 4;
    else if (inet_pton(AF_INET6, latin.constData(), address.bytes.data()) == 1)
        address.size = 16;
    return address;
}

bool sameLeadingBits(const NoProxyAddress &a, const NoProxyAddress &b, int bits)
{
    if (a.size != b.size || bits < 0 || bits > a.size * 8)
        return false;
    const int whole = bits / 8;
    if (std::memcmp(a.bytes.data(), b.bytes.data(), size_t(whole)) != 0)
        return false;
    const int rest = bits % 8;
    if (rest == 0)
        return true;
    const unsigned char mask = static_cast<unsigned char>(0xff << (8 - rest));
    return (a.bytes[size_t(whole)] & mask) == (b.bytes[size_t(whole)] & mask);
}

bool matchesNoProxyEntry(const QString &host, const NoProxyAddress &address, QString entry)
{
    if (address.size == 0) {
        if (entry.startsWith(u'.'))
            entry.remove(0, 1);
        if (entry.isEmpty())
            return false;
        return host.compare(entry, Qt::CaseInsensitive) == 0
            || host.endsWith(u'.' + entry, Qt::CaseInsensitive);
    }
    if (entry.startsWith(u'[') && entry.contains(u']'))
        entry = entry.mid(1).remove(u']');
    int bits = address.size * 8;
    if (const qsizetype slash = entry.indexOf(u'/'); slash >= 0) {
        bool ok = false;
        bits = entry.mid(slash + 1).toInt(&ok);
        if (!ok)
            return false;
        entry.truncate(slash);
    }
    return sameLeadingBits(address, parseNoProxyAddress(entry), bits);
}

} // namespace

void setDesktopResolver(Resolver resolver)
{
    DesktopProxies &proxies = desktopProxies();
    std::lock_guard lock(proxies.mutex);
    proxies.resolver = resolver ? std::make_shared<const Resolver>(std::move(resolver)) : nullptr;
    proxies.answers.clear();
    ++proxies.generation;
}

QByteArray fromEnvironment(const QString &scheme)
{
    const QByteArray lower = scheme.toLower().toLatin1() + "_proxy";
    QByteArray proxy = environmentValue(lower.constData());
    if (proxy.isEmpty() && lower != "http_proxy")
        proxy = environmentValue(lower.toUpper().constData());
    if (proxy.isEmpty())
        proxy = environmentValue("all_proxy");
    if (proxy.isEmpty())
        proxy = environmentValue("ALL_PROXY");
    return proxy;
}

bool bypassedByEnvironment(const QString &host)
{
    QByteArray list = qgetenv("no_proxy");
    if (list.isNull())
        list = qgetenv("NO_PROXY");
    list = list.trimmed();
    if (list.isEmpty())
        return false;
    if (list == "*")
        return true;
    QString name = host;
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    if (name.endsWith(u'.'))
        name.chop(1);
    const NoProxyAddress address = parseNoProxyAddress(name);
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QStringList entries = QString::fromLatin1(list).split(separators, Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        if (matchesNoProxyEntry(name, address, entry))
            return true;
    }
    return false;
}

QByteArray forUrl(const QUrl &url)
{
    if (bypassedByEnvironment(url.host()))
        return {};
    if (QByteArray proxy = fromEnvironment(url.scheme()); !proxy.isEmpty())
        return proxy;

    DesktopProxies &proxies = desktopProxies();
    const QString key = answerKey(url);
    std::shared_ptr<const Resolver> resolver;
    quint64 generation = 0;
    {
        std::lock_guard lock(proxies.mutex);
        if (!proxies.resolver)
            return {};
        const auto known = proxies.answers.constFind(key);
        if (known != proxies.answers.cend() && ProxyClock::now() < known->until)
            return known->proxy;
        resolver = proxies.resolver;
        generation = proxies.generation;
    }
    // Asked outside the lock: two first requests at once may both ask, which is cheaper
    // than making every other address wait for one slow answer.
    const std::optional<QByteArray> answer = (*resolver)(url);
    const QByteArray proxy = answer.value_or(QByteArray());
    const auto life = answer ? ProxyClock::duration(desktopAnswerLife) : ProxyClock::duration(desktopSilenceLife);
    std::lock_guard lock(proxies.mutex);
    if (generation == proxies.generation)
        proxies.answers.insert(key, {proxy, ProxyClock::now() + life});
    return proxy;
}

void forget(const QUrl &url)
{
    DesktopProxies &proxies = desktopProxies();
    std::lock_guard lock(proxies.mutex);
    proxies.answers.remove(answerKey(url));
}

QString displayName(const QByteArray &proxy)
{
    const QUrl url = QUrl::fromEncoded(proxy.contains("://") ? proxy : "http://" + proxy);
    if (url.host().isEmpty())
        return QString::fromLatin1(proxy);
    QString host = url.host();
    if (host.contains(u':'))
        host = u'[' + host + u']';
    return url.port() > 0 ? host + u':' + QString::number(url.port()) : host;
}

} // namespace kestu::ProxyChoice
