#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace kestu::BundleTree {

// One entry of a bundle as a patch sees it.
struct Entry {
    enum class Type { folder, file, link };
    QByteArray path; // inside the bundle, "/"-separated
    Type type = Type::file;
    bool executable = false;
    qint64 size = 0;
    QByteArray target; // links only
};

// Every entry below `root`, folders before what they hold, names in byte order. Links
// are never followed. Nothing when the tree cannot be read or holds anything but
// folders, files and links.
std::optional<std::vector<Entry>> list(const QString &root);

// The first difference between the trees at `a` and `b` (an entry only on one side, of
// another type, another executable bit, link target or other bytes), by its path;
// nothing when they are equal entry for entry and byte for byte.
std::optional<QString> firstDifference(const QString &a, const QString &b);

} // namespace kestu::BundleTree
