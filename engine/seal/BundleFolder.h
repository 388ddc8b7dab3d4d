#pragma once

#include "platform/FileDescriptor.h"

#include "platform/FileError.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace kestu {

// An app bundle's folder, held open. Everything inside is reached relative to it and
// no link inside is ever followed, so a check cannot be led out of the bundle. Sealing
// and verifying both list and hash the bundle through this one class.
class BundleFolder {
public:
    // An entry of the bundle: a regular file, a symbolic link, or something else
    // (device, pipe, socket) that a bundle must not hold. Folders are implied.
    struct Entry {
        enum class Type { file, symlink, other };
        QString path; // relative to the bundle, "/"-separated
        Type type = Type::other;
        bool executable = false; // a file with any execute bit
        QString target;          // a link's target text
    };

    // Opens `path` (which itself may be reached through links) when it is a folder
    // holding a real `Contents` folder; nothing otherwise.
    static std::optional<BundleFolder> open(const QString &path);


    const QString &path() const { return m_path; }

    // Every file and link, sorted by path, except what lies in a real
    // `Contents/_CodeSignature` folder.
    Result<QList<Entry>, FileError> entries() const;

    // Lower-case hex SHA-256 of a regular file, read in 1 MiB chunks into `buffer`.
    Result<QByteArray, FileError> sha256(const QString &relativePath, std::vector<unsigned char> &buffer) const;

    // A small regular file's bytes; nothing when it is missing, not a regular file,
    // behind a link, or larger than `maxSize` (then `error`, when given, is the errno
    // value: ENOENT for a missing file, EFBIG for one too large).
    std::optional<QByteArray> readSmall(const QString &relativePath, qint64 maxSize, int *error = nullptr) const;

    // Whether the link at `linkPath` with `target` resolves inside the bundle, links
    // inside it followed as the system would follow them. Absolute targets never do.
    bool staysInside(const QString &linkPath, const QString &target) const;

    // Whether the entry at `relativePath` exists and is a real folder (not a link).
    bool isFolder(const QString &relativePath) const;

private:
    BundleFolder(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

    int openFile(const QString &relativePath) const;

    FileDescriptor m_fd;
    QString m_path;
};

} // namespace kestu
