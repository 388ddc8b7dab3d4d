#include "NoFollowFolder.h"

#include "FileTree.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kestu {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

NoFollowFolder::Entry::Type typeOf(mode_t mode)
{
    using Type = NoFollowFolder::Entry::Type;
    if (S_ISDIR(mode))
        return Type::folder;
    if (S_ISREG(mode))
        return Type::file;
    if (S_ISLNK(mode))
        return Type::link;
    return Type::other;
}

// With O_DIRECTORY the system reports a link as ENOTDIR; said as ELOOP here, so that a
// caller can tell a planted link from a file in the way.
int whyNotOpened(int folder, const char *name)
{
    const int error = errno;
    struct stat info {};
    if (error == ENOTDIR && ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        return ELOOP;
    return error;
}

} // namespace

bool NoFollowFolder::isOneName(const QByteArray &name)
{
    return !name.isEmpty() && !name.contains('/') && !name.contains('\0') && name != "." && name != "..";
}

QString NoFollowFolder::pathOf(const QByteArray &name) const
{
    return m_path + u'/' + QFile::decodeName(name);
}

Result<NoFollowFolder, int> NoFollowFolder::open(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), folderFlags);
    if (fd < 0)
        return whyNotOpened(AT_FDCWD, native.constData());
    return NoFollowFolder(fd, path);
}

Result<NoFollowFolder, int> NoFollowFolder::openOrMake(const QString &path, mode_t mode)
{
    if (::mkdir(QFile::encodeName(path).constData(), mode) != 0 && errno != EEXIST)
        return errno;
    return open(path);
}

Result<NoFollowFolder, int> NoFollowFolder::child(const QByteArray &name) const
{
    if (!isOneName(name))
        return EINVAL;
    const int fd = ::openat(m_fd.get(), name.constData(), folderFlags);
    if (fd < 0)
        return whyNotOpened(m_fd.get(), name.constData());
    return NoFollowFolder(fd, pathOf(name));
}

Result<NoFollowFolder, int> NoFollowFolder::childOrMake(const QByteArray &name, mode_t mode) const
{
    if (!isOneName(name))
        return EINVAL;
    if (::mkdirat(m_fd.get(), name.constData(), mode) != 0 && errno != EEXIST)
        return errno;
    return child(name);
}

std::optional<NoFollowFolder::Entry> NoFollowFolder::entry(const QByteArray &name) const
{
    Entry found;
    found.name = name;
    if (!isOneName(name) || ::fstatat(m_fd.get(), name.constData(), &found.info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    found.type = typeOf(found.info.st_mode);
    return found;
}

std::optional<std::vector<NoFollowFolder::Entry>> NoFollowFolder::entries() const
{
    // A descriptor of its own: a listing moves the read position of the one it reads.
    const FileDescriptor listing(::openat(m_fd.get(), ".", folderFlags));
    if (!listing.isOpen())
        return std::nullopt;
    const auto names = FileTree::namesIn(listing.get());
    if (!names)
        return std::nullopt;
    std::vector<Entry> found;
    for (const QByteArray &name : *names) {
        if (auto one = entry(name))
            found.push_back(std::move(*one));
    }
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return found;
}

bool NoFollowFolder::removeTree(const QByteArray &name) const
{
    const auto found = entry(name);
    if (!found)
        return errno == ENOENT;
    if (found->type != Entry::Type::folder)
        return ::unlinkat(m_fd.get(), name.constData(), 0) == 0;
    // Unpacked bundles may hold read-only folders: opened up before being emptied.
    const mode_t mode = found->info.st_mode & 07777;
    if ((mode & (S_IRUSR | S_IWUSR | S_IXUSR)) != (S_IRUSR | S_IWUSR | S_IXUSR))
        ::fchmodat(m_fd.get(), name.constData(), mode | S_IRWXU, AT_SYMLINK_NOFOLLOW);
    if (const auto inner = child(name); inner.ok()) {
        if (const auto all = inner->entries()) {
            for (const Entry &e : *all)
                inner->removeTree(e.name);
        }
    }
    return ::unlinkat(m_fd.get(), name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool NoFollowFolder::sync() const
{
    return ::fsync(m_fd.get()) == 0;
}

} // namespace kestu
