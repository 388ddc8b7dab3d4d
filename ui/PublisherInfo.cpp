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

QString PublisherInfo::credits(const QColor &textColor, const QColor &linkColor) const
{
    return Udgiver::credits(textColor, linkColor);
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
