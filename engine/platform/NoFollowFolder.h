#pragma once

#include "FileDescriptor.h"
#include "Result.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <vector>

namespace kestu {

// A folder held open and reached one name at a time from a folder the caller trusts,
// never through a symbolic link: a link planted at any level below the first is an
// error (ELOOP; ENOTDIR for anything else that is not a folder), not a way out.
// Everything done inside goes through the descriptor, so a name means the entry of
// this very folder. Failures are errno values.
class NoFollowFolder {
public:
    // Opens `path`, whose last part must be a real folder (ELOOP when it is a link);
    // the folders above it are the caller's to trust.
    static Result<NoFollowFolder, int> open(const QString &path);
    // The same, making the last part first (with `mode`) when it is missing; the
    // folders above it must exist.
    static Result<NoFollowFolder, int> openOrMake(const QString &path, mode_t mode = 0700);

    // The real folder `name` inside; `name` must be one entry's name.
    Result<NoFollowFolder, int> child(const QByteArray &name) const;
    // The same, making it (with `mode`) when it is missing.
    Result<NoFollowFolder, int> childOrMake(const QByteArray &name, mode_t mode = 0700) const;

    struct Entry {
        enum class Type { folder, file, link, other };
        QByteArray name;
        Type type = Type::other;
        struct stat info {}; // of the entry itself, never of a link's target
    };
    // The entries, "." and ".." left out, sorted by name; nothing when unreadable.
    std::optional<std::vector<Entry>> entries() const;
    // The entry `name` itself; nothing when missing.
    std::optional<Entry> entry(const QByteArray &name) const;

    // Removes the entry `name`: a link or file is unlinked, a folder emptied from the
    // inside (each level opened as above, read-only folders opened up) and removed.
    // True when nothing is left under that name.
    bool removeTree(const QByteArray &name) const;

    // Flushes the folder's own entries to the disk.
    bool sync() const;

    int fd() const { return m_fd.get(); }
    const QString &path() const { return m_path; }
    // The path of the entry `name` inside, for messages and for callers that need one.
    QString pathOf(const QByteArray &name) const;

    // Whether `name` is one entry's name: not empty, no "/" or NUL, not "." or "..".
    static bool isOneName(const QByteArray &name);

private:
    NoFollowFolder(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

    FileDescriptor m_fd;
    QString m_path;
};

} // namespace kestu
