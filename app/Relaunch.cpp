#include "Relaunch.h"

#include "SingleInstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

namespace kestu::Relaunch {

namespace {

bool s_underWay = false;

} // namespace

bool isUnderWay()
{
    return s_underWay;
}

void install()
{
    Language::setRelauncher(restart);
}

QStringList successorArguments(const QStringList &arguments, Language::Restart why)
{
    // Keep the argument domain (a chosen catalog or applications folder), but not a
    // login-launch mark (the new instance is started by the user's choice), nor a
    // language for this run only when the user has just chosen one.
    QStringList kept = arguments.mid(1);
    QStringList dropped{QStringLiteral("-loginLaunch")};
    if (why == Language::Restart::newLanguage)
        dropped.append(QStringLiteral("-sprog"));
    for (const QString &flag : std::as_const(dropped)) {
        for (qsizetype at = kept.indexOf(flag); at >= 0; at = kept.indexOf(flag))
            kept.remove(at, std::min<qsizetype>(2, kept.size() - at));
    }
    return kept;
}

void restart(Language::Restart why)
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
    s_underWay = true;
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

} // namespace kestu::Relaunch
