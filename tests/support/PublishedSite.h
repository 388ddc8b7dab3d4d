#pragma once

// A publication folder made by the tests: real signed app bundles packed as ZIP
// archives under downloads/, and katalog.json listing them, served from the folder
// as it is at each request (so a test can change or remove files), over HTTPS.

#include "catalog/Catalog.h"
#include "support/TestServer.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

namespace kestu::test {

struct FixtureRelease {
    QString version;
    QString minimumSystem = {};
    QString build = QStringLiteral("1");
    // Signed by another team than the launcher trusts.
    bool otherTeam = false;
    // The executable's content; empty: the bundle's default script.
    QByteArray script = {};
    // Bytes of random data in a resource, for a release of some size.
    qsizetype padding = 0;
    // Further Info.plist keys and files of the bundle (an icon, say).
    QVariantMap info = {};
    QMap<QString, QByteArray> files = {};
};

class PublishedSite {
public:
    PublishedSite();

    QString folder() const { return m_folder.path(); }
    Catalog &catalog() { return m_catalog; }

    // Adds an app with released (signed, notarised) bundles of the given versions.
    // The bundle's executable is a script that stays running until SIGTERM.
    CatalogApp &addApp(const QString &id, const QString &name, const QList<FixtureRelease> &releases);
    // Adds a release to an app already added.
    void addRelease(const QString &id, const FixtureRelease &release);
    // Writes katalog.json from catalog().
    void write();

    QUrl fileAddress() const;
    // Serves the folder under /kestu/ from `server` (not yet started).
    void serveFrom(TestServer &server);
    QUrl address(const TestServer &server) const;
    // The routes, as TestServer::hits() counts them.
    static std::string catalogRoute() { return R"(/kestu/(katalog\.json))"; }
    static std::string downloadsRoute() { return "/kestu/(downloads/.*)"; }

private:
    QTemporaryDir m_folder;
    Catalog m_catalog;
};

// A bundle installed in `folder` as an older copy of a site's app: same identifier,
// the given version, released so that its seal holds; its executable is `script`.
QString installOldCopy(const QString &folder, const QString &name, const QString &bundleID, const QString &version,
                       const QByteArray &script = {});

// Scripts for apps that run: one that quits `delay` seconds after SIGTERM, one that
// ignores SIGTERM. Both otherwise run for a minute at most, and touch
// "$TMPDIR/ready-<pid>" once their signal handling is in place.
QByteArray quitsAfter(double delay);
QByteArray ignoresTerminate();

} // namespace kestu::test
