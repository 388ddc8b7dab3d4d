#pragma once

#include <QList>
#include <QString>

namespace kestu::RunningApps {

// The processes that run an app bundle: those whose executable lies inside the
// bundle folder, and script apps: an interpreter running one of the bundle's
// programs (an executable file in Contents/MacOS) whose "#!" line names it.
// Paths are compared after resolving links. This process and zombies never count.
QList<qint64> find(const QString &bundlePath);

// Asks a process to quit (SIGTERM; never a forced kill). False when it cannot be
// signalled (gone, not ours, or this process itself).
bool terminate(qint64 pid);

// Whether the process still exists and has not yet ended (a zombie has).
bool isRunning(qint64 pid);

} // namespace kestu::RunningApps
