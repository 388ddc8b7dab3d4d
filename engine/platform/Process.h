#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kestu {

struct ProcessResult {
    int status = -1;   // exit status; -1 when the program could not start or did not exit normally
    QByteArray output; // standard output
};

namespace Process {

// Runs a program to its end with the arguments passed unchanged (no shell),
// standard input and standard error on the null device, standard output captured.
ProcessResult run(const QString &program, const QStringList &arguments);

} // namespace Process

} // namespace kestu
