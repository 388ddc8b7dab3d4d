#pragma once

// What the user's own launcher keeps in the cache and data folders: a kept earlier
// version of an app, a partial download with its validator, the catalog's cache with its
// validator and the record of serials. A run over other folders must leave all of it as
// it was; `print()` tells whether it did, byte for byte.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

namespace kestu::test {

class UsersOwnData {
public:
    // `cacheHome` and `dataHome` are the run's XDG_CACHE_HOME and XDG_DATA_HOME.
    UsersOwnData(QString cacheHome, QString dataHome) : m_cache(std::move(cacheHome)), m_data(std::move(dataHome))
    {
        const QString cache = m_cache + "/dk.quorelmedia.kestulauncher";
        const QString partial = cache + "/Hentet/.kestulauncher-delvis-" + QString(64, u'a');
        write(partial, QByteArray(4096, 'p'));
        write(partial + ".validator", "\"etag-of-the-partial\"");
        write(cache + "/katalog.json", R"({"format":1,"publisher":{"name":"Quorel"},"apps":[]})");
        write(cache + "/katalog.json.validator", "\"etag-of-the-catalog\"");
        write(cache + "/katalog-serienumre", "https://quorelmedia.dk/kestu/katalog.json 1700000000\n");
        const QString kept = m_data + "/dk.quorelmedia.kestulauncher/Tidligere/dk.quorelmedia.egen/1.0/Egen.app";
        write(kept + "/Contents/Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>dk.quorelmedia.egen</string>
<key>CFBundleName</key><string>Egen</string>
<key>CFBundleShortVersionString</key><string>1.0</string>
<key>CFBundleVersion</key><string>1</string>
</dict></plist>
)");
    }

    // Every file and folder of the launcher's under the two homes, with the digest of each
    // file's bytes. App icons are left out: any run may cache them, for every run.
    QStringList print() const
    {
        QStringList lines;
        for (const QString &home : {m_cache, m_data}) {
            const QString own = home + "/dk.quorelmedia.kestulauncher";
            QDirIterator it(own, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QString line = path.mid(home.size());
                if (line.startsWith("/dk.quorelmedia.kestulauncher/Ikoner"))
                    continue;
                QFile file(path);
                if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
                    line += ' ' + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
                lines.append(line);
            }
        }
        lines.sort();
        return lines;
    }

private:
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    QString m_cache;
    QString m_data;
};

} // namespace kestu::test
