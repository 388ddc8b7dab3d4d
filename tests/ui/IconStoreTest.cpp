// The icon store against a real HTTPS server on 127.0.0.1: order of preference, one
// download per app and run, only "https" and "file", error pages ignored, atomic cache.
#include "ui/IconStore.h"
#include "platform/PropertyList.h"
#include "support/Eventually.h"
#include "support/HttpsSuite.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kestu;
using namespace kestu::test;

namespace {

QByteArray png(const QColor &colour, int side = 16)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray blue = png(Qt::blue);
const QByteArray red = png(Qt::red);
const QByteArray green = png(Qt::green, 32);

QRgb colourOf(const std::optional<QImage> &image)
{
    return image ? image->pixel(0, 0) : 0;
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

CatalogApp app(const QString &id, std::optional<QString> icon)
{
    CatalogApp app;
    app.id = id;
    app.name = "Kestu " + id;
    app.bundleID = "dk.quorelmedia." + id;
    app.icon = std::move(icon);
    return app;
}

Catalog catalogOf(QList<CatalogApp> apps, std::optional<CatalogApp> launcher = std::nullopt)
{
    Catalog catalog;
    catalog.publisher.name = "Quorel";
    catalog.apps = std::move(apps);
    catalog.vezuzudi = std::move(launcher);
    return catalog;
}

class IconStoreTest : public HttpsSuite {
protected:
    void SetUp() override
    {
        https.serve("/kestu/icons/vuzo.png", blue, "image/png")
            .serve("/kestu/icons/green.png", green, "image/png")
            .serve("/kestu/missing.png", "<html><body>Ikke fundet</body></html>", "text/html", 404)
            .serve("/kestu/broken.png", "not an image at all", "image/png");
        https.start();
        http.serve("/kestu/icons/vuzo.png", blue, "image/png").start();
    }

    QUrl address() const { return https.url("/kestu/katalog.json"); }
    QString folder() const { return scratch.filePath("cache/Ikoner"); }

    // Loads and waits for the downloads that the load started.
    void loadAndSettle(IconStore &store, const Catalog &catalog, const QMap<QString, InstalledApp> &installed = {})
    {
        store.load(catalog, address(), installed);
        ASSERT_TRUE(eventually([&] { return store.pending() == 0; }));
    }

    QTemporaryDir scratch;
    TestServer https{authority->issueServerIdentity()};
    TestServer http;
};

TEST_F(IconStoreTest, StandardFolderIsIkonerUnderTheUsersCaches)
{
    const QString expected = qEnvironmentVariable("XDG_CACHE_HOME") + "/dk.quorelmedia.kestulauncher/Ikoner";
    EXPECT_EQ(IconStore::standardFolder(), expected);
    IconStore store;
    EXPECT_EQ(store.folder(), expected);
    EXPECT_FALSE(QFileInfo::exists(expected)); // nothing is made on disk up front
}

TEST_F(IconStoreTest, NoCatalogChangesNothing)
{
    IconStore store(folder());
    store.load(std::nullopt, address(), {});
    EXPECT_FALSE(store.image("vuzo"));
    EXPECT_TRUE(store.fromCatalog().isEmpty());
    EXPECT_EQ(store.pending(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(IconStoreTest, DownloadsARelativeAddressAndCachesTheBytesAsServed)
{
    IconStore store(folder());
    loadAndSettle(store, catalogOf({app("vuzo", "icons/vuzo.png")}));
    EXPECT_EQ(https.hits("/kestu/icons/vuzo.png"), 1);
    EXPECT_EQ(colourOf(store.image("vuzo")), QColor(Qt::blue).rgb());
    EXPECT_EQ(read(folder() + "/vuzo.png"), blue);
    // Written in one step: no temporary file is left beside it.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"vuzo.png"});
    EXPECT_FALSE(store.source("vuzo").isEmpty());
}

TEST_F(IconStoreTest, AFreshDownloadReplacesTheCacheFileByRenaming)
{
    write(folder() + "/vuzo.png", red);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(folder() + "/vuzo.png").constData(), &before), 0);

    IconStore store(folder());
    store.load(catalogOf({app("vuzo", "icons/vuzo.png")}), address(), {});
    EXPECT_EQ(colourOf(store.image("vuzo")), QColor(Qt::red).rgb()); // the cached picture at once
    ASSERT_TRUE(eventually([&] { return store.pending() == 0; }));

    EXPECT_EQ(colourOf(store.image("vuzo")), QColor(Qt::blue).rgb());
    EXPECT_EQ(read(folder() + "/vuzo.png"), blue);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(folder() + "/vuzo.png").constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino); // a new file moved into place, not the old one overwritten
}

TEST_F(IconStoreTest, ErrorPagesAndUndecodableBytesLeavePictureAndCacheAlone)
{
    write(folder() + "/vuzo.png", red);
    write(folder() + "/most.png", red);
    IconStore store(folder());
    loadAndSettle(store, catalogOf({app("vuzo", "missing.png"), app("most", "broken.png"), app("tom", "missing.png")}));
    EXPECT_EQ(https.hits("/kestu/missing.png"), 2);
    EXPECT_EQ(https.hits("/kestu/broken.png"), 1);
    EXPECT_EQ(colourOf(store.image("vuzo")), QColor(Qt::red).rgb());
    EXPECT_EQ(colourOf(store.image("most")), QColor(Qt::red).rgb());
    EXPECT_FALSE(store.image("tom")); // the placeholder stays
    EXPECT_EQ(read(folder() + "/vuzo.png"), red);
    EXPECT_EQ(read(folder() + "/most.png"), red);
    EXPECT_FALSE(QFileInfo::exists(folder() + "/tom.png"));
}

TEST_F(IconStoreTest, OnlyHttpsAndFileAddressesAreFetched)
{
    write(folder() + "/cached.png", red);
    QTemporaryDir local;
    write(local.filePath("local.png"), green);

    IconStore store(folder());
    loadAndSettle(store, catalogOf({
                             app("cached", http.url("/kestu/icons/vuzo.png").toString()),
                             app("plain", http.url("/kestu/icons/vuzo.png").toString()),
                             app("shouting", "HTTPS://127.0.0.1:" + QString::number(https.port()) + "/kestu/icons/vuzo.png"),
                             app("ftp", "ftp://127.0.0.1/vuzo.png"),
                             app("data", "data:image/png;base64," + blue.toBase64()),
                             app("spaces", "icons/not a url%%.png"),
                             app("local", QUrl::fromLocalFile(local.filePath("local.png")).toString()),
                         }));
    EXPECT_EQ(http.hits("/kestu/icons/vuzo.png"), 0);
    EXPECT_EQ(https.hits("/kestu/icons/vuzo.png"), 0);
    EXPECT_EQ(store.fromCatalog(), QSet<QString>{"local"});
    EXPECT_EQ(colourOf(store.image("cached")), QColor(Qt::red).rgb()); // keeps its cached picture
    EXPECT_FALSE(store.image("plain"));
    EXPECT_FALSE(store.image("shouting"));
    EXPECT_EQ(colourOf(store.image("local")), QColor(Qt::green).rgb());
    EXPECT_EQ(read(folder() + "/local.png"), green);
}

TEST_F(IconStoreTest, AFileIconThatIsNoRegularFileEndsWithoutAPicture)
{
    QTemporaryDir local;
    const QString fifo = local.filePath("icon.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    IconStore store(folder());
    loadAndSettle(store, catalogOf({app("fifo", QUrl::fromLocalFile(fifo).toString()),
                                    app("folder", QUrl::fromLocalFile(local.path()).toString())}));
    EXPECT_FALSE(store.image("fifo"));
    EXPECT_FALSE(store.image("folder"));
}

// A local icon can be read before the store has finished handing the job out: each
// download, however quickly it ends, must be taken exactly once. Many short runs, since
// that race is in each run's first jobs; it once crashed the window bench, where the
// results came back through QFuture::then.
TEST_F(IconStoreTest, IconsThatEndAtOnceAreEachTakenOnce)
{
    QTemporaryDir local;
    QList<CatalogApp> apps;
    for (int i = 0; i < 4; ++i) {
        const QString file = local.filePath(QStringLiteral("icon%1.png").arg(i));
        write(file, i % 2 ? blue : red);
        apps.append(app(QStringLiteral("app%1").arg(i), QUrl::fromLocalFile(file).toString()));
    }
    const Catalog catalog = catalogOf(apps);
    for (int run = 0; run < 150; ++run) {
        QTemporaryDir cache;
        IconStore store(cache.path());
        QStringList finished;
        QObject::connect(&store, &IconStore::downloadFinished,
                         [&finished](const QString &id) { finished.append(id); });
        loadAndSettle(store, catalog);
        ASSERT_EQ(finished.size(), 4) << "run " << run;
        finished.removeDuplicates();
        ASSERT_EQ(finished.size(), 4) << "run " << run;
        EXPECT_EQ(colourOf(store.image("app1")), QColor(Qt::blue).rgb());
        EXPECT_EQ(colourOf(store.image("app2")), QColor(Qt::red).rgb());
    }
}

TEST_F(IconStoreTest, EachCatalogIconIsRequestedOncePerRun)
{
    IconStore store(folder());
    const Catalog catalog = catalogOf({app("vuzo", "icons/vuzo.png"), app("tom", "missing.png")});
    store.load(catalog, address(), {});
    store.load(catalog, address(), {}); // while the first downloads run
    EXPECT_EQ(store.pending(), 2);
    ASSERT_TRUE(eventually([&] { return store.pending() == 0; }));
    loadAndSettle(store, catalog); // after one succeeded and one failed
    EXPECT_EQ(https.hits("/kestu/icons/vuzo.png"), 1);
    EXPECT_EQ(https.hits("/kestu/missing.png"), 1);

    IconStore nextRun(folder());
    loadAndSettle(nextRun, catalog);
    EXPECT_EQ(https.hits("/kestu/icons/vuzo.png"), 2);
}

TEST_F(IconStoreTest, InstalledIconUntilTheCatalogIconArrivesCacheBeforeInstalled)
{
    QTemporaryDir programs;
    const auto bundle = [&](const QString &name, const QByteArray &icon) {
        const QString path = programs.filePath(name + ".app");
        write(path + "/Contents/Info.plist",
              PropertyList::toXml(QVariantMap{{"CFBundleIdentifier", "dk.quorelmedia." + name.toLower()},
                                              {"CFBundleIconFile", "AppIcon.png"}}));
        write(path + "/Contents/Resources/AppIcon.png", icon);
        return InstalledApp{path, "dk.quorelmedia." + name.toLower(), name, "1.0", std::nullopt, std::nullopt};
    };
    const QMap<QString, InstalledApp> installed{{"dk.quorelmedia.vuzo", bundle("Vuzo", red)},
                                                {"dk.quorelmedia.most", bundle("Most", red)}};
    write(folder() + "/most.png", green);

    IconStore store(folder());
    store.load(catalogOf({app("vuzo", "icons/vuzo.png"), app("most", std::nullopt)}), address(), installed);
    EXPECT_EQ(colourOf(store.image("vuzo")), QColor(Qt::red).rgb()); // the installed copy's icon at once
    EXPECT_EQ(colourOf(store.image("most")), QColor(Qt::green).rgb()); // the cache file wins over it
    ASSERT_TRUE(eventually([&] { return store.pending() == 0; }));
    EXPECT_EQ(colourOf(store.image("vuzo")), QColor(Qt::blue).rgb());
}

TEST_F(IconStoreTest, ABundleWithoutItsOwnIconShowsTheGenericApplicationIcon)
{
    QTemporaryDir programs;
    write(programs.filePath("Bare.app/Contents/Info.plist"),
          PropertyList::toXml(QVariantMap{{"CFBundleIdentifier", "dk.quorelmedia.bare"}}));
    const QImage icon = IconStore::bundleIcon(programs.filePath("Bare.app"));
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QImage(":/kestu/icons/application-x-executable.png").size());
}

TEST_F(IconStoreTest, TheLaunchersOwnIconIsLoadedAndIdsThatAreNoFileNamesAreNotCached)
{
    IconStore store(folder());
    loadAndSettle(store, catalogOf({app("../escape", "icons/vuzo.png")}, app("kestulauncher", "icons/green.png")));
    EXPECT_EQ(colourOf(store.image("kestulauncher")), QColor(Qt::green).rgb());
    EXPECT_EQ(colourOf(store.image("../escape")), QColor(Qt::blue).rgb()); // shown, never written
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"kestulauncher.png"});
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath("cache/escape.png")));
}

