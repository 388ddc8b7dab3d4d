#include "IconImageProvider.h"

#include "IconStore.h"

namespace kestu {

IconImageProvider::IconImageProvider(const IconStore &store)
    // Off the main thread: a file is read and decoded only when a view first shows it.
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading),
      m_store(store)
{
}

QImage IconImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QString appID = QString::fromUtf8(QByteArray::fromHex(id.section(u'?', 0, 0).toLatin1()));
    QImage image = m_store.image(appID).value_or(QImage());
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.width() > 0 && requestedSize.height() > 0)
        image = image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace kestu
