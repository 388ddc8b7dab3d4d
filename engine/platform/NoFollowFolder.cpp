/*
 * Implements the folder held by a descriptor: each open, stat, make, read, write and remove is
 * done relative to `m_fd` with O_NOFOLLOW or AT_SYMLINK_NOFOLLOW, so a name is looked up in this
 * folder alone. Opens go through openWith() or child(), which turn errno into a Result error and
 * rename ENOTDIR to ELOOP when a link stood there. Reads go openFile() then readAll(); writes go
 * through replace(), which fills a temporary beside the name and renames it over; removeTree()
 * recurses through child() and entries().
 */
#include "NoFollowFolder.h"

#include "FileTree.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kestu {

namespace {

// O_DIRECTORY makes anything but a folder fail, O_NOFOLLOW refuses a link as the last part, and
// O_CLOEXEC keeps the descriptor out of started programs.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Sockets, FIFOs and devices all become `other`.
NoFollowFolder::Entry::Type typeOfMode(mode_t mode)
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
    // Saved first, because the fstatat below may overwrite errno.
    const int error = errno;
    struct stat info {};
    if (error == ENOTDIR && ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        return ELOOP;
    return error;
}

} // namespace

bool NoFollowFolder::isOneName(const QByteArray &name)
{
    // "a.b" passes; "a/b", "", "." and ".." fail, so no name can reach another folder.
    return !name.isEmpty() && !name.contains('/') && !name.contains('\0') && name != "." && name != "..";
}

QString NoFollowFolder::pathOf(const QByteArray &name) const
{
    return m_path + u'/' + QFile::decodeName(name);
}

Result<NoFollowFolder, int> NoFollowFolder::openWith(const QString &path, int flags)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), flags);
    if (fd < 0)
        return whyNotOpened(AT_FDCWD, native.constData());
    return NoFollowFolder(fd, path);
}

Result<NoFollowFolder, int> NoFollowFolder::open(const QString &path)
{
    return openWith(path, folderFlags);
}

Result<NoFollowFolder, int> NoFollowFolder::openChosen(const QString &path)
{
    return openWith(path, folderFlags & ~O_NOFOLLOW);
}

Result<NoFollowFolder::Place, int> NoFollowFolder::placeOf(const QString &path)
{
    // For "/srv/x/f" the slash is at 7, giving folder "/srv/x" and name "f"; "f" alone gives
    // folder "."; "/f" gives "/"; a path ending in "/" leaves an empty name and EINVAL.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QByteArray name = QFile::encodeName(path.mid(slash + 1));
    if (!isOneName(name))
        return EINVAL;
    auto folder = open(slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash));
    if (!folder)
        return folder.error();
    return Place{std::move(folder).value(), name};
}

Result<NoFollowFolder, int> NoFollowFolder::openOrMake(const QString &path, mode_t mode)
{
    // EEXIST is accepted, so a link or file already there is refused by open() below rather than
    // here.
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
    // As in openOrMake(): what already stands under the name is judged by child().
    if (::mkdirat(m_fd.get(), name.constData(), mode) != 0 && errno != EEXIST)
        return errno;
    return child(name);
}

