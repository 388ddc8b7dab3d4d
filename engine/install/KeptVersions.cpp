#include "KeptVersions.h"

#include "InstalledApp.h"
#include "platform/AppVersion.h"
#include "platform/FileName.h"
#include "platform/FileTree.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace kestu {

namespace {

// A folder being made by a keep right now is empty for a moment; the sweep leaves
// such young ones alone.
constexpr qint64 graceMilliseconds = 2000;

bool isKeepablePart(const QString &text)
{
    return FileName::isUsablePart(text) && !text.startsWith(u'.');
}

QFileInfoList visibleFolders(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
}

} // namespace

QString KeptVersions::standardRoot()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/dk.quorelmedia.kestulauncher/Tidligere");
}

std::optional<QString> KeptVersions::folderOf(const QString &bundleID, const QString &version) const
{
    if (!isKeepablePart(bundleID) || !isKeepablePart(version))
        return std::nullopt;
    const auto app = FileName::inside(m_root, bundleID);
    if (!app)
        return std::nullopt;
    return FileName::inside(*app, version);
}

std::optional<QString> KeptVersions::bundleIn(const QString &versionFolder, const QString &bundleID,
                                              const QString &version) const
{
    const QFileInfoList bundles = visibleFolders(versionFolder);
    const QStringList all = QDir(versionFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                          | QDir::NoDotAndDotDot);
    if (bundles.size() != 1 || all.size() != 1 || !bundles.first().fileName().endsWith(QLatin1String(".app")))
        return std::nullopt;
    const QString path = bundles.first().filePath();
    const auto app = InstalledApp::read(path);
    if (!app || app->bundleID != bundleID || AppVersion(app->version) != AppVersion(version))
        return std::nullopt;
    return path;
}

std::optional<KeptVersions::Kept> KeptVersions::find(const QString &bundleID) const
{
    if (!isKeepablePart(bundleID))
        return std::nullopt;
    std::optional<Kept> newest;
    QDateTime newestTime;
    for (const QFileInfo &folder : visibleFolders(m_root + u'/' + bundleID)) {
        const QString version = folder.fileName();
        if (!isKeepablePart(version))
            continue;
        const auto bundle = bundleIn(folder.filePath(), bundleID, version);
        if (bundle && (!newest || folder.lastModified() > newestTime)) {
            newest = Kept{bundleID, version, *bundle};
            newestTime = folder.lastModified();
        }
    }
    return newest;
}

QList<KeptVersions::Kept> KeptVersions::list() const
{
    QList<Kept> kept;
    for (const QFileInfo &app : visibleFolders(m_root)) {
        if (const auto found = find(app.fileName()))
            kept.append(*found);
    }
    return kept;
}

int KeptVersions::keep(const QString &copy, const QString &bundleID, const QString &version,
                       const QString &name) const
{
    const auto folder = folderOf(bundleID, version);
    if (!folder || !isKeepablePart(name) || !name.endsWith(QLatin1String(".app")))
        return EINVAL;
    const QString appFolder = QFileInfo(*folder).path();
    // The same version kept before makes way.
    if (QFileInfo::exists(*folder))
        removeEntry(*folder);
    if (!QDir().mkpath(*folder))
        return EACCES;
    const QString kept = *folder + u'/' + name;
    if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(kept).constData()) != 0) {
        const int error = errno;
        QDir().rmdir(*folder);
        QDir().rmdir(appFolder);
        return error;
    }
    // The rename took an entry from one folder and gave it to another; both, and the
    // folders made for it, are on the disk before the copy counts as kept.
    if (!FileTree::syncFolder(*folder) || !FileTree::syncFolder(QFileInfo(copy).path())
        || !FileTree::syncFolder(appFolder) || !FileTree::syncFolder(m_root))
        return EIO;
    removeOthers(bundleID, version);
    return 0;
}

void KeptVersions::removeEntry(const QString &path) const
{
    const QString hidden = m_root + u'/' + QLatin1String(removalPrefix)
                           + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(hidden).constData()) == 0) {
        FileTree::syncFolder(QFileInfo(path).path());
        FileTree::syncFolder(m_root);
        FileTree::remove(hidden);
    }
    else
        FileTree::remove(path);
}

void KeptVersions::removeOthers(const QString &bundleID, const QString &version) const
{
    for (const QFileInfo &folder : visibleFolders(m_root + u'/' + bundleID)) {
        if (folder.fileName() != version)
            removeEntry(folder.filePath());
    }
}

void KeptVersions::remove(const QString &bundleID) const
{
    if (const auto app = FileName::inside(m_root, bundleID); app && isKeepablePart(bundleID) && QFileInfo::exists(*app))
        removeEntry(*app);
}

void KeptVersions::removeAll() const
{
    for (const QFileInfo &app : visibleFolders(m_root))
        removeEntry(app.filePath());
    sweep();
}

void KeptVersions::sweep() const
{
    const QDir root(m_root);
    for (const QString &name : root.entryList({QLatin1String(removalPrefix) + u'*'},
                                              QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        FileTree::remove(root.filePath(name));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo &app : visibleFolders(m_root)) {
        const QString bundleID = app.fileName();
        if (!isKeepablePart(bundleID))
            continue;
        const auto newest = find(bundleID);
        for (const QFileInfo &folder : visibleFolders(app.filePath())) {
            if (newest && folder.fileName() == newest->version)
                continue;
            if (!newest && folder.lastModified().msecsTo(now) < graceMilliseconds
                && QDir(folder.filePath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                continue;
            removeEntry(folder.filePath());
        }
        root.rmdir(bundleID); // only when nothing is left in it
    }
}

qint64 KeptVersions::size() const
{
    qint64 bytes = 0;
    QDirIterator it(m_root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st {};
        if (::lstat(QFile::encodeName(it.next()).constData(), &st) == 0)
            bytes += qint64(st.st_blocks) * 512;
    }
    return bytes;
}

} // namespace kestu
