#pragma once

// What the desktop makes of a menu entry: desktop-file-validate's verdict, the Exec
// line read back as a launcher reads it, and a real start through GLib's `gio launch`.

#include "support/Eventually.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

// Readable QStrings in GoogleTest's failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kestu::test {

// Empty when desktop-file-validate passes the file without error or warning; else
// what it says.
inline QString validationProblems(const QString &entryFile)
{
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entryFile});
    if (!validate.waitForFinished(30000))
        return QStringLiteral("desktop-file-validate did not run");
    const QString said = QString::fromUtf8(validate.readAll());
    if (validate.exitStatus() != QProcess::NormalExit || validate.exitCode() != 0 || said.contains(u"error:")
        || said.contains(u"warning:"))
        return said.isEmpty() ? QStringLiteral("exit status %1").arg(validate.exitCode()) : said;
    return {};
}

// The value of a key in the main group exactly as written, escapes and all.
inline std::optional<QString> writtenValue(const QByteArray &entry, const QString &key)
{
    for (const QString &line : QString::fromUtf8(entry).split(u'\n')) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return std::nullopt;
}

// The reference reading of an Exec value, step by step as the format has it: the
// string escapes undone, then arguments split at spaces with double quotes and their
// backslash escapes undone (reserved characters outside quotes are an error), then "%%"
// made "%" (any other field code is an error here). Nothing when the value breaks a rule.
inline std::optional<QStringList> execArguments(const QString &written)
{
    QString value;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (written[i] != u'\\') {
            value += written[i];
            continue;
        }
        if (++i == written.size())
            return std::nullopt;
        switch (written[i].unicode()) {
        case 's': value += u' '; break;
        case 'n': value += u'\n'; break;
        case 't': value += u'\t'; break;
        case 'r': value += u'\r'; break;
        case '\\': value += u'\\'; break;
        default: return std::nullopt;
        }
    }
    static const QString reserved = QStringLiteral("\t\n\"'\\><~|&;$*?#()`");
    QStringList arguments;
    qsizetype i = 0;
    while (i < value.size()) {
        if (value[i] == u' ') {
            ++i;
            continue;
        }
        QString argument;
        if (value[i] == u'"') {
            for (++i;; ++i) {
                if (i == value.size())
                    return std::nullopt;
                if (value[i] == u'"')
                    break;
                if (value[i] == u'\\') {
                    if (++i == value.size() || !QStringLiteral("\"`$\\").contains(value[i]))
                        return std::nullopt;
                }
                argument += value[i];
            }
            ++i;
            if (i < value.size() && value[i] != u' ')
                return std::nullopt;
        } else {
            for (; i < value.size() && value[i] != u' '; ++i) {
                if (reserved.contains(value[i]))
                    return std::nullopt;
                argument += value[i];
            }
        }
        QString expanded;
        for (qsizetype j = 0; j < argument.size(); ++j) {
            if (argument[j] == u'%') {
                if (++j == argument.size() || argument[j] != u'%')
                    return std::nullopt;
            }
            expanded += argument[j];
        }
        arguments.append(expanded);
    }
    return arguments;
}

// Starts an entry with `gio launch` and waits for `marker` to appear: the entry's
// program is a script that writes its own path ("$0") there. The path it wrote, or
// nothing when it never ran.
inline std::optional<QString> launchedPath(const QString &entryFile, const QString &marker)
{
    QFile::remove(marker);
    QProcess gio;
    gio.setProcessChannelMode(QProcess::ForwardedChannels);
    gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), entryFile});
    if (!gio.waitForFinished(30000) || gio.exitCode() != 0)
        return std::nullopt;
    if (!eventually([&] { return QFile::exists(marker); }, std::chrono::seconds(20)))
        return std::nullopt;
    QFile file(marker);
    // The script writes once; a read racing its write is tried again.
    std::optional<QString> path;
    eventually(
        [&] {
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QByteArray bytes = file.readAll();
            file.close();
            if (!bytes.endsWith('\n'))
                return false;
            path = QString::fromUtf8(bytes.chopped(1));
            return true;
        },
        std::chrono::seconds(10));
    return path;
}

// An executable that writes its own path into the file named by $KESTU_MARKER, with a
// closing newline, in one step.
inline QByteArray markerScript()
{
    return QByteArrayLiteral("#!/bin/sh\nprintf '%s\\n' \"$0\" > \"$KESTU_MARKER.tmp\" && mv \"$KESTU_MARKER.tmp\" \"$KESTU_MARKER\"\n");
}

} // namespace kestu::test