// A link planted in the icon cache, at an icon's name or as the cache folder itself:
// the downloaded icon is shown all the same, and nothing the link leads to changes.
TEST_F(IconStoreTest, APlantedLinkInTheCacheIsNeverWrittenThrough)
{
    const QString outside = scratch.filePath("outside");
    write(outside + "/mine.png", red);
    struct Case {
        const char *name;
        QString place;
        QString target;
    };
    for (const Case &c : {Case{"iconToAFile", folder() + "/vuzo.png", outside + "/mine.png"},
                          Case{"folderToAFolder", folder(), outside}}) {
        QDir(folder()).removeRecursively();
        QFile::remove(folder());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.place).path()));
        ASSERT_TRUE(QFile::link(c.target, c.place)) << c.name;
        const QStringList before = treeSnapshot(outside);

        IconStore store(folder());
        loadAndSettle(store, catalogOf({app("vuzo", "icons/vuzo.png")}));
        EXPECT_EQ(colourOf(store.image("vuzo")), QColor(Qt::blue).rgb()) << c.name;
        EXPECT_EQ(treeSnapshot(outside).join('\n').toStdString(), before.join('\n').toStdString()) << c.name;
        if (c.place == folder()) {
            EXPECT_TRUE(QFileInfo(folder()).isSymLink()) << c.name;
        } else {
            EXPECT_FALSE(QFileInfo(c.place).isSymLink()) << c.name;
            EXPECT_EQ(read(c.place), blue) << c.name;
        }
    }
}

} // namespace
