#include "OpenedArchive.h"

#include "DiskImageListing.h"
#include "ExecutableArchitectures.h"
#include "UnpackBounds.h"
#include "ZipArchive.h"
#include "bundle/LinkContainment.h"
#include "platform/FileTree.h"
#include "platform/HeldFolder.h"
#include "platform/Process.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <sys/stat.h>

#include <cerrno>

namespace kestu {

namespace {

QString freshName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// 7-Zip's listing of an image with the most entries allowed stays well below this.
constexpr qint64 maxListingBytes = 64LL * 1024 * 1024;

InstallError fromVerdict(UnpackBounds::Verdict verdict, const QString &file, const QString &folder)
{
    return verdict == UnpackBounds::Verdict::tooLarge ? InstallError::tooLarge(QFileInfo(file).fileName())
                                                      : InstallError::noSpace(folder);
}

// The search root once unpacked.
Result<QString, InstallError> unpack(const QString &file, const QString &folder)
{
    const QString fileName = QFileInfo(file).fileName();
    const UnpackBounds bounds = UnpackBounds::forArchive(QFileInfo(file).size(), folder);
    if (QFileInfo(file).suffix().toLower() == u"zip") {
        const auto extracted = ZipArchive::extract(file, folder, bounds);
        if (extracted)
            return folder;
        switch (extracted.error().kind) {
        case ZipArchive::Failure::Kind::tooLarge: return InstallError::tooLarge(fileName);
        case ZipArchive::Failure::Kind::noSpace: return InstallError::noSpace(QFileInfo(folder).path());
        case ZipArchive::Failure::Kind::damaged: break;
        }
        return InstallError::cannotOpen(fileName);
    }

    // First what 7-Zip would open it as and what it would write: only disk images
    // (not a tar or 7z archive under a ".dmg" name), and only within the bounds.
    const QString path = QFileInfo(file).absoluteFilePath();
    const ProcessResult listed = Process::run(
        OpenedArchive::sevenZip(), {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-bd"), QStringLiteral("--"), path},
        maxListingBytes);
    if (listed.overflowed)
        return InstallError::tooLarge(fileName);
    const auto listing = DiskImageListing::parse(listed.output);
    if (listed.status != 0 || !listing || !listing->isDiskImage())
        return InstallError::cannotOpen(fileName);
    if (const auto verdict = bounds.judge(listing->entries, listing->bytes); verdict != UnpackBounds::Verdict::fits)
        return fromVerdict(verdict, file, QFileInfo(folder).path());

    // The disk image goes into a fresh folder of its own: the "mount point".
    const QString mountPoint = folder + u'/' + freshName();
    const ProcessResult result = Process::run(
        OpenedArchive::sevenZip(),
        // "-snld20" keeps links as written, also those climbing with ".." inside the app
        // ("../MacOS/helper") and those leading through another link (a framework's
        // "Kit -> Versions/Current/Kit"); plain "-snld" still drops the latter. Links are
        // made after every file, so nothing is written through one; where they lead is
        // checked right after.
        {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bd"), QStringLiteral("-snld20"),
         QStringLiteral("-o") + mountPoint, QStringLiteral("--"), path});
    if (result.status != 0 || !QFileInfo(mountPoint).isDir()) {
        // The volume filled up meanwhile: say so rather than blame the file.
        if (UnpackBounds::forArchive(0, folder).freeBytes <= 0)
            return InstallError::noSpace(QFileInfo(folder).path());
        return InstallError::cannotOpen(fileName);
    }
    return mountPoint;
}

// A folder itself, not a link to one.
bool isRealFolder(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

QString OpenedArchive::sevenZip()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("7zz"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/7zz") : found;
}

Result<std::unique_ptr<OpenedArchive>, OpenedArchive::OpenError>
OpenedArchive::open(const QString &file, const std::optional<QString> &expectingBundleID)
{
    // Unpack folders of processes that died on the way are nobody's: gone first.
    HeldFolder::sweep(QDir::tempPath(), QString::fromLatin1(folderPrefix));
    auto made = HeldFolder::make(QDir::tempPath(), QString::fromLatin1(folderPrefix));
    if (!made)
        return made.error();
    HeldFolder held = std::move(made.value());
    const QString folder = held.path();

    const auto root = unpack(file, folder);
    if (!root)
        return root.error();
    if (!isRealFolder(*root))
        return InstallError::cannotOpen(QFileInfo(file).fileName());

    // Before anything reads the tree: every link in it stays inside.
    const auto links = LinkContainment::check(*root);
    if (!std::holds_alternative<LinkContainment::Inside>(links)) {
        if (const auto *escaping = std::get_if<LinkContainment::Escaping>(&links))
            return InstallError::linkOutside(escaping->link);
        return InstallError::cannotOpen(QFileInfo(file).fileName());
    }

    QDir dir(*root);
    std::optional<InstalledApp> first, chosen;
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        // The app must be a real folder: a link could name a bundle elsewhere, which
        // anyone who can write there may change after the check.
        if (QFileInfo(name).suffix() != u"app" || !isRealFolder(dir.filePath(name)))
            continue;
        auto app = InstalledApp::read(dir.filePath(name));
        if (!app)
            continue;
        if (!first)
            first = app;
        if (!expectingBundleID || app->bundleID == *expectingBundleID) {
            chosen = app;
            break;
        }
    }
    if (!chosen) {
        if (first)
            return InstallError::wrongApp(first->bundleID);
        return InstallError::noApp();
    }
    return std::unique_ptr<OpenedArchive>(new OpenedArchive(*chosen, std::move(held)));
}

OpenedArchive::~OpenedArchive()
{
    close();
}

void OpenedArchive::close()
{
    m_folder.remove();
}

QStringList OpenedArchive::architectures() const
{
    const auto info = PropertyList::readDictionary(m_app.url + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return {};
    const QVariant executable = info->value(QStringLiteral("CFBundleExecutable"));
    if (executable.typeId() != QMetaType::QString || executable.toString().isEmpty()
        || executable.toString().contains(u'/'))
        return {};
    return ExecutableArchitectures::of(m_app.url + QStringLiteral("/Contents/MacOS/") + executable.toString());
}

} // namespace kestu
