#pragma once

#include "InstallError.h"
#include "InstalledApp.h"
#include "TrustPolicy.h"
#include "catalog/CatalogApp.h"
#include "catalog/Release.h"
#include "platform/FileError.h"
#include "platform/Result.h"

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
    // `directory` under the folder name it has in the file. Synchronous.
    Result<InstalledApp, Failure> install(const QString &archive, const CatalogApp &app, const Release &release,
                                          const std::optional<QString> &existing, const QString &directory) const;

    // Prefix of the staging folders made beside the target.
    static constexpr const char *stagingPrefix = ".kestulauncher-stage-";

private:
    TrustPolicy m_policy;
};

} // namespace kestu
