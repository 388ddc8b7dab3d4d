// kestu-demo-app: the program inside the demo's app bundles. Started from a bundle, it
// shows a small window with the app's name, version and icon from the bundle's own
// Info.plist, so that an installed demo app visibly opens. With --draw-icon it draws
// the artwork of a demo app's icon into a PNG file instead.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

// The text values of the top-level dictionary of an XML property list.
QMap<QString, QString> readInfo(const QString &path)
{
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QXmlStreamReader xml(&file);
    QString key;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && (xml.name() == u"dict" || xml.name() == u"array"))
            --depth;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"dict" || xml.name() == u"array") {
            ++depth;
            key.clear();
        } else if (depth == 1 && xml.name() == u"key") {
            key = xml.readElementText();
        } else if (depth == 1 && xml.name() == u"string" && !key.isEmpty()) {
            values.insert(key, xml.readElementText());
            key.clear();
        }
    }
    return values;
}

// Square artwork, full bleed (the publisher fits it to the icon grid), or with its
// own round shape on a transparent ground when `shaped`.
int drawIcon(const QString &out, const QColor &colour, const QString &letter, bool shaped)
{
    constexpr int side = 512;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, side);
    ground.setColorAt(0, colour.lighter(135));
    ground.setColorAt(1, colour.darker(125));
    QPainterPath shape;
    if (shaped)
        shape.addEllipse(QRectF(16, 16, side - 32, side - 32));
    else
        shape.addRect(QRectF(0, 0, side, side));
    painter.fillPath(shape, ground);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawEllipse(QRectF(side * 0.18, side * 0.18, side * 0.64, side * 0.64));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(side / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, letter);
    painter.end();
    if (!image.save(out, "PNG")) {
        std::fprintf(stderr, "kestu-demo-app: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && qstrcmp(argv[1], "--draw-icon") == 0) {
        if (argc < 5) {
            std::fprintf(stderr, "usage: kestu-demo-app --draw-icon OUT.png #RRGGBB LETTER [--shaped]\n");
            return 2;
        }
        // Drawing needs fonts, not a screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        const QStringList arguments = app.arguments();
        return drawIcon(arguments.at(2), QColor(arguments.at(3)), arguments.at(4),
                        arguments.size() > 5 && arguments.at(5) == u"--shaped");
    }

    QApplication app(argc, argv);
    // The executable lives in <bundle>/Contents/MacOS.
    const QDir contents(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    const QMap<QString, QString> info = readInfo(contents.filePath(QStringLiteral("Info.plist")));
    const QString name = info.value(QStringLiteral("CFBundleDisplayName"),
                                    info.value(QStringLiteral("CFBundleName"), QStringLiteral("Kestu demo-app")));
    const QString version = info.value(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("?"));
    const QString build = info.value(QStringLiteral("CFBundleVersion"));
    const QPixmap icon(contents.filePath(QStringLiteral("Resources/") + info.value(QStringLiteral("CFBundleIconFile"))));

    QWidget window;
    window.setWindowTitle(name);
    if (!icon.isNull())
        window.setWindowIcon(icon);
    auto *row = new QHBoxLayout(&window);
    auto *picture = new QLabel;
    if (!icon.isNull())
        picture->setPixmap(icon.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    row->addWidget(picture);
    auto *column = new QVBoxLayout;
    auto *title = new QLabel(name);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    title->setFont(big);
    column->addWidget(title);
    column->addWidget(new QLabel(build.isEmpty() ? QStringLiteral("Version %1").arg(version)
                                                 : QStringLiteral("Version %1 (%2)").arg(version, build)));
    column->addWidget(new QLabel(QStringLiteral("Et lille demoprogram, installeret med Kestu Vezuzudi.")));
    auto *close = new QPushButton(QStringLiteral("Luk"));
    QObject::connect(close, &QPushButton::clicked, &app, &QApplication::quit);
    column->addWidget(close, 0, Qt::AlignRight);
    row->addLayout(column);
    window.show();
    return app.exec();
}
