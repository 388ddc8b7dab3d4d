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

// Why the program restarts: a language just chosen drops a language given for the old
// run only; a new copy of the program keeps everything the run was given.
enum class Restart { sameLanguage, newLanguage };

// Restarting is the executable's business, which sits above the model: it installs the
// relauncher at start. Without one (libraries under test), relaunch() does nothing.
void setRelauncher(std::function<void(Restart)> relauncher);
void relaunch(Restart why);

} // namespace kestu::Language
