/*
 * Answers questions about names in the publication folder without following a link at the last
 * step. `placeOf` opens the containing folder through `NoFollowFolder` and keeps the final name
 * separate, and `exists` and `sha256` then look only at that entry. Every failure goes through
 * `refusal`: `ELOOP` becomes `linked`, `EINVAL` becomes a "not a regular file" error, and any
 * other errno keeps its own message. `makeFolder` opens the chosen publication folder as given,
 * link or not, and refuses a link only for the child it makes.
 */
#include "PublishedFile.h"

#include "bundle/Checksum.h"
#include "platform/FileDescriptor.h"
#include "platform/NoFollowFolder.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kestu::PublishedFile {

namespace {

Failure refusal(const QString &path, int error)
{
    // `exists` passes `ELOOP` itself when the entry is a link, so a link always reports as
    // `linked`.
    if (error == ELOOP)
        return PublishError::linked(path);
    // Used by `exists` for a folder or any other entry that is not a regular file.
    if (error == EINVAL)
        return FileError(path, QStringLiteral("ikke en almindelig fil"));
    return FileError::fromErrno(path, error);
}

// The folder holding `path` (the publication folder's own "downloads" and "icons",
// never a link), and the last name.
Result<NoFollowFolder::Place, Failure> placeOf(const QString &path)
{
    auto place = NoFollowFolder::placeOf(path);
    // A failure here is reported against the containing folder's path, not the file's.
    if (!place)
        return refusal(QFileInfo(path).path(), place.error());
    return std::move(place).value();
}

} // namespace

Result<bool, Failure> exists(const QString &path)
{
    auto place = placeOf(path);
    if (!place)
        return place.error();
    switch (place->folder.typeOf(place->name)) {
    case NoFollowFolder::Entry::Type::missing: return false;
    case NoFollowFolder::Entry::Type::file: return true;
    case NoFollowFolder::Entry::Type::link: return refusal(path, ELOOP);
    case NoFollowFolder::Entry::Type::folder:
    case NoFollowFolder::Entry::Type::other: break;
    }
    // Folders and other non-regular entries both fall through to here.
    return refusal(path, EINVAL);
}

Result<std::optional<QString>, Failure> sha256(const QString &path)
{
    using Digest = Result<std::optional<QString>, Failure>;
    auto place = placeOf(path);
    if (!place)
        return place.error();
    const FileDescriptor file = place->folder.openFile(place->name);
    if (!file.isOpen())
        return errno == ENOENT ? Digest(std::optional<QString>()) : Digest(refusal(path, errno));
    // Scratch space for the checksum's reads of the open descriptor.
    std::vector<unsigned char> buffer;
    auto digest = Checksum::sha256(file.get(), path, buffer);
    if (!digest)
        return digest.error();
    return std::optional<QString>(QString::fromLatin1(*digest));
}

Result<void, Failure> makeFolder(const QString &path)
{
    // The publication folder itself is the publisher's choice, a link to it included.
    const QFileInfo info(path);
    // The publication folder itself is opened following links; only the child named here is
    // refused when it is a link.
    auto publication = NoFollowFolder::openChosen(info.path());
    if (!publication)
        return Failure(FileError::fromErrno(info.path(), publication.error()));
    if (auto made = publication->childOrMake(QFile::encodeName(info.fileName()), 0777); !made)
        return made.error() == ELOOP ? Failure(PublishError::linked(path))
                                     : Failure(FileError::fromErrno(path, made.error()));
    return {};
}

} // namespace kestu::PublishedFile
