#include "Installer.h"

#include "ReplacedCopy.h"
#include "SwapIntoPlace.h"
#include "archive/OpenedArchive.h"
#include "archive/UnpackBounds.h"
#include "bundle/Checksum.h"
#include "bundle/StagedCopy.h"
#include "platform/AppVersion.h"
#include "platform/FileTree.h"
#include "platform/HeldFolder.h"
#include "seal/CodeSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestu {

Result<InstalledApp, Installer::Failure> Installer::install(const QString &archive, const CatalogApp &app,
                                                            const Release &release,
                                                            const std::optional<QString> &existing,
                                                            const QString &directory,
                                                            const std::optional<KeptVersions> &keepIn) const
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
    // A link under the app's name is not the app: never exchanged for it or removed.
    if (QFileInfo(target).isSymLink())
        return InstallError::linkedTarget(target);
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
        // The half copy still fills the volume when writing or flushing fails: a full
        // disk shows.
        const auto writeFailure = [&parent] {
            return UnpackBounds::forArchive(0, parent).freeBytes <= 0 ? InstallError::noSpace(parent)
                                                                      : InstallError::cannotWrite(parent);
        };
        // Normalised modes: the copy that is checked next is the copy that is installed.
        if (!StagedCopy::copy(source.app().url, staged).ok())
            return writeFailure();
        // The unpacked release has served: removed before the flush, its pages are
        // dropped rather than written to a disk the temporary folder may share.
        (*opened)->close();
        // Checked while its files go to the disk, and wholly there before anything
        // exposes it: whole even after a power cut.
        if (auto verified = CodeSignature::verify(staged, m_policy); !verified.ok())
            return verified.error();
        if (!StagedCopy::flush(staged).ok())
            return writeFailure();
        const QString aside = staging->path() + QStringLiteral("/old");
        if (SwapIntoPlace::swap(staged, target, aside) != 0)
            return InstallError::cannotWrite(parent);
        // The exchange itself is on the disk before success is reported and before
        // the replaced copy goes.
        if (!FileTree::syncFolder(parent))
            return InstallError::cannotWrite(parent);
        if (existing && keepIn)
            ReplacedCopy::keep(*keepIn, ReplacedCopy::at(staged, aside), app.bundleID, QFileInfo(target).fileName());
    } // the staging folder, with the old copy in it unless kept, is removed here

    auto installed = InstalledApp::read(target);
    if (!installed)
        return InstallError::cannotWrite(target);
    return *installed;
}

Result<InstalledApp, Installer::Failure> Installer::goBack(const KeptVersions &kept, const QString &bundleID,
                                                           const QString &version, const QString &installed) const
{
    const auto found = kept.find(bundleID);
    if (!found || found->version != version)
        return InstallError::noApp();
    const QString parent = QFileInfo(installed).absolutePath();
    {
        HeldFolder::sweep(parent, QLatin1String(stagingPrefix));
        const auto staging = HeldFolder::make(parent, QLatin1String(stagingPrefix));
        if (!staging)
            return InstallError::cannotWrite(parent);
        // Out of the keep folder into the staging folder beside the installed copy:
        // from here on it is checked and swapped as a new copy is, and a refused copy
        // goes with the staging folder.
        const QString staged = staging->path() + u'/' + QFileInfo(installed).fileName();
        if (::rename(QFile::encodeName(found->path).constData(), QFile::encodeName(staged).constData()) != 0)
            return InstallError::cannotWrite(parent);
        FileTree::syncFolder(QFileInfo(found->path).path());
        const auto copy = InstalledApp::read(staged);
        std::optional<InstallError> refusal;
        if (!copy || copy->bundleID != bundleID)
            refusal = InstallError::wrongApp(copy ? copy->bundleID : QString());
        else if (AppVersion(copy->version) != AppVersion(version))
            refusal = InstallError::wrongVersion(copy->version, version);
        else if (auto verified = CodeSignature::verify(staged, m_policy); !verified.ok())
            refusal = verified.error();
        if (refusal) {
            kept.remove(bundleID);
            return *refusal;
        }
        const QString aside = staging->path() + QStringLiteral("/old");
        if (SwapIntoPlace::swap(staged, installed, aside) != 0) {
            kept.keep(staged, bundleID, version, QFileInfo(installed).fileName()); // still the kept one
            return InstallError::cannotWrite(parent);
        }
        if (!FileTree::syncFolder(parent))
            return InstallError::cannotWrite(parent);
        ReplacedCopy::keep(kept, ReplacedCopy::at(staged, aside), bundleID, QFileInfo(installed).fileName());
    }
    auto back = InstalledApp::read(installed);
    if (!back)
        return InstallError::cannotWrite(installed);
    return *back;
}

} // namespace kestu
