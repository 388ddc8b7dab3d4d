#include "Relaunch.h"
#include "TerminationSignals.h"
#include "WindowApplication.h"
#include "modes/Headless.h"
#include "modes/ModeDispatch.h"
#include "modes/Snapshots.h"
#include "desktop/Defaults.h"
#include "platform/CryptoLifetime.h"

#include <QApplication>
#include <QCoreApplication>


using namespace kestu;

int main(int argc, char *argv[])
{
    CryptoLifetime::skipCleanupAtExit();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    Defaults::setArguments(arguments);
    Relaunch::install();

    // The mode only depends on the arguments; the application object it needs is made
    // before the language is applied, since translators live in that object.
    const ModeDispatch dispatch = ModeDispatch::decide(arguments);
    switch (dispatch.mode) {
    case ModeDispatch::Mode::headless: {
        QCoreApplication app(argc, argv);
        TerminationSignals::install();
        Language::apply();
        return TerminationSignals::finish(Headless::run(arguments));
    }
    case ModeDispatch::Mode::snapshots: {
        Snapshots::prepare();
        QApplication app(argc, argv);
        Language::apply();
        Snapshots::run(dispatch.directory, arguments);
    }
    case ModeDispatch::Mode::selfTest: {
        // No window: the self-test runs without a display.
        QCoreApplication app(argc, argv);
        TerminationSignals::install();
        Language::apply();
        Snapshots::selfTest(dispatch.catalog, dispatch.directory);
    }
    case ModeDispatch::Mode::window:
        break;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestu Vezuzudi"));
    QApplication::setDesktopFileName(QStringLiteral("dk.quorelmedia.kestulauncher"));
    TerminationSignals::install();
    Language::apply();
    return TerminationSignals::finish(WindowApplication::run());
}
