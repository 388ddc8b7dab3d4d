#pragma once

#include <QString>

namespace kestu {

// The installation subsystem's errors: opening a downloaded file, checking what it
// holds and its signature, and writing the app into place.
class InstallError {
public:
    enum class Kind {
        cannotOpen,
        wrongApp,
        wrongVersion,
        damaged,
        cannotWrite,
        checksum,
        noApp,
        notSigned,
        wrongPublisher,
        linkOutside,
        unusableName,
        tooLarge,
        noSpace,
        linkedTarget,
    };

    static InstallError cannotOpen(const QString &fileName) { return {Kind::cannotOpen, fileName, {}}; }
    static InstallError wrongApp(const QString &bundleID) { return {Kind::wrongApp, bundleID, {}}; }
    static InstallError wrongVersion(const QString &found, const QString &expected)
    {
        return {Kind::wrongVersion, found, expected};
    }
    // `detail` describes the signature fault; it is for diagnostics, not for the message.
    static InstallError damaged(const QString &detail) { return {Kind::damaged, detail, {}}; }
    static InstallError cannotWrite(const QString &path) { return {Kind::cannotWrite, path, {}}; }
    static InstallError checksum() { return {Kind::checksum, {}, {}}; }
    static InstallError noApp() { return {Kind::noApp, {}, {}}; }
    static InstallError notSigned() { return {Kind::notSigned, {}, {}}; }
    static InstallError wrongPublisher() { return {Kind::wrongPublisher, {}, {}}; }
    // A link in the unpacked file whose target lies outside it; `path` is the link's
    // place inside the file.
    static InstallError linkOutside(const QString &path) { return {Kind::linkOutside, path, {}}; }
    // An id or version of the catalog that cannot be part of a file name.
    static InstallError unusableName(const QString &name) { return {Kind::unusableName, name, {}}; }
    // A file that would unpack to far more than an app can be, or to too many entries.
    static InstallError tooLarge(const QString &fileName) { return {Kind::tooLarge, fileName, {}}; }
    // Not enough free space in `folder` to unpack or copy the app.
    static InstallError noSpace(const QString &folder) { return {Kind::noSpace, folder, {}}; }
    // A link under the name the app would be installed as: someone else's, not the app.
    static InstallError linkedTarget(const QString &path) { return {Kind::linkedTarget, path, {}}; }

    Kind kind() const { return m_kind; }
    // The payloads; each is empty for the other cases.
    QString fileName() const
    {
        return m_kind == Kind::cannotOpen || m_kind == Kind::tooLarge ? m_first : QString();
    }
    QString bundleID() const { return payload(Kind::wrongApp); }
    QString found() const { return payload(Kind::wrongVersion); }
    QString expected() const { return m_kind == Kind::wrongVersion ? m_second : QString(); }
    QString detail() const { return payload(Kind::damaged); }
    QString path() const
    {
        return m_kind == Kind::cannotWrite || m_kind == Kind::linkOutside || m_kind == Kind::noSpace
                || m_kind == Kind::linkedTarget
            ? m_first
            : QString();
    }
    QString unusable() const { return payload(Kind::unusableName); }

    // The case's name as written in code ("damaged"), for tools and logs.
    static const char *name(Kind kind);
    const char *name() const { return name(m_kind); }

    // The user-facing message in the interface language.
    QString message() const;

    bool operator==(const InstallError &) const = default;

private:
    InstallError(Kind kind, QString first, QString second)
        : m_kind(kind), m_first(std::move(first)), m_second(std::move(second)) {}

    QString payload(Kind kind) const { return m_kind == kind ? m_first : QString(); }

    Kind m_kind;
    QString m_first;
    QString m_second;
};

} // namespace kestu
