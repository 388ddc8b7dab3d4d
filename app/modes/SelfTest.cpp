#include "SelfTest.h"

#include "catalog/CatalogStore.h"
#include "seal/CodeSignature.h"
#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "desktop/Defaults.h"
#include "desktop/TrustAnchors.h"
#include "platform/FileTree.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace kestu::SelfTest {

namespace {

// Turns the event loop in slices of 20 ms until the condition holds or the limit passes.
template <typename Condition>
void waitUntil(Condition condition, std::chrono::seconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < std::chrono::milliseconds(limit).count()) {
        QEventLoop slice;
        QTimer::singleShot(20, &slice, &QEventLoop::quit);
        slice.exec();
    }
}

class Run {
public:
    Run(AppModel &model, QTextStream &out) : m_model(model), m_out(out) {}

    void report(bool passed, const QString &text)
    {
        m_out << (passed ? QStringLiteral("OK    ") : QStringLiteral("FEJL  ")) << text << Qt::endl;
        if (!passed)
            ++m_failures;
    }
    int failures() const { return m_failures; }

    bool busy(const QString &id) const
    {
        const auto activity = m_model.activity(id);
        return activity && !activity->isFailed();
    }
    void waitFor(const QString &id, std::chrono::seconds limit)
    {
        waitUntil([&] { return !busy(id); }, limit);
    }
    QString failureSuffix(const QString &id) const
    {
        const auto activity = m_model.activity(id);
        if (activity && activity->isFailed())
            return QStringLiteral(" — ") + activity->message();
        return {};
    }

private:
    AppModel &m_model;
    QTextStream &m_out;
    int m_failures = 0;
};

// The release of the catalog app that the entry offers (the first release when it
// offers none): the one an altered list must change to make the check bite, also in
// catalogs whose releases are not listed newest first.
Release *offeredRelease(Catalog &catalog, const AppEntry &target)
{
    for (CatalogApp &app : catalog.apps) {
        if (app.id != target.id() || app.releases.isEmpty())
            continue;
        for (Release &release : app.releases) {
            if (target.release && release == *target.release)
                return &release;
        }
        return &app.releases.first();
    }
    return nullptr;
}

void removeInstalledCopy(const AppModel &model, const QString &id)
{
    if (const auto entry = model.entry(id); entry && entry->installed)
        FileTree::remove(entry->installed->url);
}

void installFromOldList(AppModel &model, Run &run, const AppEntry &target, const QDateTime &lastChecked,
                        const QString &text)
{
    const QString realVersion = target.release ? target.release->version : QString();
    removeInstalledCopy(model, target.id());
    Catalog old = *model.catalog();
    if (Release *release = offeredRelease(old, target)) {
        release->file = QStringLiteral("downloads/findes-ikke-mere.dmg");
        release->version = QStringLiteral("0.0.2");
        // The altered release must stay the one offered: the app's other releases would
        // outrank version 0.0.2 and be installed instead, so the old list has only it.
        for (CatalogApp &app : old.apps) {
            if (app.id == target.id()) {
                const Release only = *release;
                app.releases = {only};
                break;
            }
        }
    }
    model.setCatalog(old);
    model.setLastChecked(lastChecked);
    model.rescan();
    if (const auto entry = model.entry(target.id())) {
        model.install(*entry);
        run.waitFor(target.id(), std::chrono::seconds(600));
    }
    const auto after = model.entry(target.id());
    const bool passed = after && after->status.kind() == AppStatus::Kind::upToDate && after->installed
                        && after->installed->version == realVersion;
    const QString installed = after && after->installed ? after->installed->version : QStringLiteral("ikke installeret");
    run.report(passed, text + QStringLiteral(": ") + target.app.name + u' ' + installed + run.failureSuffix(target.id()));
}

