#include "RunningApps.h"

#include "platform/FileDescriptor.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace kestu::RunningApps {

namespace {

// Command lines are read up to this size; interpreters name their script early.
constexpr qsizetype maxCommandLine = 64 * 1024;

QString procPath(qint64 pid, const char *item)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(item));
}

std::optional<QByteArray> readSmallFile(const QString &path, qsizetype limit)
{
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    const int fd = file.get();
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char buffer[4096];
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes.left(limit);
}

std::optional<QString> readLink(const QString &path)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    if (n <= 0 || n >= buffer.size())
        return std::nullopt;
    buffer.truncate(n);
    return QFile::decodeName(buffer);
}

// The state letter of /proc/PID/stat (after the parenthesised command name, which may
// itself hold spaces and parentheses).
std::optional<char> processState(qint64 pid)
{
    const auto stat = readSmallFile(procPath(pid, "stat"), 4096);
    if (!stat)
        return std::nullopt;
    const qsizetype close = stat->lastIndexOf(')');
    if (close < 0 || close + 2 >= stat->size())
        return std::nullopt;
    return stat->at(close + 2);
}

bool isInside(const QString &path, const QString &folder)
{
    return path.startsWith(folder) && path.size() > folder.size() && path.at(folder.size()) == u'/';
}

// The executable as the kernel names it; an executable replaced on disk keeps its
// old path with " (deleted)" appended, and still belongs to the bundle it came from.
std::optional<QString> executable(qint64 pid)
{
    auto target = readLink(procPath(pid, "exe"));
    if (target && target->endsWith(QLatin1String(" (deleted)")))
        target->chop(10);
    return target;
}

// The file an interpreter runs: the first argument after the program that is not an
// option. A script started through its #! line has exactly this command line.
std::optional<QString> scriptArgument(qint64 pid)
{
    const auto bytes = readSmallFile(procPath(pid, "cmdline"), maxCommandLine);
    if (!bytes)
        return std::nullopt;
    const QList<QByteArray> arguments = bytes->split('\0');
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments[i];
        if (argument.isEmpty())
            return std::nullopt;
        if (argument.startsWith('-'))
            continue;
        QString path = QFile::decodeName(argument);
        if (QDir::isRelativePath(path)) {
            const auto cwd = readLink(procPath(pid, "cwd"));
            if (!cwd)
                return std::nullopt;
            path = *cwd + u'/' + path;
        }
        return path;
    }
    return std::nullopt;
}

// The program a script's "#!" line names, resolved: "/bin/sh" is the shell it links
// to; "/usr/bin/env NAME" is NAME as found on the search path.
std::optional<QString> interpreterOf(const QString &script)
{
    const auto head = readSmallFile(script, 256);
    if (!head || !head->startsWith("#!"))
        return std::nullopt;
    const QByteArray line = head->mid(2, head->indexOf('\n') - 2).trimmed();
    QList<QByteArray> words = line.simplified().split(' ');
    if (words.isEmpty() || words.first().isEmpty())
        return std::nullopt;
    QString program = QFile::decodeName(words.takeFirst());
    if (QFileInfo(program).fileName() == u"env") {
        while (!words.isEmpty() && words.first().startsWith('-'))
            words.removeFirst();
        if (words.isEmpty())
            return std::nullopt;
        program = QStandardPaths::findExecutable(QFile::decodeName(words.first()));
    }
    const QString resolved = QFileInfo(program).canonicalFilePath();
    if (resolved.isEmpty())
        return std::nullopt;
    return resolved;
}

bool runsBundle(qint64 pid, const QString &bundle)
{
    const auto exe = executable(pid);
    if (!exe)
        return false;
    if (isInside(*exe, bundle))
        return true;
    // A script app: its interpreter runs one of the bundle's programs. Both the
    // script's place and its "#!" line must agree, so that a process that merely
    // names a file of the bundle (a viewer, a copy) is never taken for the app.
    const auto script = scriptArgument(pid);
    if (!script)
        return false;
    const QFileInfo info(*script);
    if (!info.isFile() || !info.isExecutable()
        || !isInside(info.canonicalFilePath(), bundle + QStringLiteral("/Contents/MacOS")))
        return false;
    return interpreterOf(info.canonicalFilePath()) == QFileInfo(*exe).canonicalFilePath();
}

} // namespace

QList<qint64> find(const QString &bundlePath)
{
    const QString bundle = QFileInfo(bundlePath).canonicalFilePath();
    if (bundle.isEmpty() || bundle == u"/")
        return {};
    QList<qint64> found;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return found;
    const qint64 self = ::getpid();
    while (const dirent *item = ::readdir(proc)) {
        bool numeric = false;
        const qint64 pid = QByteArray(item->d_name).toLongLong(&numeric);
        if (!numeric || pid <= 0 || pid == self)
            continue;
        if (runsBundle(pid, bundle) && isRunning(pid))
            found.append(pid);
    }
    ::closedir(proc);
    return found;
}

bool terminate(qint64 pid)
{
    if (pid <= 1 || pid == ::getpid() || pid != qint64(pid_t(pid)))
        return false;
    return ::kill(pid_t(pid), SIGTERM) == 0;
}

bool isRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    const auto state = processState(pid);
    return state && *state != 'Z' && *state != 'X';
}

} // namespace kestu::RunningApps
