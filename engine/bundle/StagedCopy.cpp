#include "StagedCopy.h"

#include "platform/FileDescriptor.h"
#include "platform/FileTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <vector>

namespace kestu::StagedCopy {

namespace {

// Copies the data of one regular file; 0 or the errno value.
int copyData(int from, int to)
{
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 8 * 1024 * 1024, 0);
        if (copied == 0)
            return 0;
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
        break; // not between these two: plain reads and writes
    }
    std::vector<char> buffer(1024 * 1024);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(to, buffer.data() + done, size_t(got - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += written;
        }
    }
}

int copyEntry(int from, int to, const QByteArray &name);

// Copies everything in folder `from` into the empty folder `to`, then gives `to` its
// normalised mode: opened to the others only once it is whole. 0 or the errno value.
int copyFolder(int from, int to, mode_t mode)
{
    const auto names = FileTree::namesIn(from);
    if (!names)
        return errno ? errno : EIO;
    for (const QByteArray &inner : *names) {
        if (const int error = copyEntry(from, to, inner))
            return error;
    }
    return ::fchmod(to, normalised(mode)) == 0 ? 0 : errno;
}

// Copies the entry `name` of folder `from` into folder `to`; 0 or the errno value.
int copyEntry(int from, int to, const QByteArray &name)
{
    struct stat info {};
    if (::fstatat(from, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISLNK(info.st_mode)) {
        std::vector<char> target(size_t(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlinkat(from, name.constData(), target.data(), target.size());
        if (length < 0)
            return errno;
        target[size_t(length)] = '\0';
        return ::symlinkat(target.data(), to, name.constData()) == 0 ? 0 : errno;
    }
    if (S_ISDIR(info.st_mode)) {
        if (::mkdirat(to, name.constData(), 0700) != 0)
            return errno;
        const FileDescriptor source(::openat(from, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const FileDescriptor copy(::openat(to, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!source.isOpen() || !copy.isOpen())
            return errno;
        return copyFolder(source.get(), copy.get(), info.st_mode);
    }
    if (!S_ISREG(info.st_mode))
        return EINVAL; // a device, a pipe or a socket has no place in an app
    const FileDescriptor source(::openat(from, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!source.isOpen())
        return errno;
    const FileDescriptor copy(::openat(to, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.isOpen())
        return errno;
    if (const int error = copyData(source.get(), copy.get()))
        return error;
    // Writing back starts now rather than when the flush asks for all of it at once;
    // only a hint, so its failure is the flush's to report.
    ::sync_file_range(copy.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    return ::fchmod(copy.get(), normalised(info.st_mode)) == 0 ? 0 : errno;
}

} // namespace

mode_t normalised(mode_t mode)
{
    if (S_ISDIR(mode))
        return 0755;
    return (mode & (S_IXUSR | S_IXGRP | S_IXOTH)) ? 0755 : 0644;
}

QStringList unsafeModes(const QString &path)
{
    QStringList found;
    const QDir bundle(path);
    const auto check = [&](const QString &entry) {
        struct stat info {};
        if (::lstat(QFile::encodeName(entry).constData(), &info) != 0 || S_ISLNK(info.st_mode))
            return;
        if (info.st_mode & (S_ISUID | S_ISGID | S_ISVTX | S_IWGRP | S_IWOTH)) {
            const QString inside = entry == path ? QStringLiteral(".") : bundle.relativeFilePath(entry);
            found.append(inside + QStringLiteral(" (") + QString::number(info.st_mode & 07777, 8) + u')');
        }
    };
    check(path);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        check(it.next());
    found.sort();
    return found;
}

Result<void, FileError> copy(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    const qsizetype slash = target.lastIndexOf('/');
    if (slash < 0)
        return FileError::fromErrno(to, EINVAL);
    const FileDescriptor targetParent(
        ::open(slash > 0 ? target.first(slash).constData() : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!targetParent.isOpen())
        return FileError::fromErrno(to, errno);
    // The bundle itself may be reached through a link (a disk image's top level never is).
    struct stat top {};
    if (::stat(source.constData(), &top) != 0)
        return FileError::fromErrno(from, errno);
    if (!S_ISDIR(top.st_mode))
        return FileError::fromErrno(from, ENOTDIR);
    const FileDescriptor bundle(::open(source.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!bundle.isOpen())
        return FileError::fromErrno(from, errno);
    // Fails with EEXIST when something is there already.
    const QByteArray name = target.sliced(slash + 1);
    if (::mkdirat(targetParent.get(), name.constData(), 0700) != 0)
        return FileError::fromErrno(to, errno);
    const FileDescriptor copied(::openat(targetParent.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!copied.isOpen())
        return FileError::fromErrno(to, errno);
    if (const int error = copyFolder(bundle.get(), copied.get(), top.st_mode))
        return FileError::fromErrno(to, error);
    return {};
}

Result<void, FileError> flush(const QString &path)
{
    const FileDescriptor copied(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!copied.isOpen())
        return FileError::fromErrno(path, errno);
    // One flush of the volume's filesystem: every file's data and every folder, at the
    // cost of one call however many files the bundle has.
    if (::syncfs(copied.get()) != 0)
        return FileError::fromErrno(path, errno);
    return {};
}

} // namespace kestu::StagedCopy
