#include "PublisherInfo.h"

#include "model/Udgiver.h"
#include "desktop/Workspace.h"


namespace kestu {

PublisherInfo::PublisherInfo(QObject *parent) : QObject(parent) {}

QString PublisherInfo::name() const { return Udgiver::name(); }
QString PublisherInfo::supportAddress() const { return Udgiver::supportAddress(); }
QString PublisherInfo::version() const { return Udgiver::version(); }
QUrl PublisherInfo::website() const { return Udgiver::website(); }
QUrl PublisherInfo::privacy() const { return Udgiver::privacy(); }
QUrl PublisherInfo::support() const { return Udgiver::support(); }

QStringList PublisherInfo::creditLines() const
{
    return Udgiver::creditLines();
}

QVariantList PublisherInfo::creditLinks() const
{
    QVariantList links;
    for (const Udgiver::CreditLink &link : Udgiver::creditLinks())
        links.append(QVariantMap{{QStringLiteral("title"), link.title}, {QStringLiteral("address"), link.address}});
    return links;
}

void PublisherInfo::showAbout() const
{
    Udgiver::showAbout();
}

void PublisherInfo::writeToSupport() const
{
    Udgiver::writeToSupport();
}

void PublisherInfo::open(const QUrl &address) const
{
    if (address.scheme() == u"https" || address.scheme() == u"http")
        Workspace::openUrl(address);
}

} // namespace kestu
