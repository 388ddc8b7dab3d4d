#include "Udgiver.h"

#include "Language.h"
#include "desktop/MainBundle.h"
#include "platform/SystemVersion.h"
#include "desktop/Workspace.h"

#include <QCoreApplication>
#include <QUrlQuery>

namespace kestu::Udgiver {

namespace {

std::function<void()> &presenter()
{
    static std::function<void()> shown;
    return shown;
}

QUrl below(const QString &path)
{
    return QUrl(root().toString() + path);
}

const QString separator = QStringLiteral("  \u00b7  ");

} // namespace

QString name()
{
    return QStringLiteral("QuorelApps");
}

QUrl root()
{
    return QUrl(QStringLiteral("https://quorelmedia.dk/"));
}

QString hostText()
{
    return QStringLiteral("quorelmedia.dk");
}

QString supportAddress()
{
    return QStringLiteral("support@quorelmedia.dk");
}

QUrl website(const QString &language)
{
    return below(language == u"da" ? QString() : QStringLiteral("en/"));
}

QUrl privacy(const QString &language)
{
    return below(language == u"da" ? QStringLiteral("privatliv/") : QStringLiteral("en/privacy/"));
}

QUrl support(const QString &language)
{
    return below(language == u"da" ? QStringLiteral("kontakt/") : QStringLiteral("en/contact/"));
}

QUrl website() { return website(Language::current()); }
QUrl privacy() { return privacy(Language::current()); }
QUrl support() { return support(Language::current()); }

QString version(const QVariantMap &info)
{
    const QVariant value = info.value(QStringLiteral("CFBundleShortVersionString"));
    if (value.typeId() != QMetaType::QString)
        return QStringLiteral("0.1");
    return value.toString();
}

QString version()
{
    return version(MainBundle::info());
}

QStringList creditLines()
{
    return {
        QCoreApplication::translate("Udgiver", "Hent Kestu-apps, og hold dem opdateret."),
        QCoreApplication::translate("Udgiver", "Udgivet af %1").arg(name()),
        [] {
            QStringList titles;
            for (const CreditLink &link : creditLinks())
                titles.append(link.title);
            return titles.join(separator);
        }(),
    };
}

QList<CreditLink> creditLinks()
{
    return {
        {hostText(), website()},
        {QCoreApplication::translate("Udgiver", "Support"), support()},
        {QCoreApplication::translate("Udgiver", "Privatliv"), privacy()},
    };
}


QString mailSubject(const QString &version, const AppVersion &system)
{
    QList<qint64> numbers = system.numbers().mid(0, 3);
    while (numbers.size() < 3)
        numbers.append(0);
    return QStringLiteral("Kestu Vezuzudi %1 (Linux %2.%3.%4)")
        .arg(version)
        .arg(numbers.at(0))
        .arg(numbers.at(1))
        .arg(numbers.at(2));
}

QUrl supportMail(const QString &version, const AppVersion &system)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(supportAddress());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), mailSubject(version, system));
    url.setQuery(query);
    return url;
}

void showAbout()
{
    if (presenter())
        presenter()();
}

void setAboutPresenter(std::function<void()> shown)
{
    presenter() = std::move(shown);
}

void writeToSupport()
{
    const QUrl url = supportMail(version(), SystemVersion::current());
    if (url.isValid())
        Workspace::openUrl(url);
}

} // namespace kestu::Udgiver
