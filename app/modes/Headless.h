#pragma once

#include <QStringList>

namespace kestu::Headless {

// The command-line runner for "-publish" and "-status" (in that order of precedence).
// Returns the process's exit status: 0 success, 1 failure, 2 usage or address error.
int run(const QStringList &arguments);

} // namespace kestu::Headless
