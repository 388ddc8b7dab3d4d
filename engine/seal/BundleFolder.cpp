/*
 * Reads an application bundle through one directory descriptor kept open from open() onward, and
 * reaches every later path from it one component at a time with O_NOFOLLOW, so no symbolic link
 * inside the bundle is followed on the way. open accepts only a folder holding a "Contents"
 * subfolder. entries walks the whole tree and returns files, links with their targets, and other
 * kinds, sorted by path, leaving out Contents/_CodeSignature. openFile is what sha256 and
 * readSmall build on, and it yields only regular files.
 */
#include "BundleFolder.h"

#include "bundle/Checksum.h"
#include "platform/FileDescriptor.h"

#include "OpenSsl.h"
#include "bundle/LinkContainment.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu {

namespace {

// Deeper nesting fails with ELOOP instead of recursing without bound; depth 0 is the bundle root.
constexpr int maxDepth = 256;
// Compared with the whole relative path, so only this exact folder is skipped, not a same-named
// one elsewhere.
const QString signatureFolder = QStringLiteral("Contents/_CodeSignature");


// Plain names only: no empty, "." or ".." components, no leading "/".
std::optional<QStringList> components(const QString &relativePath)
{
    // "a//b", "/a", "a/" and "" each produce an empty part and are rejected.
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
    }
    return parts;
}

QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

Result<void, FileError> walk(int dirFd, const QString &prefix, int depth, QList<BundleFolder::Entry> &out)
{
    if (depth > maxDepth)
        return FileError::fromErrno(prefix, ELOOP);
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // handed over and dirFd stays usable for fstatat and openat below.
    FileDescriptor copy(::dup(dirFd));
    DIR *dir = copy.get() >= 0 ? ::fdopendir(copy.get()) : nullptr;
    if (!dir)
        return FileError::fromErrno(prefix, errno);
    copy.release(); // now owned by `dir`
    const std::unique_ptr<DIR, int (*)(DIR *)> owner(dir, ::closedir);

    for (;;) {
        // readdir returns null both at the end and on error; clearing errno first tells the two
        // apart.
        errno = 0;
        const dirent *item = ::readdir(dir);
        if (!item) {
            if (errno != 0)
                return FileError::fromErrno(prefix, errno);
            break;
        }
        const QByteArray name(item->d_name);
        if (name == "." || name == "..")
            continue;
        const QString path = prefix.isEmpty() ? QFile::decodeName(name) : prefix + QLatin1Char('/') + QFile::decodeName(name);
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW makes a link show up as a link rather than as its target.
        if (::fstatat(dirFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return FileError::fromErrno(path, errno);

        if (S_ISDIR(info.st_mode)) {
            if (path == signatureFolder)
                continue;
            // If the entry became a link after fstatat, O_NOFOLLOW makes this open fail instead of
            // descending through it.
            FileDescriptor sub(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.get() < 0)
                return FileError::fromErrno(path, errno);
            if (auto done = walk(sub.get(), path, depth + 1, out); !done)
                return done.error();
        } else if (S_ISREG(info.st_mode)) {
            // Any execute bit counts: mode 0644 gives false, 0744 true.
            out.append({path, BundleFolder::Entry::Type::file, (info.st_mode & 0111) != 0, {}});
        } else if (S_ISLNK(info.st_mode)) {
            const auto target = LinkContainment::readLinkAt(dirFd, name);
            if (!target)
                return FileError::fromErrno(path, errno ? errno : ENAMETOOLONG);
            out.append({path, BundleFolder::Entry::Type::symlink, false, *target});
        } else {
            out.append({path, BundleFolder::Entry::Type::other, false, {}});
        }
    }
    return {};
}

} // namespace

std::optional<BundleFolder> BundleFolder::open(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    // The bundle path itself is opened without O_NOFOLLOW, so only paths inside it are kept from
    // following links.
    FileDescriptor fd(::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    BundleFolder folder(fd.release(), path);
    if (!folder.isFolder(QStringLiteral("Contents")))
        return std::nullopt;
    return folder;
}


Result<QList<BundleFolder::Entry>, FileError> BundleFolder::entries() const
{
    QList<Entry> list;
    if (auto done = walk(m_fd.get(), QString(), 0, list); !done)
        return done.error();
    // readdir order depends on the file system; sorting makes the list the same on any machine.
    std::sort(list.begin(), list.end(), [](const Entry &a, const Entry &b) { return a.path < b.path; });
    return list;
}

int BundleFolder::openFile(const QString &relativePath) const
{
    const auto parts = components(relativePath);
    if (!parts) {
        errno = EINVAL;
        return -1;
    }
    // Working on a duplicate means replacing `current` while descending never closes the folder's
    // own descriptor.
    FileDescriptor current(::dup(m_fd.get()));
    for (qsizetype i = 0; i + 1 < parts->size() && current.get() >= 0; ++i)
        current = FileDescriptor(::openat(current.get(), encoded(parts->at(i)).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (current.get() < 0)
        return -1;
    // Non-blocking, so that a pipe in the bundle cannot stall the open.
    FileDescriptor file(::openat(current.get(), encoded(parts->last()).constData(),
                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        return -1;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    // The caller owns the returned descriptor; on failure -1 comes back with errno set.
    return file.release();
}

Result<QByteArray, FileError> BundleFolder::sha256(const QString &relativePath,
                                                    std::vector<unsigned char> &buffer) const
{
    const FileDescriptor file(openFile(relativePath));
    if (!file.isOpen())
        return FileError::fromErrno(relativePath, errno);
    return Checksum::sha256(file.get(), relativePath, buffer);
}

std::optional<QByteArray> BundleFolder::readSmall(const QString &relativePath, qint64 maxSize, int *error) const
{
    const auto fail = [error](int code) -> std::optional<QByteArray> {
        if (error)
            *error = code;
        return std::nullopt;
    };
    FileDescriptor file(openFile(relativePath));
    if (file.get() < 0)
        return fail(errno);
    QByteArray bytes;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        if (count == 0)
            break;
        // Checked before appending, so the buffer never exceeds maxSize: with maxSize 100, 60
        // bytes and then 64 more fail with EFBIG, while exactly 100 bytes are accepted.
        if (bytes.size() + count > maxSize)
            return fail(EFBIG);
        bytes.append(chunk, count);
    }
    return bytes;
}

bool BundleFolder::isFolder(const QString &relativePath) const
{
    const auto parts = components(relativePath);
    if (!parts)
        return false;
    // Every component, the last included, must open as a real directory, so a link to a folder
    // counts as no folder.
    FileDescriptor current(::dup(m_fd.get()));
    for (const QString &part : *parts) {
        current = FileDescriptor(::openat(current.get(), encoded(part).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (current.get() < 0)
            return false;
    }
    return true;
}

bool BundleFolder::staysInside(const QString &linkPath, const QString &target) const
{
    return LinkContainment::staysInside(m_fd.get(), linkPath, target);
}

} // namespace kestu
