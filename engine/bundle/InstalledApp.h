#pragma once

#include "catalog/Release.h"

#include <QString>

#include <optional>

namespace kestu {

// An app bundle found on disk, with the few facts of its Contents/Info.plist that
// the launcher needs.
struct InstalledApp {
    QString url; // the bundle folder's path as it was given, not resolved
    QString bundleID;
    QString name;
    QString version;
    std::optional<QString> build;
    std::optional<QString> minimumSystem;

    // Reads a bundle; nothing when it has no readable Info.plist with a text
    // "CFBundleIdentifier". Never reports why.
    static std::optional<InstalledApp> read(const QString &bundle);

    // Whether this copy is older than the release: by version, and for the same
    // version by plain numeric build numbers when both have one.
    bool isOlder(const Release &release) const;

    bool operator==(const InstalledApp &) const = default;
};

size_t qHash(const InstalledApp &app, size_t seed = 0);

} // namespace kestu
