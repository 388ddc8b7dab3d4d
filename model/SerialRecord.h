#pragma once

#include <QString>

// The record of catalog serials, the protection against a replayed older list. It is
// state, not cache: clearing caches must not lower the protection. Earlier versions
// kept it in the cache folder; the first run that may write takes that file over.
namespace kestu::SerialRecord {

// "$XDG_STATE_HOME" when it is an absolute path, else "~/.local/state".
QString stateFolder();

// "<state folder>/<bundleID>/katalog-serienumre".
QString path(const QString &bundleID);
// Where earlier versions kept it: "<cache folder>/katalog-serienumre".
QString formerPath(const QString &cacheFolder);

// Moves the record at `former` to `record` when nothing is there yet: written in one
// step, reaching the disk, and only then removed from the cache. A link or anything
// else that is not a plain file at `former` is not read, and stays.
void takeOver(const QString &former, const QString &record);

// The file a run that must not write reads: `record` once it exists, else `former`.
QString toRead(const QString &former, const QString &record);

} // namespace kestu::SerialRecord
