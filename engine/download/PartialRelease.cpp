#include "PartialRelease.h"

#include "platform/HeldFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kestu {

namespace {

// A validator is a short header value; anything longer is not one we wrote.
constexpr qint64 maxValidator = 1024;

bool isDigest(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString validatorPath(const QString &path)
{
    return path + QLatin1String(PartialRelease::validatorSuffix);
}

QByteArray readValidator(const QString &path)
{
    QFile file(validatorPath(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxValidator)
        return {};
    return file.readAll();
}

// Unlinks a partial file and its validator when nobody holds the file.
void removeUnheld(const QString &path)
{
    const FileDescriptor fd(::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen()) {
        if (errno == ENOENT)
            ::unlink(native(validatorPath(path)).constData());
        return;
    }
    if (HeldFolder::hold(fd.get())) {
        ::unlink(native(path).constData());
        ::unlink(native(validatorPath(path)).constData());
    }
}

} // namespace

std::optional<QString> PartialRelease::pathFor(const QString &folder, const QString &sha256)
{
    if (!isDigest(sha256))
        return std::nullopt;
    return folder + u'/' + QLatin1String(prefix) + sha256.toLower();
}

Result<std::optional<PartialRelease>, FileError> PartialRelease::open(const QString &folder, const QString &sha256)
{
    const auto path = pathFor(folder, sha256);
    if (!path)
        return std::optional<PartialRelease>();
    if (!QDir().mkpath(folder))
        return FileError::fromErrno(folder, errno ? errno : EACCES);
    FileDescriptor fd(::open(native(*path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.isOpen())
        return FileError::fromErrno(*path, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return FileError::fromErrno(*path, EINVAL);
    if (!HeldFolder::hold(fd.get()))
        return std::optional<PartialRelease>();
    return std::optional<PartialRelease>(PartialRelease(*path, std::move(fd), readValidator(*path)));
}

qint64 PartialRelease::size() const
{
    struct stat info {};
    return m_fd.isOpen() && ::fstat(m_fd.get(), &info) == 0 ? qint64(info.st_size) : 0;
}

std::optional<FileError> PartialRelease::restart(const QByteArray &validator)
{
    if (::ftruncate(m_fd.get(), 0) != 0)
        return FileError::fromErrno(m_path, errno);
    m_validator = validator.size() <= maxValidator ? validator : QByteArray();
    // The validator goes in by rename, so that it is never half-written; without one
    // the bytes cannot be continued later, only used now.
    const QString target = validatorPath(m_path);
    if (m_validator.isEmpty()) {
        ::unlink(native(target).constData());
        return std::nullopt;
    }
    const QString staged = target + QStringLiteral(".new");
    QFile file(staged);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(m_validator) != m_validator.size()
        || !file.flush()) {
        file.remove();
        return FileError::fromErrno(m_path, ENOSPC);
    }
    file.close();
    if (::rename(native(staged).constData(), native(target).constData()) != 0) {
        const int error = errno;
        file.remove();
        return FileError::fromErrno(m_path, error);
    }
    return std::nullopt;
}

std::optional<FileError> PartialRelease::append(const char *data, size_t size)
{
    if (::lseek(m_fd.get(), 0, SEEK_END) < 0)
        return FileError::fromErrno(m_path, errno);
    while (size > 0) {
        const ssize_t written = ::write(m_fd.get(), data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return FileError::fromErrno(m_path, errno);
        }
        data += written;
        size -= size_t(written);
    }
    return std::nullopt;
}

void PartialRelease::remove()
{
    if (m_path.isEmpty())
        return;
    // Unlinked while still held, so that no other process opens it half-way.
    ::unlink(native(m_path).constData());
    ::unlink(native(validatorPath(m_path)).constData());
    m_fd.reset();
    m_path.clear();
}

void PartialRelease::removeFor(const QString &folder, const QString &sha256)
{
    if (const auto path = pathFor(folder, sha256))
        removeUnheld(*path);
}

void PartialRelease::prune(const QString &folder, const QSet<QString> &keep)
{
    const QStringList names =
        QDir(folder).entryList({QLatin1String(prefix) + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    const qsizetype start = qsizetype(qstrlen(prefix));
    for (const QString &name : names) {
        const QString digest = name.mid(start, 64);
        if (!isDigest(digest) || keep.contains(digest.toLower()))
            continue;
        removeUnheld(folder + u'/' + QLatin1String(prefix) + digest);
    }
}

void PartialRelease::expire(const QString &folder, std::chrono::hours age)
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-std::chrono::seconds(age).count());
    const QFileInfoList items =
        QDir(folder).entryInfoList({QLatin1String(prefix) + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    const qsizetype start = qsizetype(qstrlen(prefix));
    for (const QFileInfo &item : items) {
        const QString digest = item.fileName().mid(start, 64);
        if (isDigest(digest) && item.fileName().size() == start + 64 && item.lastModified().toUTC() < limit)
            removeUnheld(item.absoluteFilePath());
    }
}

qint64 PartialRelease::continuable(const QString &folder, const QString &sha256)
{
    const auto path = pathFor(folder, sha256);
    if (!path || readValidator(*path).isEmpty())
        return 0;
    return QFileInfo(*path).size();
}

} // namespace kestu
