#include "Process.h"

#include <QProcess>

namespace kestu::Process {

ProcessResult run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return {};
    process.waitForFinished(-1);
    ProcessResult result;
    result.output = process.readAllStandardOutput();
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

} // namespace kestu::Process
