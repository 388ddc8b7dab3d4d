#include "Language.h"

#include "SingleInstance.h"
#include "desktop/Defaults.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <QTimer>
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

std::function<void()> &relauncher()
{
    static std::function<void()> restart = [] { relaunch(Restart::newLanguage); };
    return restart;
}

} // namespace

bool choose(const QString &value)
{
    if (value == choice())
        return false;
    Defaults &defaults = Defaults::standard();
    defaults.setValue(QStringLiteral("sprog"), value);
    defaults.synchronize();
    relauncher()();
    return true;
}

void setRelauncher(std::function<void()> restart)
{
    relauncher() = std::move(restart);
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
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    // Danish is the source language: it needs no table.
    if (language != u"da") {
        translator = new QTranslator;
        if (translator->load(QStringLiteral(":/i18n/kestulauncher_%1.qm").arg(language)))
            QCoreApplication::installTranslator(translator);
    }
    QLocale::setDefault(QLocale(language == u"da" ? QStringLiteral("da_DK") : QStringLiteral("en_US")));
}

QStringList successorArguments(const QStringList &arguments, Restart why)
{
    // Keep the argument domain (a chosen catalog or applications folder), but not a
    // login-launch mark (the new instance is started by the user's choice), nor a
    // language for this run only when the user has just chosen one.
    QStringList kept = arguments.mid(1);
    QStringList dropped{QStringLiteral("-loginLaunch")};
    if (why == Restart::newLanguage)
        dropped.append(QStringLiteral("-sprog"));
    for (const QString &flag : std::as_const(dropped)) {
        for (qsizetype at = kept.indexOf(flag); at >= 0; at = kept.indexOf(flag))
            kept.remove(at, std::min<qsizetype>(2, kept.size() - at));
    }
    return kept;
}

void relaunch(Restart why)
{
    // The successor waits for this process to end before it takes over as the one
    // instance; asking this one to come to the front would end it instead.
    QProcess successor;
    successor.setProgram(QCoreApplication::applicationFilePath());
    successor.setArguments(successorArguments(QCoreApplication::arguments(), why));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SingleInstance::predecessorVariable),
                       QString::number(QCoreApplication::applicationPid()));
    successor.setProcessEnvironment(environment);
    successor.startDetached();
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

} // namespace kestu::Language
