#pragma once

#include "UnpackBounds.h"
#include "platform/Result.h"

#include <QString>

namespace kestu::ZipArchive {

struct Failure {
    // damaged: unreadable, or an entry that would land outside the folder;
    // tooLarge / noSpace: past the bounds' bytes or entries, or past the free space.
    enum class Kind { damaged, tooLarge, noSpace };
    Kind kind;
    QString detail; // libarchive's text, for diagnostics
};

// Unpacks a ZIP archive into an existing folder, keeping modes, times and links.
// Entries that would land outside the folder (absolute names, "..", writing through
// a link) are refused and fail the whole extraction. The sizes the archive declares
// are judged against `bounds` before anything is written, and the bytes really
// written are counted on the way, so that a lying archive stops at the bound too.
Result<void, Failure> extract(const QString &archive, const QString &folder, const UnpackBounds &bounds);

} // namespace kestu::ZipArchive
