/*
 * Maps regular files read-only through openat, fstat and mmap, and refuses other file types and a
 * final symbolic link. An empty file gets the shared emptyFile address with size 0, because mmap
 * rejects a zero length. The move operations hand over the mapping and leave the source empty, so
 * only one object unmaps it.
 */
#include "MappedFile.h"

#include "platform/FileDescriptor.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <utility>

namespace kestu {

namespace {

// An empty file maps to nothing: a valid address that is never read.
char emptyFile[1];

} // namespace

std::optional<MappedFile> MappedFile::open(const QString &path)
{
    return openAt(AT_FDCWD, QFile::encodeName(path));
}

std::optional<MappedFile> MappedFile::openAt(int folder, const QByteArray &name)
{
    const FileDescriptor fd(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    if (info.st_size == 0)
        return MappedFile(emptyFile, 0);
    // The mapping does not depend on the descriptor staying open.
    void *data = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (data == MAP_FAILED)
        return std::nullopt;
    return MappedFile(data, qint64(info.st_size));
}

MappedFile::MappedFile(MappedFile &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

MappedFile &MappedFile::operator=(MappedFile &&other) noexcept
{
    if (this != &other) {
        // Unmaps this object's current mapping before taking over the other's.
        this->~MappedFile();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

MappedFile::~MappedFile()
{
    if (m_data && m_data != emptyFile)
        ::munmap(m_data, size_t(m_size));
}

} // namespace kestu
