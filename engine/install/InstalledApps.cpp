/*
 * Finds the app bundles directly inside a list of folders and chooses where new apps go. scan
 * orders each folder's entries by the code points of their NFC-normalised paths, reads every entry
 * with the suffix "app" that is not a link, and keeps the first copy seen of each bundle
 * identifier. installDirectory picks the system folder when this process may write there.
 */
#include "InstalledApps.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>

namespace kestu::InstalledApps {

QStringList standardDirectories()
{
    return {QStringLiteral("/Applications"), QDir::homePath() + QStringLiteral("/Applications")};
}

QMap<QString, InstalledApp> scan(const QStringList &folders)
{
    QMap<QString, InstalledApp> apps;
    for (const QString &folder : folders) {
        QDir dir(folder);
        // Hidden entries are left out; QDir lists nothing for a folder it cannot read.
        const QStringList names =
            dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        struct Entry {
            QString path;
            QList<uint> key;
        };
        QList<Entry> entries;
        entries.reserve(names.size());
        for (const QString &name : names) {
            const QString path = dir.filePath(name);
            // NFC makes composed and decomposed spellings of one name sort alike, and UCS-4
            // compares whole code points rather than UTF-16 units.
            entries.append({path, path.normalized(QString::NormalizationForm_C).toUcs4()});
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry &a, const Entry &b) { return a.key < b.key; });
        for (const Entry &entry : entries) {
            // A link under an app's name leads to a copy that is not installed here.
            const QFileInfo info(entry.path);
            if (info.suffix() != u"app" || info.isSymLink())
                continue;
            auto app = InstalledApp::read(entry.path);
            // A later duplicate is dropped, so earlier folders in the list win, then entries that
            // sort earlier.
            if (app && !apps.contains(app->bundleID))
                apps.insert(app->bundleID, *app);
        }
    }
    return apps;
}

QString installDirectory()
{
    return installDirectory(QStringLiteral("/Applications"), standardDirectories().at(1));
}

QString installDirectory(const QString &systemFolder, const QString &userFolder)
{
    // Any failure of access, a missing system folder included, picks the user folder.
    return ::access(QFile::encodeName(systemFolder).constData(), W_OK) == 0 ? systemFolder : userFolder;
}

} // namespace kestu::InstalledApps
