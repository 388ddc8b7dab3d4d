#pragma once

#include <QStringList>
#include <QTextStream>

namespace kestu::Headless {

// The command-line runner for "-publish" and "-status" ("-publish" first). Returns
// the process's exit status: 0 success, 1 failure, 2 usage or address error; 2
// without output when neither flag is present.
int run(const QStringList &arguments);
// The same, writing to `out` (UTF-8) instead of standard output.
int run(const QStringList &arguments, QTextStream &out);

} // namespace kestu::Headless
