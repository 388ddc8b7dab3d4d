/*
 * Keeps the process language and its installed translator in function-local statics. choose()
 * stores the user's choice under "sprog" and asks the relauncher installed by setRelauncher() to
 * restart. apply() decides the language from the stored choice and the preferred languages, then
 * swaps in a translator and sets the default locale.
 */
#include "Language.h"

#include "desktop/Defaults.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace kestu::Language {

namespace {

QString &currentLanguage()
{
    static QString language = QStringLiteral("da");
    return language;
}

QTranslator *&installedTranslator()
{
    static QTranslator *translator = nullptr;
    return translator;
}

std::function<void(Restart)> &relauncher()
{
    static std::function<void(Restart)> restart;
    return restart;
}

} // namespace

bool choose(const QString &value)
{
    // Compared with choice(), so any stored value it does not recognise counts as "auto".
    if (value == choice())
        return false;
    Defaults &defaults = Defaults::standard();
    defaults.setValue(QStringLiteral("sprog"), value);
    // Written to disk before the relaunch, so the new process reads the new choice.
    defaults.synchronize();
    relaunch(Restart::newLanguage);
    return true;
}

void setRelauncher(std::function<void(Restart)> restart)
{
    relauncher() = std::move(restart);
}

void relaunch(Restart why)
{
    // With no relauncher installed, the call does nothing.
    if (relauncher())
        relauncher()(why);
}

QString current()
{
    return currentLanguage();
}

QString choice()
{
    const auto stored = Defaults::standard().string(QStringLiteral("sprog"));
    if (stored == u"da" || stored == u"en")
        return *stored;
    return QStringLiteral("auto");
}

QString decide(const QString &choice, const QStringList &preferredLanguages)
{
    if (choice == u"da" || choice == u"en")
        return choice;
    // The first match wins: for "de-DE", "en-GB", "da" the result is "en".
    for (const QString &language : preferredLanguages) {
        if (language.startsWith(u"da"))
            return QStringLiteral("da");
        if (language.startsWith(u"en"))
            return QStringLiteral("en");
    }
    return QStringLiteral("en");
}

void apply()
{
    apply(QLocale::system().uiLanguages());
}

void apply(const QStringList &preferredLanguages)
{
    const QString language = decide(choice(), preferredLanguages);
    currentLanguage() = language;

    QTranslator *&translator = installedTranslator();
    // The previous translator is removed and deleted first, so at most one from here is installed.
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    // Danish is the source language: it needs no table.
    if (language != u"da") {
        translator = new QTranslator;
        // If the table fails to load, the translator is kept but not installed; the next apply()
        // deletes it.
        if (translator->load(QStringLiteral(":/i18n/kestulauncher_%1.qm").arg(language)))
            QCoreApplication::installTranslator(translator);
    }
    // Danish sets da_DK as the default locale; every other language sets en_US.
    QLocale::setDefault(QLocale(language == u"da" ? QStringLiteral("da_DK") : QStringLiteral("en_US")));
}

} // namespace kestu::Language
