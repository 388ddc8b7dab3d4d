#include "StatusCommand.h"

#include "entries/AppEntry.h"
#include "catalog/CatalogStore.h"
#include "desktop/TrustAnchors.h"
#include "seal/CatalogSignature.h"
#include "install/InstalledApps.h"
#include "model/ModelPaths.h"
#include "platform/ErrorMessage.h"
#include "platform/PoolWork.h"
#include "platform/SystemVersion.h"
#include "platform/TemporaryItem.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace kestu::StatusCommand {

namespace {

QString statusText(const AppStatus &status)
{
    if (status.kind() == AppStatus::Kind::needsNewerSystem)
        return status.caseName() + QStringLiteral("(\"") + status.minimumSystem() + QStringLiteral("\")");
    return status.caseName();
}

} // namespace

QString fitted(const QString &text, int width)
{
    // Printable ASCII is one character per code unit; anything else is counted by graphemes.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u' ' && c <= u'~'; }))
        return text.size() >= width ? text.left(width) : text + QString(width - text.size(), u' ');
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < width) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++count;
    }
    return text.left(end) + QString(width - count, u' ');
}

int run(const QStringList &arguments, QTextStream &out)
{
    const qsizetype flag = arguments.indexOf(QStringLiteral("-status"));
    // The bundle's Info.plist is read only when no address is given.
    const bool given = flag + 1 < arguments.size() && !arguments[flag + 1].startsWith(u'-');
    const QString addressText = given ? arguments[flag + 1] : ModelPaths::standardAddress();
    const bool includingPrereleases = arguments.contains(QStringLiteral("-beta"));

    const auto address = CatalogStore::address(addressText);
    if (!address) {
        out << QStringLiteral("FEJL: adressen kan ikke bruges: ") + addressText
            << Qt::endl;
        return 2;
    }

    // A cache of its own, so that an earlier download never stands in for the server.
    const TemporaryItem cache(QStringLiteral("kestulauncher-status-"), QStringLiteral(".json"));
    CatalogStore store(*address, cache.path(), CatalogStore::CacheFile::throwAway);
    // A signature is judged as the window judges it, but the window's record of serials
    // is neither read nor written: one run must not change what the next one decides.
    CatalogSignature::guard(store, TrustAnchors::kestu(), QString());

    // Threads of the command's own, ended with it: OpenSSL frees what each thread
    // holds when that thread ends, which a global pool's threads do only after
    // OpenSSL's own clean-up at exit.
    QThreadPool pool;
    // The scan runs beside the fetch; the first app waits for it.
    QFuture<QMap<QString, InstalledApp>> scanning =
        runInPool(pool, [] { return InstalledApps::scan(InstalledApps::standardDirectories()); });
    std::optional<QMap<QString, InstalledApp>> installed;
    const AppVersion system = SystemVersion::current();
    const QString none = QStringLiteral("–");

    // Each app is reported as it is read and then let go, so the whole catalog is never
    // held at once; the lines wait here until the document has read to its end.
    QString report;
    const auto eachApp = [&](CatalogApp &&app) {
        if (!installed)
            installed = scanning.result();
        const auto copy = installed->constFind(app.bundleID);
        const AppEntry entry(std::move(app), copy == installed->constEnd() ? std::nullopt : std::optional(*copy),
                             includingPrereleases, system);
        report += fitted(entry.app.name, 16);
        report += QStringLiteral(" på Mac'en: ");
        report += fitted(entry.installed ? entry.installed->version : none, 8);
        report += QStringLiteral(" nyeste: ");
        report += fitted(entry.release ? entry.release->version : none, 8);
        report += u' ';
        report += statusText(entry.status);
        report += u'\n';
    };
    const auto fetched = runInPool(pool, [&] { return store.fetch(eachApp); }).result();
    // Nothing of the command outlives it, not even a scan nobody asked for.
    scanning.waitForFinished();
    if (!fetched.ok()) {
        out << QStringLiteral("FEJL: ") + messageOf(fetched.error()) << Qt::endl;
        return 1;
    }
    out << report;
    return 0;
}

} // namespace kestu::StatusCommand
