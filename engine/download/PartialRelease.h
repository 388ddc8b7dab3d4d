#pragma once

#include "platform/FileDescriptor.h"
#include "platform/FileError.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

namespace kestu {

// What an interrupted download of one release left on disk, kept for the next
// attempt: the bytes so far, under a name made from the release's digest (never from
// catalog text), and beside them the validator the server gave for them (its ETag,
// else its Last-Modified). Held by a lock while open, so two processes never write one
// file; whoever finds it held downloads on its own.
class PartialRelease {
public:
    static constexpr const char *prefix = ".kestulauncher-delvis-";
    static constexpr const char *validatorSuffix = ".validator";

    // Opens, or makes, the partial file of the release whose SHA-256 is `sha256` in
    // `folder`. Nothing when the digest is not 64 hexadecimal digits or another process
    // holds the file; an error when the folder cannot be written.
    static Result<std::optional<PartialRelease>, FileError> open(const QString &folder, const QString &sha256);

    PartialRelease(PartialRelease &&other) noexcept = default;
    PartialRelease &operator=(PartialRelease &&other) noexcept = default;
    PartialRelease(const PartialRelease &) = delete;
    PartialRelease &operator=(const PartialRelease &) = delete;

    const QString &path() const { return m_path; }
    // The bytes on disk now.
    qint64 size() const;
    // The validator of the bytes on disk; empty when there is none (then they cannot
    // be continued).
    const QByteArray &validator() const { return m_validator; }

    // Starts over: empties the file and keeps `validator` for what comes next.
    std::optional<FileError> restart(const QByteArray &validator);
    // Writes at the end.
    std::optional<FileError> append(const char *data, size_t size);
    // Removes the file and its validator and lets go: a file that is installed or whose
    // digest was wrong is never continued.
    void remove();

    // The path of the partial file for `sha256` in `folder`; nothing for a digest that
    // is not 64 hexadecimal digits.
    static std::optional<QString> pathFor(const QString &folder, const QString &sha256);
    // Removes the partial file of one release, unless a download holds it.
    static void removeFor(const QString &folder, const QString &sha256);
    // Removes the partial files of every release whose digest is not in `keep`
    // (lower-case hexadecimal), unless a download holds them.
    static void prune(const QString &folder, const QSet<QString> &keep);
    // Removes the partial files last written more than `age` ago, unless held.
    static void expire(const QString &folder, std::chrono::hours age);
    // Bytes of the partial file for `sha256` that a later download could continue:
    // 0 when there is none, or nothing says what they are (no validator).
    static qint64 continuable(const QString &folder, const QString &sha256);

private:
    PartialRelease(QString path, FileDescriptor fd, QByteArray validator)
        : m_path(std::move(path)), m_fd(std::move(fd)), m_validator(std::move(validator))
    {
    }

    QString m_path;
    FileDescriptor m_fd; // holds the lock while open
    QByteArray m_validator;
};

} // namespace kestu
