#pragma once

#include "platform/AppVersion.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>

// The launcher's own publisher: its web addresses, the launcher's version text, the
// About panel and the support e-mail. Fixed in the program; not the catalog's
// publisher record. Main thread only.
namespace kestu::Udgiver {

// The publisher's name, as the About panel and the publisher row show it.
QString name();
// The web site's root (https, ending in "/"), its host as shown, the support address.
QUrl root();
QString hostText();
QString supportAddress();

// Addresses in the interface language of this process, read each time.
QUrl website();
QUrl privacy();
QUrl support();
// The same for a language code: only exactly "da" gives the Danish pages.
QUrl website(const QString &language);
QUrl privacy(const QString &language);
QUrl support(const QString &language);

// The bundle's "CFBundleShortVersionString"; "0.1" when it is missing or not a text.
QString version();
// The same rule for an Info.plist's contents.
QString version(const QVariantMap &info);

// The About panel's credits: the tagline, the "Udgivet af" line and the three links'
// titles joined by "  ·  ".
QStringList creditLines();
// The three links of the last line, in its order: the web site (by its host), support and
// privacy.
struct CreditLink {
    QString title;
    QUrl address;
};
QList<CreditLink> creditLinks();

// The support e-mail: "Kestu Vezuzudi <version> (Linux <a.b.c>, the kernel release)" as subject.
QString mailSubject(const QString &version, const AppVersion &system);
QUrl supportMail(const QString &version, const AppVersion &system);

// Shows the About panel (through the presenter the window application sets) and
// brings the application to the front.
void showAbout();
void setAboutPresenter(std::function<void()> presenter);
// Opens a new e-mail to support in the user's mail program.
void writeToSupport();

} // namespace kestu::Udgiver
