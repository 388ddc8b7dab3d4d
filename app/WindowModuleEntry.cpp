// The entry of the window's library (ProgramModule::window): the window application, the snapshots
// and the self-test. The library holds its own copies of the engine, the desktop services
// and the model, so the process-wide set-up that main() did for its copies is done here
// again for these.
#include "HeapArenas.h"
#include "Relaunch.h"
#include "TerminationSignals.h"
#include "WindowApplication.h"
#include "modes/ModeDispatch.h"
#include "modes/Snapshots.h"
#include "desktop/Defaults.h"
#include "platform/CryptoLifetime.h"

#include <QApplication>
#include <QCoreApplication>

using namespace kestu;

extern "C" __attribute__((visibility("default"))) int kestu_window_main(int argc, char **argv)
{
    CryptoLifetime::skipCleanupAtExit();
    HeapArenas::limitToCores();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    Defaults::setArguments(arguments);
    Relaunch::install();

    const ModeDispatch dispatch = ModeDispatch::decide(arguments);
    switch (dispatch.mode) {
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
    case ModeDispatch::Mode::headless:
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
