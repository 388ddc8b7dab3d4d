#include "Symbols.h"

#include <QCache>
#include <QHash>
#include <QMutex>
#include <QImageReader>
#include <QPainter>

namespace kestu::Symbols {

namespace {

// Symbol name → Adwaita icon (scalable, "-symbolic").
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-grid")},
        {QStringLiteral("list.bullet"), QStringLiteral("view-list-bullet")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("gearshape"), QStringLiteral("emblem-system")},
        {QStringLiteral("arrow.down.circle.fill"), QStringLiteral("software-update-available")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("folder-download")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("mail-send-receive")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("system-search")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("edit-clear")},
        {QStringLiteral("wifi.exclamationmark"), QStringLiteral("network-wireless-no-route")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("emblem-default")},
        {QStringLiteral("ellipsis"), QStringLiteral("view-more-horizontal")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("xmark"), QStringLiteral("window-close")},
        {QStringLiteral("chevron.up"), QStringLiteral("go-up")},
        {QStringLiteral("chevron.down"), QStringLiteral("go-down")},
        {QStringLiteral("arrow.down.app"), QStringLiteral("system-software-install")},
        {QStringLiteral("arrow.down.app.fill"), QStringLiteral("software-update-urgent")},
        // The mark of the chosen item in the window's own menus.
        {QStringLiteral("checkmark"), QStringLiteral("object-select")},
    };
    return icons;
}

} // namespace

QString file(const QString &name)
{
    const auto icon = table().constFind(name);
    if (icon == table().constEnd())
        return {};
    return QStringLiteral(":/kestu/icons/") + *icon + QStringLiteral("-symbolic.svg");
}

QStringList names()
{
    QStringList all = table().keys();
    all.sort();
    return all;
}

QImage image(const QString &name, int pixels, const QColor &color)
{
    const QString path = file(name);
    if (path.isEmpty() || pixels <= 0)
        return {};
    // Every card draws the same few symbols: each is read from its drawing once. Painted
    // items may paint on the render thread, hence the lock.
    static QMutex lock;
    static QCache<QString, QImage> drawn(256);
    const QString key = name + u'/' + QString::number(pixels) + u'/' + QString::number(color.rgba(), 16);
    {
        const QMutexLocker locked(&lock);
        if (const QImage *known = drawn.object(key))
            return *known;
    }
    QImageReader reader(path);
    reader.setScaledSize(QSize(pixels, pixels));
    QImage shape = reader.read();
    if (shape.isNull())
        return {};
    shape = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&shape);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), color);
    painter.end();
    const QMutexLocker locked(&lock);
    drawn.insert(key, new QImage(shape));
    return shape;
}

} // namespace kestu::Symbols
