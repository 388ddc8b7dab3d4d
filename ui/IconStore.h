#pragma once

#include "catalog/Catalog.h"
#include "bundle/InstalledApp.h"
#include "platform/Cancellation.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestu {

// The pictures of the catalog's apps: from the cache folder, from the installed copy,
// and once per run from the catalog's icon address (downloaded on worker threads, then
// cached). Lives on the main thread; image() may be read from any thread. A picture is
// known by where it is read from and decoded when first asked for (by the image
// provider, off the main thread); the decoded ones are kept up to a bound.
class IconStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the one icon store.")
    // Grows whenever a picture is added or replaced, so that bindings on source() renew.
    Q_PROPERTY(int generation READ generation NOTIFY imagesChanged)

public:
    // The name under which IconImageProvider serves the pictures ("image://appicon/<id>").
    static inline const QString providerName = QStringLiteral("appicon");
    // Larger icon files are not read; the catalog is outside input.
    static constexpr qint64 maxIconBytes = 8 * 1024 * 1024;
    static constexpr int fetchSeconds = 30;
    // What the decoded pictures may take together before the least recent go.
    static constexpr qint64 decodedBytes = 32 * 1024 * 1024;

    // The cache folder: the user's caches folder, the program's bundle identifier (or
    // "dk.quorelmedia.kestulauncher"), "Ikoner". Nothing is made on disk here.
    explicit IconStore(QObject *parent = nullptr);
    explicit IconStore(QString folder, QObject *parent = nullptr);
    ~IconStore() override;

    static QString standardFolder();
    const QString &folder() const { return m_folder; }
    // The cache file of an app: "<id>.png" in the folder; nothing for an id that cannot
    // be a file name there (empty, or holding "/" or NUL).
    std::optional<QString> cacheFile(const QString &id) const;

    // Takes the pictures known without the network at once and starts one download per
    // app whose catalog icon was not yet asked for in this run. `address` is the
    // catalog's own, against which icon addresses are resolved; `installed` is keyed by
    // bundle identifier. Returns at once.
    void load(const std::optional<Catalog> &catalog, const QUrl &address,
              const QMap<QString, InstalledApp> &installed);

    // The picture of an app, decoded now unless kept; none when none is known or its
    // file no longer decodes.
    std::optional<QImage> image(const QString &id) const;
    const QSet<QString> &fromCatalog() const { return m_fromCatalog; }
    int generation() const { return m_generation; }
    // Downloads started and not yet finished.
    int pending() const { return m_pending; }

    // The image URL of an app's picture, empty while there is none; it changes only when
    // that app's picture is replaced.
    Q_INVOKABLE QUrl source(const QString &id) const;

    // The icon of an installed app bundle: Contents/Resources/<CFBundleIconFile> (".icns"
    // added when it has no extension), else the generic application icon.
    static QImage bundleIcon(const QString &bundle);

signals:
    void imagesChanged();
    // A download ended, with or without a picture.
    void downloadFinished(const QString &id);

private:
    struct Fetched {
        QByteArray bytes;
        QImage image;
    };

    // Where an app's picture comes from: the cache file, else the installed bundle's
    // icon; or a downloaded picture that could not be cached, held as it is.
    struct Picture {
        QString file;
        QString bundle;
        QImage held;
        int version = 0;
    };

    void setPicture(const QString &id, Picture picture, const QImage &decoded = {});
    static QImage decodePicture(const Picture &picture);
    void download(const QString &id, const QUrl &url);
    // An ended download: the picture and whether it went into its cache file; nothing
    // when it failed.
    struct Download {
        QString id;
        std::optional<QString> file;
        std::optional<std::pair<QImage, bool>> fetched;
    };
    // On the store's thread: the downloads that have ended since the last call.
    Q_INVOKABLE void takeDownloads();
    void downloaded(const Download &done);
    static std::optional<Fetched> fetch(const QUrl &url, const CancelToken &cancel);
    static std::optional<QByteArray> readLocal(const QString &path);

    QString m_folder;
    mutable QMutex m_mutex; // guards m_pictures and m_decoded, read by the image provider's threads
    QHash<QString, Picture> m_pictures;
    mutable QCache<QString, QImage> m_decoded;
    QSet<QString> m_fromCatalog;
    int m_generation = 0;
    int m_pending = 0;
    std::shared_ptr<CancelToken> m_cancel = CancelToken::make();
    // Ended downloads on their way from the pool to the store's thread.
    std::mutex m_doneLock;
    std::vector<Download> m_done;
    QThreadPool m_pool;
};

} // namespace kestu
