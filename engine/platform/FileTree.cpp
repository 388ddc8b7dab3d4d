#include "FileTree.h"

#include <QFile>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace kestu::FileTree {

namespace {

int makeWritable(const char *path, const struct stat *st, int type, FTW *)
{
    if (type == FTW_D && !(st->st_mode & S_IWUSR))
        ::chmod(path, (st->st_mode & 07777) | S_IWUSR | S_IXUSR);
    return 0;
}

int removeEntry(const char *path, const struct stat *, int type, FTW *)
{
    if (type == FTW_DP)
        ::rmdir(path);
    else
        ::unlink(path);
    return 0;
}

} // namespace

bool remove(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(native.constData()) == 0;
    // Pre-order pass to open up read-only folders, then a depth-first removal.
    ::nftw(native.constData(), makeWritable, 32, FTW_PHYS);
    ::nftw(native.constData(), removeEntry, 32, FTW_PHYS | FTW_DEPTH);
    return ::lstat(native.constData(), &st) != 0 && errno == ENOENT;
}

Result<void, FileError> copy(const QString &from, const QString &to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path source(QFile::encodeName(from).toStdString()), target(QFile::encodeName(to).toStdString());
    if (fs::exists(fs::symlink_status(target, error)))
        return FileError::fromErrno(to, EEXIST);
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
        return FileError(to, QString::fromStdString(error.message()));
    return {};
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool syncFile(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::optional<std::vector<QByteArray>> namesIn(int folder)
{
    const int fd = ::dup(folder);
    if (fd < 0)
        return std::nullopt;
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<QByteArray> names;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

} // namespace kestu::FileTree
