#pragma once

#include "bundle/InstallError.h"
#include "catalog/Release.h"
#include "platform/Result.h"

#include <QString>

namespace kestu::DownloadPath {

// Where a release of the app `id` is downloaded to: "<folder>/<id>-<version>.<ext>",
// the extension taken from the release's file, lower-cased. The id and the version
// come from the catalog, which is outside input: one that could move the file out of
// the folder (empty, "/", NUL, a whole "." or "..") is `unusableName`.
Result<QString, InstallError> of(const QString &folder, const QString &id, const Release &release);

} // namespace kestu::DownloadPath
