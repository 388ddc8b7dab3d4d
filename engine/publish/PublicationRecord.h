#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestu {

// A file as the file system tells it without reading it. A file changed in any way
// (rewritten, touched, replaced, even with its size and modification time put back)
// shows another change time or inode.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since 1970
    qint64 changed = 0;  // nanoseconds since 1970

    // The regular file at `path`, not followed when it is a link; none for anything else.
    static std::optional<FileIdentity> of(const QString &path);

    bool operator==(const FileIdentity &) const = default;
};

// What a publication learned of its release files and patches, so that the next one
// pays only for what changed. It lies in the catalog's generation and is switched with
// the catalog in the same rename, so the two never disagree; it names the catalog (and
// signature) it was written with, and a record that does not fit the pair served
// beside it is not believed.
struct PublicationRecord {
    static constexpr const char *fileName = "udgivelse.json";

    // One checked and published release file.
    struct Release {
        QString appID;
        QString bundleID;
        // The SHA-256 of the source file's resolved path: the record is served with the
        // folder, and the publisher's own paths are none of the readers' business.
        QString source;
        FileIdentity sourceIdentity;
        FileIdentity publishedIdentity;
        // The catalog entry as the file gave it.
        QString version;
        std::optional<QString> build;
        std::optional<QString> minimumSystem;
        QStringList architectures;
        QString file; // "downloads/<name>"
        qint64 size = 0;
        QString sha256;

        bool operator==(const Release &) const = default;
    };

    // One patch between two published archives: published, or left out for its size.
    struct Patch {
        QString file; // "downloads/<id>-<from>-til-<to>.delta"
        QString from; // the version it starts from
        FileIdentity fromIdentity;
        FileIdentity toIdentity;
        std::optional<FileIdentity> published; // none: left out
        qint64 size = 0;
        QString sha256;

        bool operator==(const Patch &) const = default;
    };

    QString policy;                   // what the releases were checked against
    QString catalog;                  // SHA-256 of the catalog written with it
    std::optional<QString> signature; // SHA-256 of the signature written with it
    QList<Release> releases;
    QList<Patch> patches;

    // The release recorded for that source file of that app, if any.
    const Release *release(const QString &appID, const QString &source) const;
    // The patch recorded under that file name, if any.
    const Patch *patch(const QString &file) const;

    QByteArray encoded() const;
    // None for anything that is not a whole record of this form.
    static std::optional<PublicationRecord> decode(QByteArrayView bytes);

    // The SHA-256 of a path or of bytes, as 64 lowercase hexadecimal characters.
    static QString digestOf(QByteArrayView bytes);

    bool operator==(const PublicationRecord &) const = default;
};

} // namespace kestu
