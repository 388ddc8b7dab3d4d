#include "PublishedFile.h"

#include "bundle/Checksum.h"
#include "platform/FileDescriptor.h"
#include "platform/PlainFiles.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kestu::PublishedFile {

namespace {

struct Place {
    FileDescriptor folder;
    QByteArray name;
};

// The folder holding `path`, and the last name. The folder itself is the caller's to
// have checked (the publication folder's own "downloads" and "icons").
Result<Place, Failure> placeOf(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        return FileError::fromErrno(QFile::decodeName(folder), errno);
    return Place{std::move(fd), native.mid(slash + 1)};
}

Failure refusal(const QString &path, int error)
{
    if (error == ELOOP)
        return PublishError::linked(path);
    if (error == EINVAL)
        return FileError(path, QStringLiteral("ikke en almindelig fil"));
    return FileError::fromErrno(path, error);
}

} // namespace

Result<bool, Failure> exists(const QString &path)
{
    auto place = placeOf(path);
    if (!place)
        return place.error();
    switch (PlainFiles::kindAt(place->folder.get(), place->name)) {
    case PlainFiles::Kind::missing: return false;
    case PlainFiles::Kind::file: return true;
    case PlainFiles::Kind::link: return refusal(path, ELOOP);
    case PlainFiles::Kind::folder:
    case PlainFiles::Kind::other: break;
    }
    return refusal(path, EINVAL);
}

Result<std::optional<QString>, Failure> sha256(const QString &path)
{
    using Digest = Result<std::optional<QString>, Failure>;
    auto place = placeOf(path);
    if (!place)
        return place.error();
    const FileDescriptor file = PlainFiles::openFile(place->folder.get(), place->name);
    if (!file.isOpen())
        return errno == ENOENT ? Digest(std::optional<QString>()) : Digest(refusal(path, errno));
    std::vector<unsigned char> buffer;
    auto digest = Checksum::sha256(file.get(), path, buffer);
    if (!digest)
        return digest.error();
    return std::optional<QString>(QString::fromLatin1(*digest));
}

Result<void, Failure> makeFolder(const QString &path)
{
    auto place = placeOf(path);
    if (!place)
        return place.error();
    if (PlainFiles::openFolder(place->folder.get(), place->name, 0777).isOpen())
        return {};
    return errno == ELOOP ? Failure(PublishError::linked(path)) : Failure(FileError::fromErrno(path, errno));
}

} // namespace kestu::PublishedFile
