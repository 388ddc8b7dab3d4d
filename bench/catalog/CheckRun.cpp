// Catalog checks as the window makes them (the catalog store with a lasting cache and
// the signature beside it), for bench/compare to count what a server sends for them.
// Usage:
//   catalog_check_run publish SITE CATALOG   makes CATALOG the catalog of the
//                                             publication folder SITE, as -publish does
//   catalog_check_run check URL CACHE COUNT [TEMPLATE]
//                                             COUNT checks of URL with the cache file
//                                             CACHE; with TEMPLATE (a cache file with its
//                                             validator), each check starts from a copy of
//                                             it, as COUNT launchers holding that copy would
// Prints "checks=<n> seconds=<s>"; exit status 1 when a check fails.
#include "catalog/CatalogStore.h"
#include "seal/CatalogSignature.h"
#include "seal/TrustPolicy.h"
#include "platform/ErrorMessage.h"
#include "publish/CatalogSwitch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

#include <unistd.h>

using namespace kestu;

namespace {

int publish(const QString &site, const QString &catalog)
{
    QFile file(catalog);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(catalog));
        return 1;
    }
    const auto published = CatalogSwitch::publish(site, file.readAll(), std::nullopt);
    if (!published.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(messageOf(published.error())));
        return 1;
    }
    return 0;
}

// A launcher's cache as the template holds it: the catalog linked (the store replaces
// it by a rename, so the template stays), its validator copied.
bool startFrom(const QString &templateCache, const QString &cache)
{
    const QString validator = CatalogValidator::fileFor(cache);
    QFile::remove(cache);
    QFile::remove(validator);
    return ::link(QFile::encodeName(templateCache).constData(), QFile::encodeName(cache).constData()) == 0
        && QFile::copy(CatalogValidator::fileFor(templateCache), validator);
}

int check(const QUrl &url, const QString &cache, int count, const QString &templateCache)
{
    CatalogStore store(url, cache);
    // The window's requests: the signature beside the catalog, whose absence means unsigned.
    CatalogSignature::guard(store, TrustPolicy::kestu(), {});
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        if (!templateCache.isEmpty() && !startFrom(templateCache, cache)) {
            std::fprintf(stderr, "cannot copy the template cache\n");
            return 1;
        }
        const auto fetched = store.fetch();
        if (!fetched.ok()) {
            std::fprintf(stderr, "check %d failed: %s\n", i, qPrintable(messageOf(fetched.error())));
            return 1;
        }
    }
    std::printf("checks=%d seconds=%.3f\n", count, double(clock.elapsed()) / 1000.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "publish")
        return publish(args[2], args[3]);
    if ((args.size() == 5 || args.size() == 6) && args[1] == "check")
        return check(QUrl(args[2]), args[3], args[4].toInt(), args.value(5));
    std::fprintf(stderr, "usage: catalog_check_run publish SITE CATALOG | check URL CACHE COUNT [TEMPLATE]\n");
    return 2;
}