// Installs the version a patch of the offered release starts from, then updates by
// the patch with the release file itself made unusable (a digest no file has): only
// the patch can bring the app up to date, and a fallback to the file fails visibly.
void updateByPatch(AppModel &model, Run &run, const QList<AppEntry> &installable)
{
    const Catalog real = *model.catalog();
    std::optional<QString> skipped;
    for (const AppEntry &candidate : installable) {
        const auto target = model.entry(candidate.id());
        if (!target || !target->release || target->release->deltas.isEmpty() || !model.running(*target).isEmpty())
            continue;
        const Release newest = *target->release;
        // The patch must start from a version the model installs: not a pre-release the
        // settings leave out, nor one that needs a newer system.
        std::optional<Release> from;
        std::optional<Release> unusable;
        for (const Release &release : target->app.releases) {
            if (release.version == newest.version || !newest.deltaFrom(release.version))
                continue;
            if ((release.isPrerelease() && !model.settings().includesPrereleases()) || !release.runs(model.system()))
                unusable = release;
            else
                from = release;
        }
        if (!from && unusable) {
            const QString why = unusable->isPrerelease() && !model.settings().includesPrereleases()
                                    ? QStringLiteral("er en forhåndsudgivelse")
                                    : QStringLiteral("kræver et nyere system");
            // Said once no other app's patch can be tried.
            if (!skipped)
                skipped = QStringLiteral("%1 %2 → %3: rettelsen prøves ikke, for %2 %4")
                              .arg(target->app.name, unusable->version, newest.version, why);
            continue;
        }
        if (!from)
            continue;
        const ReleaseDelta delta = *newest.deltaFrom(from->version);

        removeInstalledCopy(model, target->id());
        Catalog old = real;
        for (CatalogApp &app : old.apps) {
            if (app.id == target->id())
                app.releases = {*from};
        }
        model.setCatalog(old);
        model.setLastChecked(model.now());
        model.rescan();
        if (const auto entry = model.entry(target->id())) {
            model.install(*entry);
            run.waitFor(target->id(), std::chrono::seconds(600));
        }

        Catalog patchOnly = real;
        for (CatalogApp &app : patchOnly.apps) {
            for (Release &release : app.releases) {
                if (app.id == target->id() && release.version == newest.version)
                    release.sha256 = QString(64, u'0');
            }
        }
        model.setCatalog(patchOnly);
        model.setLastChecked(model.now());
        model.rescan();
        const auto outdated = model.entry(target->id());
        const bool wasOld = outdated && outdated->installed && outdated->installed->version == from->version;
        if (wasOld) {
            model.install(*outdated);
            run.waitFor(target->id(), std::chrono::seconds(600));
        }
        const auto after = model.entry(target->id());
        const bool passed = wasOld && after && after->installed && after->installed->version == newest.version
                            && CodeSignature::verify(after->installed->url, TrustAnchors::kestu()).ok();
        run.report(passed, QStringLiteral("%1 %2 → %3 opdateret med rettelse (%4 af %5 byte hentet)")
                               .arg(target->app.name, from->version, newest.version)
                               .arg(delta.size)
                               .arg(newest.size)
                               + run.failureSuffix(target->id()));
        model.setActivity(target->id(), std::nullopt);
        model.setCatalog(real);
        model.setLastChecked(model.now());
        model.rescan();
        return;
    }
    if (skipped)
        run.report(true, *skipped);
}

} // namespace

