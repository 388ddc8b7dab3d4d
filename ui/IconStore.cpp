#include "IconStore.h"

#include "platform/FileName.h"
#include "platform/HttpClient.h"
#include "platform/NoFollowFolder.h"
#include "platform/PoolWork.h"
#include "platform/SmallFile.h"
#include "desktop/MainBundle.h"
#include "platform/PropertyList.h"
#include "platform/UrlText.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QStandardPaths>

namespace kestu {

namespace {

const QString defaultBundleID = QStringLiteral("dk.quorelmedia.kestulauncher");

// The image in the bytes; a null image when they hold none.
QImage decode(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes) || image.width() <= 0 || image.height() <= 0)
        return {};
    return image;
}

// The largest picture in an image file (an .icns file holds several sizes).
QImage largestImage(const QString &path)
{
    QImageReader reader(path);
    QImage best;
    const int count = std::max(reader.imageCount(), 1);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull() && image.width() > best.width())
            best = image;
    }
    return best;
}

} // namespace

IconStore::IconStore(QObject *parent) : IconStore(standardFolder(), parent) {}

IconStore::IconStore(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder))
{
    m_decoded.setMaxCost(qsizetype(decodedBytes / 1024));
    m_pool.setMaxThreadCount(4);
}

IconStore::~IconStore()
{
    // Running transfers end within about 0.1 s; the pool waits for them.
    m_cancel->cancel();
    m_pool.waitForDone();
}

QString IconStore::standardFolder()
{
    const QVariant id = MainBundle::info().value(QStringLiteral("CFBundleIdentifier"));
    const QString bundleID = id.typeId() == QMetaType::QString && !id.toString().isEmpty() ? id.toString()
                                                                                           : defaultBundleID;
    QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty())
        caches = QDir::tempPath();
    return caches + u'/' + bundleID + QStringLiteral("/Ikoner");
}

std::optional<QString> IconStore::cacheFile(const QString &id) const
{
    if (!FileName::isUsablePart(id))
        return std::nullopt;
    return FileName::inside(m_folder, id + QStringLiteral(".png"));
}

void IconStore::load(const std::optional<Catalog> &catalog, const QUrl &address,
                     const QMap<QString, InstalledApp> &installed)
{
    if (!catalog)
        return;
    QList<const CatalogApp *> apps;
    if (catalog->vezuzudi)
        apps.append(&*catalog->vezuzudi);
    for (const CatalogApp &app : catalog->apps)
        apps.append(&app);

    for (const CatalogApp *app : apps) {
        const QString &id = app->id;
        bool known;
        {
            QMutexLocker lock(&m_mutex);
            known = m_pictures.contains(id);
        }
        if (!known) {
            // Only where the picture is: reading and decoding wait until a view asks for
            // it, off the main thread. A file that turns out to hold no picture gives way to
            // the installed copy's icon then, or to the placeholder.
            Picture picture;
            if (const auto file = cacheFile(id); file) {
                const QFileInfo info(*file);
                if (info.isFile() && info.size() > 0)
                    picture.file = *file;
            }
            if (const auto copy = installed.constFind(app->bundleID); copy != installed.constEnd())
                picture.bundle = copy->url;
            if (!picture.file.isEmpty() || !picture.bundle.isEmpty())
                setPicture(id, std::move(picture));
        }

        if (m_fromCatalog.contains(id) || !app->icon)
            continue;
        const QUrl reference(*app->icon, QUrl::StrictMode);
        if (!reference.isValid())
            continue;
        const QUrl url = address.resolved(reference);
        const QString scheme = UrlText::writtenScheme(*app->icon).value_or(address.scheme());
        if (!url.isValid() || (scheme != u"https" && scheme != u"file"))
            continue;
        m_fromCatalog.insert(id);
        download(id, url);
    }
}

std::optional<QImage> IconStore::image(const QString &id) const
{
    Picture picture;
    const QString key = id;
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_pictures.constFind(id);
        if (found == m_pictures.constEnd())
            return std::nullopt;
        if (!found->held.isNull())
            return found->held;
        if (const QImage *decoded = m_decoded.object(key))
            return *decoded;
        picture = *found;
    }
    const QImage decoded = decodePicture(picture);
    if (decoded.isNull())
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    // Unless the picture was replaced while this one was read.
    if (const auto now = m_pictures.constFind(id); now != m_pictures.constEnd() && now->version == picture.version)
        m_decoded.insert(key, new QImage(decoded), std::max<qsizetype>(1, decoded.sizeInBytes() / 1024));
    return decoded;
}

QImage IconStore::decodePicture(const Picture &picture)
{
    if (!picture.file.isEmpty()) {
        const QImage image = largestImage(picture.file);
        if (!image.isNull())
            return image;
    }
    return picture.bundle.isEmpty() ? QImage() : bundleIcon(picture.bundle);
}

