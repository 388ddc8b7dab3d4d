#include "KeptVersions.h"

#include "bundle/InstalledApp.h"
#include "platform/AppVersion.h"
#include "platform/FileName.h"
#include "platform/FileTree.h"
#include "platform/NoFollowFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

namespace kestu {

namespace {

using Entry = NoFollowFolder::Entry;

// A folder being made by a keep right now is empty for a moment; the sweep leaves
// such young ones alone.
constexpr qint64 graceMilliseconds = 2000;

bool isKeepablePart(const QString &text)
{
    return FileName::isUsablePart(text) && !text.startsWith(u'.');
}

QByteArray nameOf(const QString &part)
{
    return QFile::encodeName(part);
}

// The real folders of `folder` whose names a keep could have given them. Links and
// anything else are not the keep folder's and are never walked into or removed.
std::vector<Entry> keptFolders(const NoFollowFolder &folder)
{
    std::vector<Entry> found;
    for (Entry &e : folder.entries().value_or(std::vector<Entry>{})) {
        if (e.type == Entry::Type::folder && isKeepablePart(QFile::decodeName(e.name)))
            found.push_back(std::move(e));
    }
    return found;
}

// Whether a version folder holds what a keep makes there, whole or half-made: one
// real folder named like a bundle, or nothing at all. Anything else was put there by
// someone else and stays.
bool looksKept(const NoFollowFolder &app, const QByteArray &version)
{
    const auto folder = app.child(version);
    if (!folder.ok())
        return false;
    const auto all = folder->entries();
    if (!all)
        return false;
    return all->empty()
        || (all->size() == 1 && all->front().type == Entry::Type::folder && all->front().name.endsWith(".app"));
}

qint64 ageInMilliseconds(const struct stat &info)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (qint64(now.tv_sec) - qint64(info.st_mtim.tv_sec)) * 1000
        + (qint64(now.tv_nsec) - qint64(info.st_mtim.tv_nsec)) / 1'000'000;
}

bool isNewer(const struct stat &a, const struct stat &b)
{
    return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                                 : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// A keep folder that cannot be opened as a real folder of its own: a link there is
// never followed, so nothing is kept, listed or removed through it.
void warnIfLinked(const QString &root, int error)
{
    if (error == ELOOP || error == ENOTDIR)
        qWarning().noquote() << QStringLiteral("The keep folder %1 is a symbolic link or not a folder; it is "
                                               "not followed, and no earlier versions are kept or removed there")
                                    .arg(root);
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

std::optional<QString> KeptVersions::bundleIn(const NoFollowFolder &app, const QByteArray &versionName,
                                              const QString &bundleID) const
{
    const auto folder = app.child(versionName);
    if (!folder.ok())
        return std::nullopt;
    const auto all = folder->entries();
    if (!all || all->size() != 1 || all->front().type != Entry::Type::folder || !all->front().name.endsWith(".app"))
        return std::nullopt;
    const QString path = folder->pathOf(all->front().name);
    const auto read = InstalledApp::read(path);
    if (!read || read->bundleID != bundleID || AppVersion(read->version) != AppVersion(QFile::decodeName(versionName)))
        return std::nullopt;
    return path;
}

std::optional<KeptVersions::Kept> KeptVersions::find(const QString &bundleID) const
{
    if (!isKeepablePart(bundleID))
        return std::nullopt;
    const auto root = NoFollowFolder::open(m_root);
    if (!root.ok())
        return std::nullopt;
    const auto app = root->child(nameOf(bundleID));
    if (!app.ok())
        return std::nullopt;
    std::optional<Kept> newest;
    struct stat newestInfo {};
    for (const Entry &folder : keptFolders(*app)) {
        const auto bundle = bundleIn(*app, folder.name, bundleID);
        if (bundle && (!newest || isNewer(folder.info, newestInfo))) {
            newest = Kept{bundleID, QFile::decodeName(folder.name), *bundle};
            newestInfo = folder.info;
        }
    }
    return newest;
}

QList<KeptVersions::Kept> KeptVersions::list() const
{
    QList<Kept> kept;
    const auto root = NoFollowFolder::open(m_root);
    if (!root.ok())
        return kept;
    for (const Entry &app : keptFolders(*root)) {
        if (const auto found = find(QFile::decodeName(app.name)))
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
    // Only a real bundle folder is kept: a link in its place would keep nothing but
    // a way out of the keep folder.
    struct stat copyInfo {};
    if (::lstat(QFile::encodeName(copy).constData(), &copyInfo) != 0 || !S_ISDIR(copyInfo.st_mode))
        return EINVAL;
    // The folders above the keep folder are the user's; from the keep folder down,
    // every level is a real folder this code made.
    QDir().mkpath(QFileInfo(m_root).path());
    const auto root = NoFollowFolder::openOrMake(m_root);
    if (!root.ok()) {
        warnIfLinked(m_root, root.error());
        return root.error();
    }
    const auto app = root->childOrMake(nameOf(bundleID));
    if (!app.ok())
        return app.error();
    const QByteArray versionName = nameOf(version);
    // The same version kept before makes way; what someone else put in its place stays.
    if (app->entry(versionName)) {
        if (!looksKept(*app, versionName))
            return EEXIST;
        removeEntry(*root, *app, versionName);
    }
    const auto kept = app->childOrMake(versionName);
    if (!kept.ok()) {
        ::unlinkat(root->fd(), nameOf(bundleID).constData(), AT_REMOVEDIR);
        return kept.error();
    }
    if (::renameat(AT_FDCWD, QFile::encodeName(copy).constData(), kept->fd(), nameOf(name).constData()) != 0) {
        const int error = errno;
        ::unlinkat(app->fd(), versionName.constData(), AT_REMOVEDIR);
        ::unlinkat(root->fd(), nameOf(bundleID).constData(), AT_REMOVEDIR);
        return error;
    }
    // The rename took an entry from one folder and gave it to another; both, and the
    // folders made for it, are on the disk before the copy counts as kept.
    if (!kept->sync() || !FileTree::syncFolder(QFileInfo(copy).path()) || !app->sync() || !root->sync())
        return EIO;
    removeOthers(*root, *app, versionName);
    return 0;
}

void KeptVersions::removeEntry(const NoFollowFolder &root, const NoFollowFolder &parent, const QByteArray &name) const
{
    const QByteArray hidden =
        QByteArray(removalPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    if (::renameat(parent.fd(), name.constData(), root.fd(), hidden.constData()) == 0) {
        parent.sync();
        root.sync();
        root.removeTree(hidden);
    }
    else
        parent.removeTree(name);
}

void KeptVersions::removeOthers(const NoFollowFolder &root, const NoFollowFolder &app, const QByteArray &version) const
{
    for (const Entry &folder : keptFolders(app)) {
        if (folder.name != version && looksKept(app, folder.name))
            removeEntry(root, app, folder.name);
    }
}

void KeptVersions::removeApp(const NoFollowFolder &root, const QByteArray &bundleID) const
{
    const auto app = root.child(bundleID);
    if (!app.ok())
        return;
    for (const Entry &folder : keptFolders(*app)) {
        if (looksKept(*app, folder.name))
            removeEntry(root, *app, folder.name);
    }
    ::unlinkat(root.fd(), bundleID.constData(), AT_REMOVEDIR); // only when nothing is left in it
}

void KeptVersions::remove(const QString &bundleID) const
{
    if (!isKeepablePart(bundleID))
        return;
    if (const auto root = NoFollowFolder::open(m_root); root.ok())
        removeApp(*root, nameOf(bundleID));
}

void KeptVersions::removeAll() const
{
    const auto root = NoFollowFolder::open(m_root);
    if (!root.ok()) {
        warnIfLinked(m_root, root.error());
        return;
    }
    for (const Entry &app : keptFolders(*root))
        removeApp(*root, app.name);
    sweep();
}

void KeptVersions::sweep() const
{
    const auto root = NoFollowFolder::open(m_root);
    if (!root.ok()) {
        warnIfLinked(m_root, root.error());
        return;
    }
    for (const Entry &e : root->entries().value_or(std::vector<Entry>{})) {
        // What a removal renamed aside: never a link, which is someone else's.
        if (e.name.startsWith(removalPrefix) && e.type != Entry::Type::link)
            root->removeTree(e.name);
    }
    for (const Entry &appEntry : keptFolders(*root)) {
        const QString bundleID = QFile::decodeName(appEntry.name);
        const auto app = root->child(appEntry.name);
        if (!app.ok())
            continue;
        const auto newest = find(bundleID);
        for (const Entry &folder : keptFolders(*app)) {
            const QString version = QFile::decodeName(folder.name);
            if (newest && version == newest->version)
                continue;
            if (!looksKept(*app, folder.name))
                continue;
            if (!newest && ageInMilliseconds(folder.info) < graceMilliseconds && app->child(folder.name).ok()
                && app->child(folder.name)->entries().value_or(std::vector<Entry>{}).empty())
                continue;
            removeEntry(*root, *app, folder.name);
        }
        ::unlinkat(root->fd(), appEntry.name.constData(), AT_REMOVEDIR); // only when nothing is left in it
    }
}

qint64 KeptVersions::size() const
{
    const auto root = NoFollowFolder::open(m_root);
    if (!root.ok())
        return 0;
    // A file counts only when every one of its links lies in the keep folder: one an
    // update by patch shares with the installed copy (a hard link) stays on the disk
    // when what is kept goes.
    struct Inode {
        qint64 bytes = 0;
        nlink_t links = 0;
        nlink_t seen = 0;
    };
    QHash<QPair<quint64, quint64>, Inode> inodes;
    qint64 bytes = 0;
    const auto walk = [&](const auto &self, const NoFollowFolder &folder) -> void {
        for (const Entry &e : folder.entries().value_or(std::vector<Entry>{})) {
            const qint64 taken = qint64(e.info.st_blocks) * 512;
            if (e.type == Entry::Type::folder) {
                bytes += taken;
                if (const auto inner = folder.child(e.name); inner.ok())
                    self(self, *inner);
                continue;
            }
            Inode &inode = inodes[{quint64(e.info.st_dev), quint64(e.info.st_ino)}];
            inode.bytes = taken;
            inode.links = e.info.st_nlink;
            ++inode.seen;
        }
    };
    walk(walk, *root);
    for (const Inode &inode : std::as_const(inodes)) {
        if (inode.seen >= inode.links)
            bytes += inode.bytes;
    }
    return bytes;
}

} // namespace kestu
