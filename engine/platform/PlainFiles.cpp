#include "PlainFiles.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kestu::PlainFiles {

Kind kindAt(int folder, const QByteArray &name)
{
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Kind::missing : Kind::other;
    if (S_ISLNK(info.st_mode))
        return Kind::link;
    if (S_ISDIR(info.st_mode))
        return Kind::folder;
    return S_ISREG(info.st_mode) ? Kind::file : Kind::other;
}

FileDescriptor openFolder(int folder, const QByteArray &name, std::optional<mode_t> make)
{
    if (make && ::mkdirat(folder, name.constData(), *make) != 0 && errno != EEXIST)
        return FileDescriptor();
    FileDescriptor opened(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.isOpen() && errno == ENOTDIR && kindAt(folder, name) == Kind::link)
        errno = ELOOP; // a link to a file reads as "not a folder"; it is the link that is refused
    return opened;
}

FileDescriptor openFile(int folder, const QByteArray &name)
{
    FileDescriptor opened(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!opened.isOpen())
        return opened;
    struct stat info {};
    if (::fstat(opened.get(), &info) != 0)
        return FileDescriptor();
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return FileDescriptor();
    }
    // Reads of a regular file never block; the flag was only there for the open.
    ::fcntl(opened.get(), F_SETFL, ::fcntl(opened.get(), F_GETFL) & ~O_NONBLOCK);
    return opened;
}

std::optional<QByteArray> readAll(int fd, qint64 largest)
{
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            return bytes;
        if (bytes.size() + count > largest) {
            errno = EFBIG;
            return std::nullopt;
        }
        bytes.append(buffer, count);
    }
}

bool replace(int folder, const QByteArray &name, const QByteArray &bytes, mode_t mode, bool durable)
{
    const QByteArray temporary = '.' + name.left(100) + ".kestu-"
                                 + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const FileDescriptor out(
        ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.isOpen())
        return false;
    const auto fail = [&] {
        const int error = errno;
        ::unlinkat(folder, temporary.constData(), 0);
        errno = error;
        return false;
    };
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(out.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return fail();
        done += written;
    }
    if (::fchmod(out.get(), mode) != 0 || (durable && ::fsync(out.get()) != 0))
        return fail();
    // A rename replaces the name itself: a link there goes, its target stays untouched.
    if (::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
        return fail();
    return true;
}

} // namespace kestu::PlainFiles
