#pragma once

#include "KeptVersions.h"
#include "bundle/InstalledApp.h"
#include "bundle/InstallError.h"
#include "catalog/CatalogApp.h"
#include "catalog/Release.h"
#include "delta/DeltaError.h"
#include "platform/FileError.h"
#include "platform/Result.h"
#include "seal/TrustPolicy.h"

#include <QString>

#include <optional>
#include <variant>

namespace kestu::DeltaUpdate {

using Failure = std::variant<InstallError, FileError, DeltaError>;

// Updates the installed copy at `installed` to `release` with the downloaded patch at
// `patch`, never trusting less than a full install: the patch's digest must be the
// delta's; the installed copy must be the app at exactly the delta's version and still
// pass its own seal check (nothing changed or added by hand); the patch is applied
// into a staging folder beside it, bounded as an archive is; and the result goes
// through the installer's own checks (identity, version, seal) before the one swap.
// On any failure the installed copy is as it was. Synchronous.
Result<InstalledApp, Failure> update(const QString &patch, const ReleaseDelta &delta, const CatalogApp &app,
                                     const Release &release, const QString &installed, const TrustPolicy &policy,
                                     const std::optional<KeptVersions> &keepIn = std::nullopt);

} // namespace kestu::DeltaUpdate
