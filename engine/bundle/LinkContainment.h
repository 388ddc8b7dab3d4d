#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace kestu::LinkContainment {

// The target of the link `name` in the folder `dirFd`; nothing when it is no link or
// its target is longer than a path can be.
std::optional<QString> readLinkAt(int dirFd, const QByteArray &name);

struct Inside {};
// A link whose target resolves outside the tree, by its place relative to the root.
struct Escaping {
    QString link;
};
// The tree could not be walked (a folder that cannot be read): nothing is known.
struct Unreadable {
    QString path;
};
using Outcome = std::variant<Inside, Escaping, Unreadable>;

// Which links of the tree are checked: all, or all but those at the root's own level.
enum class TopLevel { checked, skipped };

// Checks every symbolic link below `root`. A link's target is resolved as the system
// would, following the other links of the tree, with `root` as the top: an absolute
// target, a ".." above the root, or a chain of more than 40 links is escaping. Names
// are taken as the bytes they are, whatever their encoding. Links at the top level may
// be left out where they are never followed (a disk image's customary "Applications"
// shortcut beside the app is one); inside a bundle every level counts.
Outcome check(const QString &root, TopLevel top = TopLevel::skipped);

// Whether the link at `linkPath` (relative to the folder open as `rootFd`, "/"-separated
// bytes) with `target` resolves inside that folder, links met on the way followed as
// the system would follow them. Absolute targets never do.
bool staysInside(int rootFd, const QByteArray &linkPath, const QByteArray &target);
// The same for names that are text (encoded as file names are).
bool staysInside(int rootFd, const QString &linkPath, const QString &target);

} // namespace kestu::LinkContainment
