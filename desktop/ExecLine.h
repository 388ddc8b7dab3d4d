#pragma once

#include <QString>
#include <QStringList>

// The values of a desktop entry's keys as the freedesktop format wants them written;
// shared by the launcher's own entry and its login item, so both start it alike.
namespace kestu::ExecLine {

// The Exec value that runs `program` with `arguments`: the program always quoted,
// an argument quoted when it holds anything but letters, digits and "-_./=+:,@";
// then escaped as a string value.
QString of(const QString &program, const QStringList &arguments = {});

// A string value's escapes: "\\", "\n", "\t", "\r".
QString escaped(const QString &value);

// Whether a text can be a string value at all: no control character other than the
// three that have escapes.
bool isWritable(const QString &value);

} // namespace kestu::ExecLine
