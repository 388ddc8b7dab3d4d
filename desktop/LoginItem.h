#pragma once

#include "platform/Result.h"

#include <QString>

namespace kestu::LoginItem {

// The XDG autostart entry that starts this program at login:
// "<config>/autostart/dk.quorelmedia.kestulauncher.desktop" (config as in Defaults).
QString desktopFile();

// Whether the entry exists and is not hidden ("Hidden=true").
bool isEnabled();

// Writes the entry (atomically), or removes it. The error is the system's reason.
Result<void, QString> setEnabled(bool enabled);

// The Exec value that runs `program` as a login launch, quoted and escaped for a
// desktop entry.
QString execLine(const QString &program);

} // namespace kestu::LoginItem
