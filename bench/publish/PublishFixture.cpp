// The source folder of a publisher with many apps, for bench/compare's publisher rows.
//
//   publish_fixture FOLDER APPS
//     writes FOLDER/kilde: for each app two sealed ZIP releases of about 1.5 MB
//     (1.0, and 1.1 with one of its three files changed), "kilde.json" naming them and
//     "kilde-ny.json" naming one more release (1.2) of the first app; and
//     FOLDER/anchors.pem, the anchors they are sealed for.
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace kestu::test;

namespace {

constexpr qsizetype pieceSize = 500 * 1000; // three of them: about 1.5 MB a release

QString idOf(int i) { return QStringLiteral("app%1").arg(i, 4, 10, QLatin1Char('0')); }

QByteArray randomBytes(quint32 seed)
{
    QByteArray data(pieceSize, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    return data;
}

// Random, so that nothing packs smaller; a later version changes one piece.
bool writeRelease(const QString &kilde, int i, const QString &version, int changed)
{
    BundleShape shape;
    shape.name = QStringLiteral("Kestu App %1").arg(i);
    shape.identifier = QStringLiteral("dk.quorelmedia.") + idOf(i);
    shape.version = version;
    for (int piece = 0; piece < 3; ++piece) {
        const quint32 seed = quint32(i * 16 + piece + (piece < changed ? 100000 * changed : 0));
        shape.files.insert(QStringLiteral("Contents/Resources/data-%1.bin").arg(piece), randomBytes(seed));
    }
    QTemporaryDir content;
    if (!content.isValid())
        return false;
    TestBundle(content.path(), shape).release();
    makeZip(content.path(), kilde + u'/' + idOf(i) + u'-' + version + QStringLiteral(".zip"));
    return true;
}

QByteArray source(int apps, bool withNewRelease)
{
    QByteArray json = R"({"publisher":{"name":"Quorel Media"},"apps":[)";
    for (int i = 0; i < apps; ++i) {
        const QByteArray id = idOf(i).toUtf8();
        json += (i ? "," : "") + QByteArray(R"({"id":")") + id + R"(","name":"Kestu App )" + QByteArray::number(i)
                + R"(","bundleID":"dk.quorelmedia.)" + id + R"(","tagline":"x","releases":[)" + R"({"file":")" + id
                + R"(-1.0.zip","date":"2026-12-01"},{"file":")" + id + R"(-1.1.zip","date":"2026-12-01"})";
        if (withNewRelease && i == 0)
            json += R"(,{"file":")" + id + R"(-1.2.zip","date":"2026-12-02"})";
        json += "]}";
    }
    return json + "]}";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool ok = false;
    const int apps = arguments.value(2).toInt(&ok);
    if (arguments.size() != 3 || !ok || apps < 1) {
        std::fprintf(stderr, "usage: publish_fixture FOLDER APPS\n");
        return 2;
    }
    const QString kilde = arguments.at(1) + QStringLiteral("/kilde");
    QDir().mkpath(kilde);
    for (int i = 0; i < apps; ++i) {
        if (!writeRelease(kilde, i, QStringLiteral("1.0"), 0) || !writeRelease(kilde, i, QStringLiteral("1.1"), 1))
            return 1;
    }
    if (!writeRelease(kilde, 0, QStringLiteral("1.2"), 2))
        return 1;
    if (!writeFile(kilde + QStringLiteral("/kilde.json"), source(apps, false))
        || !writeFile(kilde + QStringLiteral("/kilde-ny.json"), source(apps, true)))
        return 1;
    QFile::remove(arguments.at(1) + QStringLiteral("/anchors.pem"));
    return QFile::copy(TestPki::shared().anchors(), arguments.at(1) + QStringLiteral("/anchors.pem")) ? 0 : 1;
}
