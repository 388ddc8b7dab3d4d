#include "Installer.h"

#include "Checksum.h"
#include "CodeSignature.h"
#include "OpenedArchive.h"
#include "StagedCopy.h"
#include "SwapIntoPlace.h"
#include "UnpackBounds.h"
#include "platform/AppVersion.h"
#include "platform/FileTree.h"
#include "platform/HeldFolder.h"

#include <QDir>
#include <QFileInfo>



namespace kestu {


Result<InstalledApp, Installer::Failure> Installer::install(const QString &archive, const CatalogApp &app,
                                                            const Release &release,
                                                            const std::optional<QString> &existing,
                                                            const QString &directory) const
{
    const auto digest = Checksum::sha256(archive);
    if (!digest.ok())
        return digest.error();
    if (digest->compare(release.sha256, Qt::CaseInsensitive) != 0)
        return InstallError::checksum();

    auto opened = OpenedArchive::open(archive, app.bundleID);
    if (!opened.ok())
        return std::visit([](const auto &e) -> Failure { return e; }, opened.error());
    const OpenedArchive &source = **opened; // closed on every path when `opened` goes away

    if (AppVersion(source.app().version) != AppVersion(release.version))
        return InstallError::wrongVersion(source.app().version, release.version);

    if (auto verified = CodeSignature::verify(source.app().url, m_policy); !verified.ok())
        return verified.error();

    const QString target =
        existing ? *existing : QDir(directory).filePath(QFileInfo(source.app().url).fileName());
    const QString parent = QFileInfo(target).absolutePath();
    {
        if (!QDir().mkpath(parent))
            return InstallError::cannotWrite(parent);
        // Beside the target, on its volume, held while in use: another install sweeping
        // the folders of crashed ones into the same parent leaves it alone.
        HeldFolder::sweep(parent, QLatin1String(stagingPrefix));
        const auto staging = HeldFolder::make(parent, QLatin1String(stagingPrefix));
        if (!staging)
            return InstallError::cannotWrite(parent);
        const QString staged = staging->path() + u'/' + QFileInfo(target).fileName();
        // Normalised modes and on the disk before anything exposes it: the copy that is
        // checked next is the copy that is installed, whole even after a power cut.
        if (!StagedCopy::copy(source.app().url, staged).ok()) {
            // The half copy still fills the volume here: a full disk shows.
            if (UnpackBounds::forArchive(0, parent).freeBytes <= 0)
                return InstallError::noSpace(parent);
            return InstallError::cannotWrite(parent);
        }
        if (auto verified = CodeSignature::verify(staged, m_policy); !verified.ok())
            return verified.error();
        if (SwapIntoPlace::swap(staged, target, staging->path() + QStringLiteral("/old")) != 0)
            return InstallError::cannotWrite(parent);
        // The exchange itself is on the disk before success is reported and before
        // the replaced copy goes.
        if (!FileTree::syncFolder(parent))
            return InstallError::cannotWrite(parent);
    } // the staging folder, with the old copy in it, is removed here

    auto installed = InstalledApp::read(target);
    if (!installed)
        return InstallError::cannotWrite(target);
    return *installed;
}

} // namespace kestu
