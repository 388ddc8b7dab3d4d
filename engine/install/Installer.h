#pragma once

#include "KeptVersions.h"
#include "bundle/InstalledApp.h"
#include "bundle/InstallError.h"
#include "catalog/CatalogApp.h"
#include "catalog/Release.h"
#include "platform/FileError.h"
#include "platform/Result.h"
#include "seal/TrustPolicy.h"

#include <QString>

#include <optional>
#include <variant>

namespace kestu {

// Puts the app of a downloaded release file into place after every check has
// passed, or refuses with the reason. Checks come first (digest, identity, version,
// signature); the app is then staged on the target's own filesystem, checked again
// and swapped in with one rename, so the installed copy is never half-replaced.
class Installer {
public:
    using Failure = std::variant<InstallError, FileError>;

    explicit Installer(TrustPolicy policy) : m_policy(std::move(policy)) {}
    const TrustPolicy &policy() const { return m_policy; }

    // `existing`: the installed copy to replace; otherwise the app goes into
    // `directory` under the folder name it has in the file. With `keepIn`, the copy
    // replaced becomes the app's kept version there; where it cannot (another
    // volume), it is removed as without. Synchronous.
    Result<InstalledApp, Failure> install(const QString &archive, const CatalogApp &app, const Release &release,
                                          const std::optional<QString> &existing, const QString &directory,
                                          const std::optional<KeptVersions> &keepIn = std::nullopt) const;

    // Puts the kept `version` of the app back in place of the copy at `installed`,
    // checked as a new copy is (identity, version, seal) and swapped in with the same
    // one exchange; the copy replaced becomes the kept one. A kept copy that fails
    // the checks is removed. The kept copy must be on the installed copy's volume.
    Result<InstalledApp, Failure> goBack(const KeptVersions &kept, const QString &bundleID, const QString &version,
                                         const QString &installed) const;

    // Prefix of the staging folders made beside the target.
    static constexpr const char *stagingPrefix = ".kestulauncher-stage-";

private:
    TrustPolicy m_policy;
};

} // namespace kestu
