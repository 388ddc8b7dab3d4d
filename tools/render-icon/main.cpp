// Renders an SVG icon to PNG files of given sizes, for the launcher's bundle at build time:
//   kestu-render-icon <svg> <pixels>:<png> [<pixels>:<png> ...]
// Exit status 0 on success, 1 when the SVG cannot be read or a PNG cannot be written,
// 2 for a usage error.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // No display is needed to paint into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    if (arguments.size() < 2) {
        err << "usage: kestu-render-icon <svg> <pixels>:<png> ...\n";
        return 2;
    }
    const QString svg = arguments.first();
    for (const QString &target : arguments.mid(1)) {
        const qsizetype colon = target.indexOf(u':');
        bool numeric = false;
        const int pixels = colon > 0 ? target.left(colon).toInt(&numeric) : 0;
        if (!numeric || pixels <= 0 || pixels > 4096) {
            err << "not <pixels>:<png>: " << target << "\n";
            return 2;
        }
        const QString png = target.mid(colon + 1);
        QImageReader reader(svg, "svg");
        reader.setScaledSize(QSize(pixels, pixels));
        const QImage image = reader.read();
        if (image.isNull()) {
            err << svg << ": " << reader.errorString() << "\n";
            return 1;
        }
        QDir().mkpath(QFileInfo(png).absolutePath());
        if (!image.convertToFormat(QImage::Format_ARGB32).save(png, "PNG")) {
            err << png << ": cannot be written\n";
            return 1;
        }
    }
    return 0;
}
