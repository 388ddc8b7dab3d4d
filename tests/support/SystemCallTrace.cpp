#include "SystemCallTrace.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kestu::test {

bool SystemCall::writesData() const
{
    return name == "write" || name == "pwrite64" || name == "writev" || name == "copy_file_range";
}

bool SystemCall::flushes() const
{
    return name == "fsync" || name == "fdatasync" || name == "syncfs";
}

bool SystemCall::renames() const
{
    return name == "rename" || name == "renameat" || name == "renameat2";
}

bool SystemCall::removes() const
{
    return name.startsWith("unlink") || name == "rmdir";
}

bool SystemCall::flushesFolder(const QString &path) const
{
    return (name == "fsync" || name == "fdatasync") && paths.value(0) == path;
}

bool SystemCallTrace::available()
{
    return !QStandardPaths::findExecutable("strace").isEmpty();
}

SystemCallTrace SystemCallTrace::run(const QString &program, const QStringList &arguments, const QString &traceFile,
                                     QProcessEnvironment environment)
{
    // The leak checker cannot work in a traced process.
    const QString sanitizer = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", sanitizer.isEmpty() ? "detect_leaks=0" : sanitizer + ":detect_leaks=0");
    QProcess strace;
    strace.setProcessEnvironment(environment);
    strace.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    strace.start("strace", QStringList{"-f", "-qq", "-y", "-s", "0", "-o", traceFile, "-e",
                                       "trace=openat,write,pwrite64,writev,copy_file_range,fsync,fdatasync,syncfs,"
                                       "rename,renameat,renameat2,link,linkat,symlink,symlinkat,unlink,unlinkat,"
                                       "rmdir,mkdir,mkdirat",
                                       program}
                               + arguments);
    SystemCallTrace trace;
    if (!strace.waitForFinished(120000))
        return trace;
    trace.exitCode = strace.exitCode();
    trace.output = strace.readAllStandardOutput();
    trace.calls = read(traceFile);
    return trace;
}

QList<SystemCall> SystemCallTrace::read(const QString &traceFile)
{
    QList<SystemCall> calls;
    QFile trace(traceFile);
    if (!trace.open(QIODevice::ReadOnly))
        return calls;
    static const QRegularExpression line(R"(^(?:\d+\s+)?(\w+)\((.*)$)");
    static const QRegularExpression path(R"(<([^<>]*)>)");
    for (const QByteArray &raw : trace.readAll().split('\n')) {
        const auto match = line.match(QString::fromUtf8(raw));
        if (!match.hasMatch())
            continue;
        SystemCall call{match.captured(1), match.captured(2), {}};
        for (auto it = path.globalMatch(call.text); it.hasNext();)
            call.paths.append(it.next().captured(1));
        calls.append(call);
    }
    return calls;
}

} // namespace kestu::test
