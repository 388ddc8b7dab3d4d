#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kestu {

class Defaults;

// Where the model reads and writes: the catalog address, the cache folder with the
// catalog's cache file and the downloads, the record of serials, and the folders
// scanned for apps. Worked
// out once, from the caller's choice, else the user defaults, else the standard.
struct ModelPaths {
    static constexpr const char *builtInAddress = "https://quorelmedia.dk/kestu/katalog.json";
    // The user-defaults keys of the catalog address and the applications folder.
    static inline const QString catalogKey = QStringLiteral("katalog");
    static inline const QString programsKey = QStringLiteral("programmer");

    QUrl address;
    // The configured address text when it cannot be used; then `address` and
    // `catalogCache` are empty and nothing is fetched.
    std::optional<QString> unusableAddress;
    // "katalog.json" for the standard address, a file named after the address for any
    // other.
    QString catalogCache;
    QString downloads;
    // The record of serials in the state folder, and where earlier versions kept it
    // (see SerialRecord).
    QString serialRecord;
    QString formerSerialRecord;
    QStringList directories;
    // The folders are the user's own: neither the caller's nor a "-programmer" argument
    // naming another folder than the user's setting (or the standard ones). Only a model
    // over the user's own folders may touch what the user's cache and keep folder hold.
    bool usersOwnFolders = false;

    // `bundleID` names the cache and state folders; the caller's address and directories win
    // over "katalog" and "programmer", which win over the standard ones.
    static ModelPaths resolve(const Defaults &defaults, const QString &bundleID, std::optional<QUrl> address,
                              std::optional<QStringList> directories);

    // The cache file's name for an address other than the standard one.
    static QString cacheNameFor(const QUrl &address);

    // The publisher's catalog, unless the bundle's Info.plist names another under
    // "KestuCatalogURL". Worked out once per process.
    static QString standardAddress();

    // The first folder the user may write to, else the last one, else the standard.
    static QString installDirectory(const QStringList &directories);
};

} // namespace kestu