QUrl IconStore::source(const QString &id) const
{
    int version;
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_pictures.constFind(id);
        if (found == m_pictures.constEnd())
            return {};
        version = found->version;
    }
    return QUrl(QStringLiteral("image://%1/%2?%3")
                    .arg(providerName, QString::fromLatin1(id.toUtf8().toHex()))
                    .arg(version));
}

void IconStore::setPicture(const QString &id, Picture picture, const QImage &decoded)
{
    {
        QMutexLocker lock(&m_mutex);
        picture.version = m_pictures.value(id).version + 1;
        m_pictures.insert(id, picture);
        m_decoded.remove(id);
        if (!decoded.isNull() && picture.held.isNull())
            m_decoded.insert(id, new QImage(decoded), std::max<qsizetype>(1, decoded.sizeInBytes() / 1024));
    }
    ++m_generation;
    emit imagesChanged();
}

void IconStore::download(const QString &id, const QUrl &url)
{
    ++m_pending;
    const std::shared_ptr<CancelToken> cancel = m_cancel;
    const std::optional<QString> file = cacheFile(id);
    // The result comes back through a list the store empties on its own thread, told
    // by a queued call, rather than through QFuture::then: Qt 6.4 can run a
    // continuation twice when the job ends while it is being attached, and the second
    // run crashes. The store outlives its jobs (its destructor waits for the pool); a
    // result still waiting when it goes goes with it.
    runInPool(m_pool, [this, id, url, cancel, file] {
        Download done{id, file, std::nullopt};
        if (const std::optional<Fetched> fetched = fetch(url, *cancel)) {
            bool cached = false;
            if (file) {
                // A failure here only means the next run downloads again. A link in the
                // icon's place, or a linked cache folder, is not ours: never written through.
                cached = NoFollowFolder::replaceAt(*file, fetched->bytes, 0600, true);
            }
            done.fetched = std::pair{fetched->image, cached};
        }
        {
            const std::lock_guard lock(m_doneLock);
            m_done.push_back(std::move(done));
        }
        // By name, so that nothing of the call's own crosses threads.
        QMetaObject::invokeMethod(this, "takeDownloads", Qt::QueuedConnection);
    });
}

void IconStore::takeDownloads()
{
    std::vector<Download> done;
    {
        const std::lock_guard lock(m_doneLock);
        done.swap(m_done);
    }
    for (const Download &download : done)
        downloaded(download);
}

void IconStore::downloaded(const Download &done)
{
    --m_pending;
    if (done.fetched) {
        // Read again from the cache file once the decoded picture has gone; held only
        // when there is no such file.
        Picture picture;
        {
            QMutexLocker lock(&m_mutex);
            picture.bundle = m_pictures.value(done.id).bundle;
        }
        if (done.fetched->second)
            picture.file = *done.file;
        else
            picture.held = done.fetched->first;
        setPicture(done.id, std::move(picture), done.fetched->first);
    }
    emit downloadFinished(done.id);
}

std::optional<IconStore::Fetched> IconStore::fetch(const QUrl &url, const CancelToken &cancel)
{
    std::optional<QByteArray> bytes;
    if (url.isLocalFile()) {
        bytes = readLocal(url.toLocalFile());
    } else {
        HttpRequest request;
        request.url = url;
        request.totalTimeout = std::chrono::seconds(fetchSeconds);
        request.maxBodySize = maxIconBytes;
        // Whatever the status: a picture is a picture, and an error page decodes to none.
        auto response = HttpClient::get(request, &cancel);
        if (response)
            bytes = std::move(response->body);
    }
    if (!bytes)
        return std::nullopt;
    QImage image = decode(*bytes);
    if (image.isNull())
        return std::nullopt;
    return Fetched{std::move(*bytes), std::move(image)};
}

std::optional<QByteArray> IconStore::readLocal(const QString &path)
{
    // A catalog may name a FIFO or a device.
    return SmallFile::read(path, maxIconBytes);
}

QImage IconStore::bundleIcon(const QString &bundle)
{
    static const QImage generic(QStringLiteral(":/kestu/icons/application-x-executable.png"));
    const auto info = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    const QVariant named = info ? info->value(QStringLiteral("CFBundleIconFile")) : QVariant();
    QString name = named.typeId() == QMetaType::QString ? named.toString() : QString();
    if (name.isEmpty() || name.contains(u'/') || name == u"..")
        return generic;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".icns");
    const QImage icon = largestImage(bundle + QStringLiteral("/Contents/Resources/") + name);
    return icon.isNull() ? generic : icon;
}

} // namespace kestu