int run(const QString &catalogText, const QString &folder, QTextStream &out)
{
    FileTree::remove(folder);
    QDir().mkpath(folder);

    const auto address = CatalogStore::address(catalogText);
    if (!address) {
        out << QStringLiteral("FEJL: adressen kan ikke bruges") << Qt::endl;
        return 2;
    }

    Defaults::removeSuite(suite);
    int failures = 0;
    {
        Defaults defaults(suite);
        AppSettings settings(defaults);
        AppModel model(settings, address, QStringList{folder}, false);
        model.keepNoSerials();
        Run run(model, out);
        const bool local = address->isLocalFile();

        bool done = false;
        [](AppModel &m, bool &flag) -> QCoro::Task<> {
            co_await m.check(true);
            flag = true;
        }(model, done);
        waitUntil([&] { return done; }, std::chrono::seconds(600));

        QString catalogLine = QStringLiteral("listen hentet: %1 apps").arg(model.entries().size());
        if (model.problem())
            catalogLine += QStringLiteral(" (") + *model.problem() + u')';
        run.report(model.catalog() && !model.problem(), catalogLine);

        QList<AppEntry> installable;
        int present = 0;
        for (const AppEntry &entry : model.entries()) {
            if (entry.status.kind() == AppStatus::Kind::available)
                installable.append(entry);
            else if (entry.status.isInstalled())
                ++present;
        }
        run.report(!installable.isEmpty(), QStringLiteral("%1 apps kan installeres, %2 ligger allerede i mappen")
                                               .arg(installable.size())
                                               .arg(present));

        int progressCount = 0;
        QObject::connect(&model, &AppModel::activityChanged, &model, [&] {
            for (const Activity &activity : model.activity()) {
                if (activity.kind() == Activity::Kind::downloading && activity.fraction() > 0
                    && activity.fraction() < 1)
                    ++progressCount;
            }
        });

        for (const AppEntry &candidate : installable) {
            model.install(candidate);
            run.waitFor(candidate.id(), std::chrono::seconds(600));
            const auto entry = model.entry(candidate.id());
            const bool passed = entry && entry->installed
                                && CodeSignature::verify(entry->installed->url, TrustAnchors::kestu()).ok()
                                && entry->status.kind() == AppStatus::Kind::upToDate;
            const QString version = entry && entry->release ? entry->release->version : QStringLiteral("?");
            run.report(passed, candidate.app.name + u' ' + version + QStringLiteral(": installeret, signaturen hel")
                                   + run.failureSuffix(candidate.id()));
        }

        if (!local) {
            run.report(progressCount >= 1,
                       QStringLiteral("hentningen meldte fremdrift undervejs (%1 gange)").arg(progressCount));
        }

        // Outdated copies: minimal bundles of version 0.0.1 in place of the real ones.
        QList<AppEntry> candidates;
        for (const AppEntry &entry : installable) {
            const auto current = model.entry(entry.id()).value_or(entry);
            if (model.running(current).isEmpty())
                candidates.append(current);
        }
        for (const AppEntry &entry : candidates) {
            if (entry.installed)
                FileTree::remove(entry.installed->url);
            const QString bundle = folder + u'/' + entry.app.name + QStringLiteral(".app");
            QDir().mkpath(bundle + QStringLiteral("/Contents"));
            QFile info(bundle + QStringLiteral("/Contents/Info.plist"));
            if (info.open(QIODevice::WriteOnly)) {
                info.write(PropertyList::toXml(QVariantMap{{QStringLiteral("CFBundleIdentifier"), entry.app.bundleID},
                                                           {QStringLiteral("CFBundleName"), entry.app.name},
                                                           {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("0.0.1")},
                                                           {QStringLiteral("CFBundleVersion"), QStringLiteral("1")}}));
            }
        }
        model.rescan();
        run.report(model.updates().size() == candidates.size(),
                   QStringLiteral("%1 apps ligger i mappen som 0.0.1: opdatering klar").arg(candidates.size()));

        model.updateAll();
        waitUntil([&] { return std::none_of(candidates.begin(), candidates.end(),
                                            [&](const AppEntry &e) { return run.busy(e.id()); }); },
                  std::chrono::seconds(300));
        QStringList hanging;
        int updated = 0;
        for (const AppEntry &candidate : candidates) {
            if (run.busy(candidate.id()))
                hanging.append(candidate.app.name);
            if (model.hasTask(candidate.id()) || model.activity(candidate.id()))
                model.cancel(candidate.id());
            const auto entry = model.entry(candidate.id());
            if (entry && entry->status.kind() == AppStatus::Kind::upToDate && entry->installed && entry->release
                && entry->installed->version == entry->release->version)
                ++updated;
        }
        QString updateLine = QStringLiteral("Opdater alle: %1 af %2 hentet på én gang og opdateret")
                                 .arg(updated)
                                 .arg(candidates.size());
        if (!hanging.isEmpty())
            updateLine += QStringLiteral(" — hænger: ") + hanging.join(QStringLiteral(", "));
        run.report(updated == candidates.size(), updateLine);

        updateByPatch(model, run, installable);

        // Error paths on one target that is not running.
        std::optional<AppEntry> target;
        for (auto it = installable.crbegin(); it != installable.crend() && !target; ++it) {
            const auto current = model.entry(it->id()).value_or(*it);
            if (model.running(current).isEmpty())
                target = current;
        }
        if (!target && !installable.isEmpty())
            target = model.entry(installable.first().id()).value_or(installable.first());
        if (target) {
            installFromOldList(model, run, *target, model.now().addSecs(-18000),
                               QStringLiteral("listen var 5 timer gammel, hentet igen før installationen"));
            if (!local) {
                installFromOldList(model, run, *target, model.now(),
                                   QStringLiteral("filen var væk fra serveren, listen hentet igen"));
            }
            const auto before = model.entry(target->id());
            const QString removedAt = before && before->installed ? before->installed->url : QString();
            removeInstalledCopy(model, target->id());
            Catalog wrong = *model.catalog();
            if (Release *release = offeredRelease(wrong, model.entry(target->id()).value_or(*target)))
                release->sha256 = QString(64, u'0');
            model.setCatalog(wrong);
            model.rescan();
            if (const auto entry = model.entry(target->id()))
                model.install(*entry);
            run.waitFor(target->id(), std::chrono::seconds(600));
            const auto activity = model.activity(target->id());
            const bool nothingThere = removedAt.isEmpty() || !QFileInfo::exists(removedAt);
            run.report(activity && activity->isFailed() && nothingThere,
                       QStringLiteral("forkert kontrolsum: afvist, og intet lagt i mappen"));
        }
        failures = run.failures();
    }
    Defaults::removeSuite(suite);
    if (failures == 0)
        out << QStringLiteral("Alt bestået.") << Qt::endl;
    else
        out << QStringLiteral("%1 fejl.").arg(failures) << Qt::endl;
    return failures == 0 ? 0 : 1;
}

} // namespace kestu::SelfTest
