#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kestu {

class NoFollowFolder;

// The launcher's keep folder for the copies that updates replaced, so that the user
// can go back: <root>/<bundle id>/<version>/<Name>.app, one earlier version per app.
// A copy goes away by first being renamed to a hidden ".slettes-<uuid>" in the root,
// so that no half-removed copy is ever seen as kept; the sweep finishes such removals.
// Every level from the keep folder down is opened without following links: a link
// there (the keep folder itself included) is never walked through, and nothing is
// removed that does not look like what a keep makes.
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
    // errno value of what failed (EXDEV: another volume; ELOOP: the keep folder or the
    // app's folder in it is a link; nothing is kept then and `copy` is where it was).
    int keep(const QString &copy, const QString &bundleID, const QString &version, const QString &name) const;

    // Removes every kept version of the app; of all apps.
    void remove(const QString &bundleID) const;
    void removeAll() const;
    // Finishes interrupted removals and takes away half-made entries: version folders
    // without their one bundle of that id and version, empty app folders, and all but
    // the newest version of an app. A version folder holding anything but one bundle
    // folder (or nothing) is not the keep folder's and stays.
    void sweep() const;
    // Bytes on the disk that removing what is kept would free: a file that also has a
    // link outside the keep folder (an update by patch shares unchanged files with the
    // installed copy) frees nothing. Walks the tree: not for the main thread.
    qint64 size() const;

private:
    // Renames `name` in `parent` to a hidden removal name in the root, then removes it.
    void removeEntry(const NoFollowFolder &root, const NoFollowFolder &parent, const QByteArray &name) const;
    void removeOthers(const NoFollowFolder &root, const NoFollowFolder &app, const QByteArray &version) const;
    void removeApp(const NoFollowFolder &root, const QByteArray &bundleID) const;
    std::optional<QString> bundleIn(const NoFollowFolder &app, const QByteArray &versionName,
                                    const QString &bundleID) const;

    QString m_root;
};

} // namespace kestu
