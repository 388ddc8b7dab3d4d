#include "ProgramModule.h"
#include "Relaunch.h"
#include "TerminationSignals.h"
#include "modes/ModeDispatch.h"
#include "modes/StatusCommand.h"
#include "desktop/Defaults.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace kestu;

namespace {

// Hands the process to a module of the program in the bundle; only a module that cannot be
// entered returns here.
int enter(const ProgramModule::Module &module, int argc, char **argv, const QStringList &arguments)
{
    const auto entry = ProgramModule::load(ProgramModule::path(module), module);
    if (entry.ok())
        return (*entry)(argc, argv);
    Defaults::setArguments(arguments);
    QCoreApplication app(argc, argv);
    Language::apply();
    std::fprintf(stderr, "%s\n", qPrintable(entry.error().message()));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // OpenSSL is not set up here (CryptoLifetime): the executable loads it at its first
    // use and sets it up then (CryptoOnDemand), and each module sets up its own.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // The mode only depends on the arguments. Only the status command runs in the
    // executable itself, with Qt Core and the catalog's libraries; the other modes'
    // libraries are loaded with their modules, once the mode is known.
    const ModeDispatch dispatch = ModeDispatch::decide(arguments);
    if (dispatch.mode != ModeDispatch::Mode::headless)
        return enter(ProgramModule::window, argc, argv, arguments);
    // The command-line runner's order (Headless::run): "-publish" first.
    if (arguments.contains(QStringLiteral("-publish")))
        return enter(ProgramModule::publish, argc, argv, arguments);

    Defaults::setArguments(arguments);
    Relaunch::install();
    // The application object is made before the language is applied, since translators
    // live in that object.
    QCoreApplication app(argc, argv);
    TerminationSignals::install();
    Language::apply();
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    const int status = StatusCommand::run(arguments, out);
    out.flush();
    return TerminationSignals::finish(status);
}
