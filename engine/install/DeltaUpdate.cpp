#include "DeltaUpdate.h"

#include "Installer.h"
#include "ReplacedCopy.h"
#include "SwapIntoPlace.h"
#include "archive/UnpackBounds.h"
#include "bundle/Checksum.h"
#include "delta/DeltaApplier.h"
#include "platform/AppVersion.h"
#include "platform/FileTree.h"
#include "platform/HeldFolder.h"
#include "seal/CodeSignature.h"

#include <QFileInfo>

namespace kestu::DeltaUpdate {

Result<InstalledApp, Failure> update(const QString &patch, const ReleaseDelta &delta, const CatalogApp &app,
                                     const Release &release, const QString &installed, const TrustPolicy &policy,
                                     const std::optional<KeptVersions> &keepIn)
{
    const auto digest = Checksum::sha256(patch);
    if (!digest.ok())
        return digest.error();
    if (digest->compare(delta.sha256, Qt::CaseInsensitive) != 0)
        return InstallError::checksum();

    // The patch speaks of one exact copy: the one it was made from, as sealed.
    const auto current = InstalledApp::read(installed);
    if (!current || current->bundleID != app.bundleID)
        return InstallError::wrongApp(current ? current->bundleID : QString());
    if (current->version != delta.from)
        return InstallError::wrongVersion(current->version, delta.from);
    if (auto verified = CodeSignature::verify(installed, policy); !verified.ok())
        return verified.error();

    const QString parent = QFileInfo(installed).absolutePath();
    {
        HeldFolder::sweep(parent, QLatin1String(Installer::stagingPrefix));
        const auto staging = HeldFolder::make(parent, QLatin1String(Installer::stagingPrefix));
        if (!staging)
            return InstallError::cannotWrite(parent);
        const QString staged = staging->path() + u'/' + QFileInfo(installed).fileName();
        // Bounded by what the release file itself could unpack to.
        const UnpackBounds bounds = UnpackBounds::forArchive(release.size, parent);
        if (auto applied = DeltaApplier::apply(patch, installed, staged, bounds); !applied.ok())
            return applied.error();

        // From here on the same checks as a full install's staged copy.
        const auto built = InstalledApp::read(staged);
        if (!built || built->bundleID != app.bundleID)
            return InstallError::wrongApp(built ? built->bundleID : QString());
        if (AppVersion(built->version) != AppVersion(release.version))
            return InstallError::wrongVersion(built->version, release.version);
        if (auto verified = CodeSignature::verify(staged, policy); !verified.ok())
            return verified.error();

        const QString aside = staging->path() + QStringLiteral("/old");
        if (SwapIntoPlace::swap(staged, installed, aside) != 0)
            return InstallError::cannotWrite(parent);
        if (!FileTree::syncFolder(parent))
            return InstallError::cannotWrite(parent);
        if (keepIn)
            ReplacedCopy::keep(*keepIn, ReplacedCopy::at(staged, aside), app.bundleID, QFileInfo(installed).fileName());
    } // the staging folder, with the old copy in it unless kept, is removed here

    auto result = InstalledApp::read(installed);
    if (!result)
        return InstallError::cannotWrite(installed);
    return *result;
}

} // namespace kestu::DeltaUpdate
