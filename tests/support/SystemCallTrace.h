#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kestu::test {

// One system call of a trace: its name, its text, and the paths of its descriptors.
struct SystemCall {
    QString name;
    QString text;
    QStringList paths; // what strace's "-y" shows in <...> after each descriptor

    bool writesData() const;
    bool flushes() const; // fsync, fdatasync or syncfs
    bool renames() const;
    bool removes() const; // unlink, unlinkat or rmdir
    // A flush of one descriptor whose path is `path`.
    bool flushesFolder(const QString &path) const;
};

// A program run to its end under strace, following its children: the calls that open,
// write, flush, rename and remove, in the order they were made.
struct SystemCallTrace {
    int exitCode = -1;
    QByteArray output; // standard output
    QList<SystemCall> calls;

    // Whether strace is there to be run (scripts/setup installs it).
    static bool available();
    // `traceFile` keeps the raw trace for a failing test to show.
    static SystemCallTrace run(const QString &program, const QStringList &arguments, const QString &traceFile,
                               QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    static QList<SystemCall> read(const QString &traceFile);

    // The index of the first or last call from `from` (inclusive) to `to` (exclusive)
    // that `match` accepts; -1 when none does.
    template <typename Match>
    qsizetype first(Match match, qsizetype from = 0, qsizetype to = -1) const
    {
        for (qsizetype i = from; i < (to < 0 ? calls.size() : to); ++i) {
            if (match(calls[i]))
                return i;
        }
        return -1;
    }
    template <typename Match>
    qsizetype last(Match match, qsizetype from = 0, qsizetype to = -1) const
    {
        for (qsizetype i = (to < 0 ? calls.size() : to) - 1; i >= from; --i) {
            if (match(calls[i]))
                return i;
        }
        return -1;
    }
    // The last write to standard output: where a program reports success.
    qsizetype reported() const
    {
        return last([](const SystemCall &c) { return c.name == "write" && c.text.startsWith("1<"); });
    }
};

} // namespace kestu::test
