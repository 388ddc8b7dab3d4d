#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kestu::Language {

// The interface language of this process, "da" or "en"; "da" until apply() runs.
QString current();

// The user's choice under "sprog": "auto", "da" or "en" (anything else reads as "auto").
QString choice();

// The language for a choice and the system's preferred languages, in order: the first
// entry beginning with "da" or "en" decides; none means "en".
QString decide(const QString &choice, const QStringList &preferredLanguages);

// Decides the language and installs it for the process: translator, default locale.
// Needs the application object.
void apply();
// As apply(), with the preferred languages given.
void apply(const QStringList &preferredLanguages);

// The settings window's choice: nothing when `value` is the current choice; else it is
// stored under "sprog", written to disk, and the program relaunches in it. Returns
// whether it changed.
bool choose(const QString &value);
// What choose() calls to restart; relaunch(Restart::newLanguage) unless replaced (tests).
void setRelauncher(std::function<void()> relauncher);

// Why the program restarts: a language just chosen drops a language given for the old
// run only; a new copy of the program keeps everything the run was given.
enum class Restart { sameLanguage, newLanguage };

// Starts a fresh instance of this program and quits this one, whether or not the
// new one could be started. The new one takes over once this one has ended.
void relaunch(Restart why);
// The arguments a restart passes on, from this process's own (program name first).
QStringList successorArguments(const QStringList &arguments, Restart why);

} // namespace kestu::Language
