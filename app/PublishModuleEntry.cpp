// The entry of the publish command's library (ProgramModule::publish), which alone of the
// command-line modes draws icons (Qt Gui) and opens release archives. The library
// holds its own copies of what lies below, so the process-wide set-up that main() did
// for its copies is done here again for these.
#include "TerminationSignals.h"
#include "modes/PublishCommand.h"
#include "desktop/Defaults.h"
#include "model/Language.h"
#include "platform/CryptoLifetime.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace kestu;

extern "C" __attribute__((visibility("default"))) int kestu_publish_main(int argc, char **argv)
{
    CryptoLifetime::skipCleanupAtExit();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    Defaults::setArguments(arguments);
    QCoreApplication app(argc, argv);
    TerminationSignals::install();
    Language::apply();
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    const int status = PublishCommand::run(arguments, out);
    out.flush();
    return TerminationSignals::finish(status);
}
