#pragma once

#include "model/Language.h"

#include <QStringList>

// Restarting the program: a fresh instance of this executable takes over once this one
// has ended.
namespace kestu::Relaunch {

// Makes Language::relaunch() restart this process (called once at start).
void install();

// Starts a fresh instance of this program and quits this one, whether or not the new
// one could be started.
void restart(Language::Restart why);

// Whether restart() has begun: the quit that follows it asks nothing.
bool isUnderWay();

// The arguments a restart passes on, from this process's own (program name first).
QStringList successorArguments(const QStringList &arguments, Language::Restart why);

} // namespace kestu::Relaunch
