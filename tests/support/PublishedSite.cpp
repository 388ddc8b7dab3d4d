/*
 * Builds a publisher's site in a folder. Each release becomes a signed test bundle, zipped under
 * downloads, and its size and SHA-256 go into the catalog entry. write() encodes the catalog into
 * katalog.json, and serveFrom answers requests for the catalog and downloads from that folder.
 * Free helpers install an older copy of an app and make test programs that react to TERM in set
 * ways.
 */
#include "PublishedSite.h"

#include "bundle/Checksum.h"
#include "support/TestArchives.h"
#include "support/TestBundle.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace kestu::test {

namespace {

// LSMinimumSystemVersion goes into the bundle's info only when a minimum is given.
BundleShape specFor(const QString &name, const QString &bundleID, const QString &version, const QString &build,
                   const QString &minimumSystem)
{
    BundleShape shape;
    shape.name = name;
    shape.identifier = bundleID;
    shape.version = version;
    shape.build = build;
    if (!minimumSystem.isEmpty())
        shape.info.insert("LSMinimumSystemVersion", minimumSystem);
    return shape;
}

} // namespace

PublishedSite::PublishedSite()
{
    // The downloads folder must exist before addRelease zips into it.
    QDir().mkpath(folder() + "/downloads");
    m_catalog.publisher.name = "Quorel Media";
    m_catalog.publisher.website = "https://quorel.example/";
}

CatalogApp &PublishedSite::addApp(const QString &id, const QString &name, const QList<FixtureRelease> &releases)
{
    CatalogApp app;
    app.id = id;
    app.name = name;
    app.bundleID = "dk.quorelmedia." + id;
    app.tagline = LocalizedText({{"da", "Om " + name}});
    m_catalog.apps.append(app);
    for (const FixtureRelease &release : releases)
        addRelease(id, release);
    return m_catalog.apps.last();
}

// If several apps share the id, the loop keeps the last; without one, the ASSERT fails the test
// and returns.
void PublishedSite::addRelease(const QString &id, const FixtureRelease &release)
{
    CatalogApp *app = nullptr;
    for (CatalogApp &candidate : m_catalog.apps) {
        if (candidate.id == id)
            app = &candidate;
    }
    ASSERT_NE(app, nullptr);
    QTemporaryDir content;
    BundleShape shape = specFor(app->name, app->bundleID, release.version, release.build, release.minimumSystem);
    shape.info.insert(release.info);
    shape.files = release.files;
    TestBundle bundle(content.path(), shape);
    // Random noise makes the bundle, and so the download, bigger by about padding bytes, which
    // compression cannot undo.
    if (release.padding > 0) {
        QByteArray noise(release.padding, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        bundle.write("Contents/Resources/noise.bin", noise);
    }
    // A given script replaces the bundle's executable.
    if (!release.script.isEmpty())
        bundle.write(bundle.executable(), release.script);
    // otherTeam signs with another team's identity and then notarizes; every other release goes
    // through bundle.release().
    if (release.otherTeam) {
        bundle.sign(TestPki::shared().otherTeam());
        bundle.notarize(TestPki::shared().notary());
    } else {
        bundle.release();
    }
    // For example, "downloads/noter-2.0.zip" for id noter and version 2.0; the catalog stores this
    // path relative to the site.
    const QString file = "downloads/" + id + "-" + release.version + ".zip";
    makeZip(content.path(), folder() + "/" + file);
    Release entry;
    entry.version = release.version;
    entry.build = release.build;
    if (!release.minimumSystem.isEmpty())
        entry.minimumSystem = release.minimumSystem;
    entry.file = file;
    entry.size = QFileInfo(folder() + "/" + file).size();
    // Size and checksum are taken from the zip as written, so they match what serveFrom sends.
    entry.sha256 = Checksum::sha256(folder() + "/" + file).value();
    // Every fixture release carries the same date.
    entry.date = "2025-03-01";
    app->releases.append(entry);
}

void PublishedSite::write()
{
    QFile file(folder() + "/katalog.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(m_catalog.encoded());
}

QUrl PublishedSite::fileAddress() const
{
    return QUrl::fromLocalFile(folder() + "/katalog.json");
}

void PublishedSite::serveFrom(TestServer &server)
{
    const QString root = folder();
    // root is captured by value. matches[1] is the route's first capture, the path under the site
    // folder.
    auto handler = [root](const httplib::Request &request, httplib::Response &response) {
        const QString relative = QString::fromStdString(request.matches[1].str());
        QFile file(root + "/" + relative);
        // Any path containing "..", or one that cannot be opened, gets 404 and no body.
        if (relative.contains("..") || !file.open(QIODevice::ReadOnly)) {
            response.status = 404;
            return;
        }
        const QByteArray bytes = file.readAll();
        response.status = 200;
        response.set_content(bytes.constData(), size_t(bytes.size()), "application/octet-stream");
    };
    server.on(catalogRoute(), handler);
    server.on(downloadsRoute(), handler);
}

QUrl PublishedSite::address(const TestServer &server) const
{
    return server.url("/kestu/katalog.json");
}

// An older installed copy with build "1", optionally with its own script, released the same way as
// the published bundles; returns the bundle's path.
QString installOldCopy(const QString &folder, const QString &name, const QString &bundleID, const QString &version,
                       const QByteArray &script)
{
    TestBundle bundle(folder, specFor(name, bundleID, version, "1", {}));
    if (!script.isEmpty())
        bundle.write(bundle.executable(), script);
    bundle.release();
    return bundle.path();
}

namespace {
// Written once the script's signal handling is in place.
const QByteArray readyLine = "touch \"${TMPDIR:-/tmp}/ready-$$\"\n";
} // namespace

// On TERM, the program sleeps for the delay and then exits 0. Its ready file appears only once the
// trap is set. Left alone, it loops 600 times at 0.1 s, about a minute, and then ends.
QByteArray quitsAfter(double delay)
{
    return "#!/bin/sh\ntrap 'sleep " + QByteArray::number(delay) + "; exit 0' TERM\n" + readyLine +
           "i=0; while [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n";
}

// TERM is ignored once the trap is set. The ready file then appears, and the program ends only
// after its minute-long loop or when it is killed.
QByteArray ignoresTerminate()
{
    return "#!/bin/sh\ntrap '' TERM\n" + readyLine + "i=0; while [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n";
}

} // namespace kestu::test
