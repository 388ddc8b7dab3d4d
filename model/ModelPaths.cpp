#include "ModelPaths.h"

#include "SerialRecord.h"

#include "catalog/CatalogStore.h"
#include "install/InstalledApps.h"
#include "desktop/Defaults.h"
#include "desktop/MainBundle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace kestu {

namespace {

QString expandTilde(const QString &path)
{
    if (path == u"~")
        return QDir::homePath();
    if (path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

QString ModelPaths::cacheNameFor(const QUrl &address)
{
    const QByteArray digest = QCryptographicHash::hash(address.toEncoded(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("katalog-%1.json").arg(QString::fromLatin1(digest.first(16)));
}

ModelPaths ModelPaths::resolve(const Defaults &defaults, const QString &bundleID, std::optional<QUrl> address,
                               std::optional<QStringList> directories)
{
    QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty())
        caches = QDir::tempPath();
    // The user may have put the cache folder elsewhere with a link: resolved once. The
    // launcher's own folder in it is never followed (see AppModel).
    if (const QString resolved = QFileInfo(caches).canonicalFilePath(); !resolved.isEmpty())
        caches = resolved;
    const QString cacheFolder = caches + u'/' + bundleID;

    ModelPaths paths;
    std::optional<QUrl> url = std::move(address);
    if (!url) {
        if (const auto configured = defaults.string(catalogKey)) {
            url = CatalogStore::address(*configured);
            // Said so, never quietly replaced by the standard address: the user asked
            // for another catalog, and would be shown this one's apps as if from it.
            if (!url)
                paths.unusableAddress = *configured;
        }
    }
    if (!url && !paths.unusableAddress)
        url = CatalogStore::address(standardAddress());
    if (!paths.unusableAddress) {
        const QUrl standard = CatalogStore::address(standardAddress()).value_or(QUrl(QString::fromLatin1(builtInAddress)));
        paths.address = url.value_or(standard);
        // The last good copy belongs to the address it came from: another address
        // never starts with this one's list.
        paths.catalogCache = cacheFolder + u'/'
            + (paths.address == standard ? QStringLiteral("katalog.json") : cacheNameFor(paths.address));
    }
    paths.downloads = cacheFolder + QStringLiteral("/Hentet");
    paths.serialRecord = SerialRecord::path(bundleID);
    paths.formerSerialRecord = SerialRecord::formerPath(cacheFolder);

    const auto stored = defaults.storedString(programsKey);
    const QStringList own = stored ? QStringList{expandTilde(*stored)} : InstalledApps::standardDirectories();
    if (directories)
        paths.directories = *directories;
    else if (const auto programs = defaults.string(programsKey))
        paths.directories = {expandTilde(*programs)};
    else
        paths.directories = own;
    const auto cleaned = [](QStringList folders) {
        for (QString &folder : folders)
            folder = QDir::cleanPath(folder);
        return folders;
    };
    paths.usersOwnFolders = !directories && cleaned(paths.directories) == cleaned(own);
    return paths;
}

QString ModelPaths::standardAddress()
{
    static const QString address = [] {
        const QVariant configured = MainBundle::info().value(QStringLiteral("KestuCatalogURL"));
        if (configured.typeId() == QMetaType::QString)
            return configured.toString();
        return QString::fromLatin1(builtInAddress);
    }();
    return address;
}

QString ModelPaths::installDirectory(const QStringList &directories)
{
    for (const QString &folder : directories) {
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
            return folder;
    }
    if (!directories.isEmpty())
        return directories.last();
    return InstalledApps::installDirectory();
}

} // namespace kestu
