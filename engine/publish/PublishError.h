#pragma once

#include "bundle/InstallError.h"
#include "platform/FileError.h"

#include <QString>

#include <optional>
#include <variant>

namespace kestu {

// The publishing tool's errors. Their messages are plain Danish: the tool is the
// publisher's own and is not translated.
class PublishError {
public:
    enum class Kind { missing, changed, rejected, unsafeID, unsafeVersion, linked };
    // Why a release file was refused: the installer's checks, or the file system.
    using Cause = std::variant<InstallError, FileError>;

    // A file the source names is not there; for icons also an image that cannot be
    // read, or a PNG that cannot be written.
    static PublishError missing(const QString &path) { return {Kind::missing, path, {}, std::nullopt}; }
    // A different file already lies under a published name.
    static PublishError changed(const QString &publishedName)
    {
        return {Kind::changed, publishedName, {}, std::nullopt};
    }
    static PublishError rejected(const QString &fileName, Cause cause)
    {
        return {Kind::rejected, fileName, {}, std::move(cause)};
    }
    // An app id that cannot name files inside the publication folder.
    static PublishError unsafeID(const QString &id) { return {Kind::unsafeID, id, {}, std::nullopt}; }
    // A version, read from the release file, that cannot be part of a published name.
    static PublishError unsafeVersion(const QString &fileName, const QString &version)
    {
        return {Kind::unsafeVersion, fileName, version, std::nullopt};
    }
    // A symbolic link where the publication folder is to hold a plain file or folder:
    // followed, it would publish or overwrite what lies outside the folder.
    static PublishError linked(const QString &path) { return {Kind::linked, path, {}, std::nullopt}; }

    Kind kind() const { return m_kind; }
    // The path of `missing` and `linked`, the published name of `changed`, the release file's name
    // of `rejected` and `unsafeVersion`, the id of `unsafeID`.
    const QString &text() const { return m_text; }
    // The version of `unsafeVersion`.
    const QString &version() const { return m_version; }
    // The underlying error of `rejected`.
    const std::optional<Cause> &cause() const { return m_cause; }

    QString message() const;

    bool operator==(const PublishError &) const = default;

private:
    PublishError(Kind kind, QString text, QString version, std::optional<Cause> cause)
        : m_kind(kind), m_text(std::move(text)), m_version(std::move(version)), m_cause(std::move(cause)) {}

    Kind m_kind;
    QString m_text;
    QString m_version;
    std::optional<Cause> m_cause;
};

} // namespace kestu
