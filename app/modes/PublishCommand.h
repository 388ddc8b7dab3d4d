#pragma once

#include <QStringList>
#include <QTextStream>

namespace kestu::PublishCommand {

// "-publish <kilde.json> <mappe>": builds the publication folder with the publisher,
// printing its log lines as they come and a one-line summary. Relative paths are
// taken from the working folder. Returns the exit status (0, 1 failed, 2 usage).
// The lines beside the log (patches, corrected modes) go to `notes`, so that `out`
// holds only what scripts read; the first form sends them to standard error.
int run(const QStringList &arguments, QTextStream &out);
int run(const QStringList &arguments, QTextStream &out, QTextStream &notes);

} // namespace kestu::PublishCommand
