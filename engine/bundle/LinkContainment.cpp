#include "LinkContainment.h"

#include "platform/FileDescriptor.h"
#include "platform/FileTree.h"

#include <QFile>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu::LinkContainment {

namespace {

constexpr int maxLinkHops = 40; // the kernel's own bound on links in one lookup

// The link's target as bytes; nothing when it is no link or too long.
std::optional<QByteArray> rawLinkAt(int dirFd, const QByteArray &name)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t length = ::readlinkat(dirFd, name.constData(), buffer.data(), size_t(buffer.size()));
    if (length < 0 || length >= buffer.size())
        return std::nullopt;
    buffer.truncate(length);
    return buffer;
}

QList<QByteArray> partsOf(const QByteArray &path)
{
    QList<QByteArray> parts;
    for (const QByteArray &part : path.split('/')) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts;
}

// Every link below the open folder `folder` (at `prefix`), walked without following a
// link; false when a folder cannot be read.
bool linksBelow(int folder, const QByteArray &prefix, int depth, TopLevel top, QList<QByteArray> &links,
                QByteArray &unreadable)
{
    const auto names = FileTree::namesIn(folder);
    if (!names) {
        unreadable = prefix;
        return false;
    }
    for (const QByteArray &name : *names) {
        const QByteArray place = prefix.isEmpty() ? name : prefix + '/' + name;
        struct stat info {};
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            unreadable = place;
            return false;
        }
        if (S_ISLNK(info.st_mode)) {
            if (depth > 0 || top == TopLevel::checked)
                links.append(place);
        } else if (S_ISDIR(info.st_mode)) {
            const FileDescriptor sub(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!sub.isOpen() || !linksBelow(sub.get(), place, depth + 1, top, links, unreadable)) {
                if (unreadable.isEmpty())
                    unreadable = place;
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::optional<QString> readLinkAt(int dirFd, const QByteArray &name)
{
    const auto target = rawLinkAt(dirFd, name);
    if (!target)
        return std::nullopt;
    return QFile::decodeName(*target);
}

bool staysInside(int rootFd, const QByteArray &linkPath, const QByteArray &target)
{
    if (target.isEmpty() || target.startsWith('/'))
        return false;
    // Walk the target the way the kernel would, with the folder as the top: a ".."
    // above it leaves, and a link met on the way is expanded in place.
    QList<QByteArray> resolved = partsOf(linkPath);
    if (!resolved.isEmpty())
        resolved.removeLast();
    QList<QByteArray> pending = partsOf(target);
    int hops = 0;
    while (!pending.isEmpty()) {
        const QByteArray part = pending.takeFirst();
        if (part == ".")
            continue;
        if (part == "..") {
            if (resolved.isEmpty())
                return false;
            resolved.removeLast();
            continue;
        }
        resolved.append(part);
        const QByteArray candidate = resolved.join('/');
        struct stat info {};
        if (::fstatat(rootFd, candidate.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
            if (++hops > maxLinkHops)
                return false;
            const auto next = rawLinkAt(rootFd, candidate);
            if (!next || next->isEmpty() || next->startsWith('/'))
                return false;
            resolved.removeLast();
            pending = partsOf(*next) + pending;
        }
    }
    return true;
}

bool staysInside(int rootFd, const QString &linkPath, const QString &target)
{
    return staysInside(rootFd, QFile::encodeName(linkPath), QFile::encodeName(target));
}

Outcome check(const QString &rootPath, TopLevel top)
{
    const FileDescriptor root(::open(QFile::encodeName(rootPath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.isOpen())
        return Unreadable{rootPath};
    QList<QByteArray> links;
    QByteArray unreadable;
    if (!linksBelow(root.get(), {}, 0, top, links, unreadable))
        return Unreadable{rootPath};
    for (const QByteArray &place : std::as_const(links)) {
        const auto target = rawLinkAt(root.get(), place);
        if (!target || !staysInside(root.get(), place, *target))
            return Escaping{QFile::decodeName(place)};
    }
    return Inside{};
}

} // namespace kestu::LinkContainment
