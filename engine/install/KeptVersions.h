#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kestu {

// The launcher's keep folder for the copies that updates replaced, so that the user
// can go back: <root>/<bundle id>/<version>/<Name>.app, one earlier version per app.
// A copy goes away by first being renamed to a hidden ".slettes-<uuid>" in the root,
// so that no half-removed copy is ever seen as kept; the sweep finishes such removals.
class KeptVersions {
public:
    explicit KeptVersions(QString root) : m_root(std::move(root)) {}

    // "$XDG_DATA_HOME/dk.quorelmedia.kestulauncher/Tidligere", XDG_DATA_HOME being
    // "~/.local/share" when unset.
    static QString standardRoot();
    static constexpr const char *removalPrefix = ".slettes-";

    const QString &root() const { return m_root; }

    struct Kept {
        QString bundleID;
        QString version;
        QString path; // the bundle
        bool operator==(const Kept &) const = default;
    };

    // The folder a version of an app is kept in; nothing when the bundle id or the
    // version cannot be one part of a file name (or would be hidden).
    std::optional<QString> folderOf(const QString &bundleID, const QString &version) const;
    // The kept copy of an app, if one is whole.
    std::optional<Kept> find(const QString &bundleID) const;
    QList<Kept> list() const;

    // Moves `copy` (a bundle on the keep folder's volume) in, as `name`, as the kept version of
    // the app with one rename, then removes the app's other kept versions. 0, or the
    // errno value of what failed (EXDEV: another volume; nothing is kept then and
    // `copy` is where it was).
    int keep(const QString &copy, const QString &bundleID, const QString &version, const QString &name) const;

    // Removes every kept version of the app; of all apps.
    void remove(const QString &bundleID) const;
    void removeAll() const;
    // Finishes interrupted removals and takes away half-made entries: version folders
    // without their one bundle of that id and version, empty app folders, and all but
    // the newest version of an app.
    void sweep() const;
    // Bytes on the disk taken by what is kept. Walks the tree: not for the main thread.
    qint64 size() const;

private:
    // Renames `path` to a hidden removal name in the root, then removes it.
    void removeEntry(const QString &path) const;
    void removeOthers(const QString &bundleID, const QString &version) const;
    std::optional<QString> bundleIn(const QString &versionFolder, const QString &bundleID,
                                    const QString &version) const;

    QString m_root;
};

} // namespace kestu
