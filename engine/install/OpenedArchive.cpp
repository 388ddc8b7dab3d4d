#include "OpenedArchive.h"

#include "ExecutableArchitectures.h"
#include "ZipArchive.h"
#include "platform/FileTree.h"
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

// The search root once unpacked, or nothing when unpacking failed.
std::optional<QString> unpack(const QString &file, const QString &folder)
{
    if (QFileInfo(file).suffix().toLower() == u"zip") {
        if (!ZipArchive::extract(file, folder).ok())
            return std::nullopt;
        return folder;
    }
    // The disk image goes into a fresh folder of its own: the "mount point".
    const QString mountPoint = folder + u'/' + freshName();
    const ProcessResult result = Process::run(
        OpenedArchive::sevenZip(),
        {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bd"), QStringLiteral("-o") + mountPoint,
         QStringLiteral("--"), QFileInfo(file).absoluteFilePath()});
    if (result.status != 0 || !QFileInfo(mountPoint).isDir())
        return std::nullopt;
    return mountPoint;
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
    const QString folder = QDir::tempPath() + QStringLiteral("/kestulauncher-arkiv-") + freshName();
    if (!QDir().mkpath(folder))
        return FileError::fromErrno(folder, errno ? errno : EACCES);
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    const auto root = unpack(file, folder);
    if (!root) {
        FileTree::remove(folder);
        return InstallError::cannotOpen(QFileInfo(file).fileName());
    }

    QDir dir(*root);
    std::optional<InstalledApp> first, chosen;
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (QFileInfo(name).suffix() != u"app")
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
        FileTree::remove(folder);
        if (first)
            return InstallError::wrongApp(first->bundleID);
        return InstallError::noApp();
    }
    return std::unique_ptr<OpenedArchive>(new OpenedArchive(*chosen, folder));
}

OpenedArchive::~OpenedArchive()
{
    close();
}

void OpenedArchive::close()
{
    if (!m_folder.isEmpty())
        FileTree::remove(m_folder);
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
