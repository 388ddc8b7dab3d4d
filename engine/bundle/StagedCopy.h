#pragma once

#include "platform/FileError.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace kestu::StagedCopy {

// Copies the app bundle at `from` to `to` (which must not exist yet) as it is to be
// installed: links stay links and are never followed, every mode is normalised
// (normalised()). Each file starts on its way to the disk as soon as it is copied, so
// that the work done with the copy next (its checks) overlaps the writing; flush()
// waits for the rest. Anything but folders, files and links is refused. The error text
// is the system's.
Result<void, FileError> copy(const QString &from, const QString &to);

// Puts everything of the copy at `path` on the disk (one flush of its filesystem), so
// that the rename that exposes it can never expose empty or missing files after a
// power cut.
Result<void, FileError> flush(const QString &path);

// The mode an installed entry gets, whatever the archive said: folders 0755, files
// 0755 when any execute bit was set, else 0644. No set-user-ID, set-group-ID or sticky
// bit, nothing writable by anyone but the owner.
mode_t normalised(mode_t mode);

// The entries of the bundle at `path` whose modes normalising takes something from
// (set-user-ID, set-group-ID, sticky, or writable by group or others), each as
// "<path inside the bundle> (<octal mode>)", in path order.
QStringList unsafeModes(const QString &path);

} // namespace kestu::StagedCopy
