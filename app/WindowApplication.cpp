#include "WindowApplication.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

namespace kestu::WindowApplication {

int run()
{
    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, qApp, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kestu/Ui/Main.qml")));
    QCoreApplication::exec();
    return 0;
}

} // namespace kestu::WindowApplication
