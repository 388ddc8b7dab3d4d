#pragma once

#include "platform/Result.h"

#include <QString>

namespace kestu::LoginItem {

// The XDG autostart entry that starts this program at login:
// "<config>/autostart/dk.quorelmedia.kestulauncher.desktop" (config as in Defaults).
QString desktopFile();

// Whether the entry exists and is not turned off ("Hidden=true" or
// "X-GNOME-Autostart-enabled=false", as the desktop's start-up settings write it).
bool isEnabled();

// Writes the entry (atomically), or removes it. The error is the system's reason.
// The entry starts the bundle's executable (MainBundle::executable), as the
// launcher's own desktop entry does.
Result<void, QString> setEnabled(bool enabled);

// Writes an enabled entry again when it no longer starts this program the way
// setEnabled would (the bundle was moved); leaves a missing or turned-off one alone,
// so that a choice made in the desktop's settings is never undone.
Result<void, QString> refresh();

// The Exec value that runs `program` as a login launch, quoted and escaped for a
// desktop entry.
QString execLine(const QString &program);

} // namespace kestu::LoginItem
