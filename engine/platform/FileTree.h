#pragma once

#include "FileError.h"
#include "Result.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace kestu::FileTree {

// Removes a file, link or folder with everything in it, first giving its owner write
// access to read-only folders inside (unpacked archives may carry them). Links are
// removed, never followed. True when nothing is left at the path.
bool remove(const QString &path);

// Copies a file, link or folder recursively to a path that does not exist yet:
// links stay links (never followed), modes are kept. The error text is the system's.
Result<void, FileError> copy(const QString &from, const QString &to);

// Makes the changes to the entries of `folder` (a rename into or out of it, a removal)
// durable. False when the folder cannot be opened or synced.
bool syncFolder(const QString &folder);
// Flushes one regular file's data and size to the disk.
bool syncFile(const QString &file);

// The entry names of the open folder `folder`, "." and ".." left out, in the order the
// folder gives them; the descriptor stays open and unmoved. None when it cannot be read.
std::optional<std::vector<QByteArray>> namesIn(int folder);

} // namespace kestu::FileTree
