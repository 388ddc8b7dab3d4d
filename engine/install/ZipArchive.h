#pragma once

#include "platform/Result.h"

#include <QString>

namespace kestu::ZipArchive {

// Unpacks a ZIP archive into an existing folder, keeping modes, times and links.
// Entries that would land outside the folder (absolute names, "..", writing through
// a link) are refused and fail the whole extraction. The error text is libarchive's.
Result<void, QString> extract(const QString &archive, const QString &folder);

} // namespace kestu::ZipArchive