std::optional<NoFollowFolder::Entry> NoFollowFolder::entry(const QByteArray &name) const
{
    Entry found;
    found.name = name;
    // With AT_SYMLINK_NOFOLLOW `info` describes a link itself; on a failed fstatat errno says why.
    if (!isOneName(name) || ::fstatat(m_fd.get(), name.constData(), &found.info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    found.type = typeOfMode(found.info.st_mode);
    return found;
}

NoFollowFolder::Entry::Type NoFollowFolder::typeOf(const QByteArray &name) const
{
    if (const auto found = entry(name))
        return found->type;
    // entry() leaves fstatat's errno, so ENOENT tells missing apart from unreadable.
    return errno == ENOENT ? Entry::Type::missing : Entry::Type::other;
}

FileDescriptor NoFollowFolder::openFile(const QByteArray &name) const
{
    if (!isOneName(name)) {
        errno = EINVAL;
        return FileDescriptor();
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; O_NOFOLLOW makes a link fail
    // with ELOOP.
    FileDescriptor opened(::openat(m_fd.get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!opened.isOpen())
        return opened;
    struct stat info {};
    // Checked on the opened descriptor, so the test is of the very object opened, not of what the
    // name showed earlier.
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

std::optional<QByteArray> NoFollowFolder::read(const QByteArray &name, qint64 largest) const
{
    const FileDescriptor file = openFile(name);
    if (!file.isOpen())
        return std::nullopt;
    return readAll(file.get(), largest);
}

std::optional<QByteArray> NoFollowFolder::readAll(int fd, qint64 largest)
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
        // Checked before appending, so at most `largest` bytes are kept: with 60 held, 50 read and
        // `largest` 100 it fails; a file of exactly `largest` bytes succeeds.
        if (bytes.size() + count > largest) {
            errno = EFBIG;
            return std::nullopt;
        }
        bytes.append(buffer, count);
    }
}

bool NoFollowFolder::replace(const QByteArray &name, const QByteArray &bytes, mode_t mode, bool durable) const
{
    if (!isOneName(name)) {
        errno = EINVAL;
        return false;
    }
    // The name is cut to 100 bytes to bound the temporary's length; with the random suffix and
    // O_EXCL below, an entry already there makes the open fail instead of being reused.
    const QByteArray temporary = '.' + name.left(100) + ".kestu-"
                                 + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const FileDescriptor out(
        ::openat(m_fd.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.isOpen())
        return false;
    // errno is saved around unlinkat so the caller sees the first cause, and the temporary is
    // removed on every failure after the open.
    const auto fail = [&] {
        const int error = errno;
        ::unlinkat(m_fd.get(), temporary.constData(), 0);
        errno = error;
        return false;
    };
    // Loops over short writes and retries on EINTR.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(out.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return fail();
        done += written;
    }
    // fchmod sets the exact mode, which the umask may have narrowed at creation; the fsync comes
    // before the rename so a durable rename never shows an unflushed file.
    if (::fchmod(out.get(), mode) != 0 || (durable && ::fsync(out.get()) != 0))
        return fail();
    // A rename replaces the name itself: a link there goes, its target stays untouched.
    if (::renameat(m_fd.get(), temporary.constData(), m_fd.get(), name.constData()) != 0)
        return fail();
    // Flushing the folder makes the rename itself durable; when that fails the new file is already
    // in place.
    return !durable || sync();
}

bool NoFollowFolder::replaceAt(const QString &path, const QByteArray &bytes, mode_t mode, bool durable)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // Only for a path with a folder part; "f" and "/f" skip it.
    if (slash > 0)
        QDir().mkpath(path.left(slash)); // a link there stays, and is refused below
    const auto place = placeOf(path);
    if (!place) {
        // The Result's error is moved into errno to fit the bool answer.
        errno = place.error();
        return false;
    }
    return place->folder.replace(place->name, bytes, mode, durable);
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
        // Entries gone between the listing and fstatat are left out without error.
        if (auto one = entry(name))
            found.push_back(std::move(*one));
    }
    // Byte order of the raw names, not a locale order.
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return found;
}

bool NoFollowFolder::removeTree(const QByteArray &name) const
{
    const auto found = entry(name);
    // A missing entry counts as removed; any other stat failure is false.
    if (!found)
        return errno == ENOENT;
    if (found->type != Entry::Type::folder)
        return ::unlinkat(m_fd.get(), name.constData(), 0) == 0;
    // Unpacked bundles may hold read-only folders: opened up before being emptied.
    const mode_t mode = found->info.st_mode & 07777;
    // Only adds the owner's rwx when any is lacking: 0555 becomes 0755.
    if ((mode & (S_IRUSR | S_IWUSR | S_IXUSR)) != (S_IRUSR | S_IWUSR | S_IXUSR))
        ::fchmodat(m_fd.get(), name.constData(), mode | S_IRWXU, AT_SYMLINK_NOFOLLOW);
    // Failures inside are not checked one by one; the final removal fails with ENOTEMPTY when
    // anything remains, giving false.
    if (const auto inner = child(name); inner.ok()) {
        if (const auto all = inner->entries()) {
            for (const Entry &e : *all)
                inner->removeTree(e.name);
        }
    }
    // ENOENT also counts, for an entry removed by someone else meanwhile.
    return ::unlinkat(m_fd.get(), name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool NoFollowFolder::sync() const
{
    // fsync on the folder's descriptor flushes its entries, such as a rename done by replace().
    return ::fsync(m_fd.get()) == 0;
}

} // namespace kestu
