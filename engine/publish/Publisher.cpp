#include "Publisher.h"
#include "bundle/StagedCopy.h"

#include "CatalogSwitch.h"
#include "ExclusiveCopy.h"
#include "PublishedDeltas.h"
#include "PublishedFile.h"
#include "PublicationRecord.h"
#include "PublicationCheck.h"
#include "platform/AppVersion.h"
#include "bundle/Checksum.h"
#include "seal/CodeSignature.h"
#include "archive/OpenedArchive.h"
#include "platform/FileName.h"
#include "platform/FileTree.h"
#include "platform/HeldFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>

namespace kestu {

struct Publisher::Run {
    QString base;   // the folder holding the source document
    QString folder; // the publication folder
    QDateTime now;
    // When each phased release of the folder's last catalog began, by app id and version.
    QHash<QString, QString> rolloutStarts;
    // What the last publication learned, when it is believed; none: everything is
    // checked in full.
    std::optional<PublicationRecord> known;
    // What this one learns, for the next.
    std::shared_ptr<PublicationRecord> learned = std::make_shared<PublicationRecord>();
    // A check run: whether the folder has its "downloads" yet, and the source files
    // standing in for the copies it would make there (published file → source path).
    bool hasDownloads = true;
    std::shared_ptr<QHash<QString, QString>> standIns = std::make_shared<QHash<QString, QString>>();
};

namespace {

QString releaseKey(const QString &appID, const QString &version)
{
    return appID + u'\n' + version;
}

// A rollout runs from a release's first publication: later publications keep its start.
QHash<QString, QString> rolloutStartsIn(const std::optional<QByteArray> &catalog)
{
    QHash<QString, QString> starts;
    if (!catalog)
        return starts;
    const auto read = Catalog::decode(*catalog);
    if (!read.ok())
        return starts;
    QList<CatalogApp> apps = read->apps;
    if (read->vezuzudi)
        apps.append(*read->vezuzudi);
    for (const CatalogApp &app : std::as_const(apps)) {
        for (const Release &release : app.releases) {
            if (release.rollout)
                starts.insert(releaseKey(app.id, release.version), release.rollout->start);
        }
    }
    return starts;
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

Result<void, FileError> makeFolder(const QString &path)
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(path).toStdString(), error);
    if (error)
        return FileError(path, QString::fromLocal8Bit(error.message().c_str()));
    return {};
}

template <typename... Errors>
Publisher::Failure failure(const std::variant<Errors...> &error)
{
    return std::visit([](const auto &e) -> Publisher::Failure { return e; }, error);
}

// The release day a file gives: that of its modification, in the machine's time zone;
// reproducibly, in UTC and never after `now` (a fresh checkout's files are all new).
QString fileDay(qint64 modifiedNanoseconds, const QDateTime &now, bool reproducible)
{
    QDateTime day = QDateTime::fromMSecsSinceEpoch(modifiedNanoseconds / 1000000, Qt::LocalTime);
    if (!day.isValid())
        day = now;
    if (reproducible)
        day = std::min(day, now).toUTC();
    else
        day = day.toLocalTime();
    return QLocale::c().toString(day.date(), QStringLiteral("yyyy-MM-dd"));
}

// The archives still unpacked, by the published file they were checked for.
template <typename List>
QHash<QString, OpenedArchive *> openedArchives(const List &unpacked)
{
    QHash<QString, OpenedArchive *> opened;
    for (const auto &entry : unpacked)
        opened.insert(entry.file, entry.archive.get());
    return opened;
}

// What the releases are checked against: the team, the notarisation rule and the
// anchors' content. A record made under another policy is not believed.
QString policyPrint(const TrustPolicy &policy)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(policy.teamID.toUtf8());
    hash.addData(policy.requireNotarization ? QByteArrayView("\n1\n") : QByteArrayView("\n0\n"));
    for (const QString &anchor : policy.anchors) {
        QFile file(anchor);
        hash.addData(anchor.toUtf8());
        hash.addData(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("-"));
        hash.addData(QByteArrayView("\n"));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// The last publication's record, when it fits the pair served beside it (a catalog or
// signature changed by hand leaves it in doubt) and the policy of this run.
std::optional<PublicationRecord> believedRecord(const CatalogSwitch::Pair &served, const QString &policy)
{
    if (!served.record || !served.catalog)
        return std::nullopt;
    auto record = PublicationRecord::decode(*served.record);
    if (!record || record->policy != policy || record->catalog != PublicationRecord::digestOf(*served.catalog))
        return std::nullopt;
    const std::optional<QString> signature =
        served.signature ? std::optional<QString>(PublicationRecord::digestOf(*served.signature)) : std::nullopt;
    if (record->signature != signature)
        return std::nullopt;
    return record;
}

} // namespace

bool Publisher::isSafeName(const QString &text)
{
    return FileName::isUsablePart(text);
}

Result<Catalog, Publisher::Failure> Publisher::publish(const QString &source, const QString &to,
                                                       const QDateTime &now) const
{
    const QString sourcePath = CatalogSource::resolve(QDir::currentPath(), source);
    Run run;
    run.base = parentOf(sourcePath);
    run.folder = CatalogSource::resolve(QDir::currentPath(), to);
    run.now = now;
    // Nothing in the folder is read or written through a link the publisher did not
    // make: one planted there is refused before anything changes.
    const auto served = CatalogSwitch::served(run.folder);
    if (!served)
        return failure(served.error());
    for (const QString &name : {QStringLiteral("downloads"), QStringLiteral("icons")}) {
        const QString path = run.folder + u'/' + name;
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode))
            return PublishError::linked(path);
    }
    // A killed run's scratch folders go at the next run, also at one that opens no
    // archive and makes no patch because it carries everything over.
    HeldFolder::sweep(QDir::tempPath(), QString::fromLatin1(OpenedArchive::folderPrefix));
    PublishedDeltas::sweepLeftovers();
    run.rolloutStarts = rolloutStartsIn(served->catalog);
    run.learned->policy = policyPrint(m_policy);
    if (!m_checkEverything)
        run.known = believedRecord(*served, run.learned->policy);
    if (m_signing) {
        // A key that cannot sign (unreadable, locked, the wrong pass phrase) is found
        // before anything is written: the folder stays as it was.
        if (auto tried = BundleSeal::signDetached(QByteArray(), m_signing->identity); !tried)
            return tried.error();
    }

    auto read = CatalogSource::read(sourcePath);
    if (!read)
        return read.error();
    const CatalogSource &document = *read;

    // Ids name files in the folder; they are all checked before anything is written.
    if (document.vezuzudi && !isSafeName(document.vezuzudi->id))
        return PublishError::unsafeID(document.vezuzudi->id);
    for (const CatalogSource::App &app : document.apps) {
        if (!isSafeName(app.id))
            return PublishError::unsafeID(app.id);
    }

    if (m_report) {
        // A check writes nothing at all; what it finds changed by hand comes first.
        run.hasDownloads = QFileInfo(run.folder + QStringLiteral("/downloads")).isDir();
        for (const QString &line : PublicationCheck::handChanges(run.folder, *served))
            m_report(line);
    } else {
        if (auto made = makeFolder(run.folder); !made)
            return made.error();
        for (const QString &name : {QStringLiteral("downloads"), QStringLiteral("icons")}) {
            if (auto made = PublishedFile::makeFolder(run.folder + u'/' + name); !made)
                return failure(made.error());
        }
    }

    Catalog catalog;
    catalog.format = 1;
    catalog.updated = now.toUTC().toString(Qt::ISODate);
    catalog.publisher = document.publisher;
    if (document.vezuzudi) {
        auto built = build(run, *document.vezuzudi);
        if (!built)
            return built.error();
        catalog.vezuzudi = std::move(built).value();
    }
    catalog.apps.reserve(document.apps.size());
    for (const CatalogSource::App &app : document.apps) {
        auto built = build(run, app);
        if (!built)
            return built.error();
        catalog.apps.append(std::move(built).value());
    }

    if (m_signing) {
        // The serial grows with every publication of this folder, and is never below the
        // publication time in seconds: a fresh or cleaned folder must still go above
        // every serial that clients have seen from an earlier one.
        qint64 previous = 0;
        if (served->catalog) {
            if (const auto read = Catalog::decode(*served->catalog); read.ok() && read->serial)
                previous = *read->serial;
        }
        catalog.serial = std::max(previous + 1, now.toSecsSinceEpoch());
        catalog.expires = now.toUTC().addDays(m_signing->validDays).toString(Qt::ISODate);
    }
    const QByteArray bytes = catalog.encoded();
    std::optional<QByteArray> signature;
    if (m_signing) {
        // Signed before anything is written, so that a bad key leaves the folder as it was.
        auto signedBytes = BundleSeal::signDetached(bytes, m_signing->identity);
        if (!signedBytes.ok())
            return signedBytes.error();
        signature = std::move(signedBytes).value();
    }
    if (m_report) {
        std::optional<Catalog> before;
        if (served->catalog) {
            if (auto read = Catalog::decode(*served->catalog); read.ok())
                before = std::move(read).value();
        }
        for (const QString &line : PublicationCheck::differences(before, catalog))
            m_report(line);
        return catalog;
    }
    // Every file the catalog names is on the disk, under its name, before the catalog is.
    for (const QString &name : {QStringLiteral("downloads"), QStringLiteral("icons")}) {
        if (!FileTree::syncFolder(run.folder + u'/' + name))
            return FileError::fromErrno(run.folder + u'/' + name, errno);
    }
    run.learned->catalog = PublicationRecord::digestOf(bytes);
    if (signature)
        run.learned->signature = PublicationRecord::digestOf(*signature);
    if (auto switched = CatalogSwitch::publish(run.folder, bytes, signature, run.learned->encoded()); !switched)
        return failure(switched.error());
    return catalog;
}

Result<CatalogApp, Publisher::Failure> Publisher::build(const Run &run, const CatalogSource::App &app) const
{
    CatalogApp built;
    built.id = app.id;
    built.name = app.name;
    built.bundleID = app.bundleID;
    built.tagline = app.tagline;
    built.summary = app.summary;
    built.website = app.website;
    if (app.isOnHold())
        built.onHold = true;

    if (app.icon) {
        const QString image = CatalogSource::resolve(run.base, *app.icon);
        if (!QFileInfo::exists(image))
            return PublishError::missing(image);
        const QString name = QStringLiteral("icons/") + app.id + QStringLiteral(".png");
        // A check draws it where nothing is published, and throws it away.
        std::optional<QTemporaryDir> scratch;
        if (m_report) {
            scratch.emplace(QDir::tempPath() + QStringLiteral("/kestulauncher-tjek-XXXXXX"));
            if (!scratch->isValid())
                return FileError(QDir::tempPath(), scratch->errorString());
        }
        const QString destination =
            scratch ? scratch->filePath(app.id + QStringLiteral(".png")) : run.folder + u'/' + name;
        if (auto written = m_writeIcon(image, destination); !written)
            return written.error();
        built.icon = name;
    }

    // The archives of the highest versions stay unpacked for the patches, which need
    // the newest and up to `count` earlier versions: each is opened once, not again.
    const int count = app.deltas.value_or(PublishedDeltas::standardCount);
    struct Unpacked {
        AppVersion version;
        QString file;
        std::unique_ptr<OpenedArchive> archive;
    };
    std::vector<Unpacked> unpacked;
    QList<Release> releases;
    for (const CatalogSource::Item &item : app.releases) {
        std::unique_ptr<OpenedArchive> archive;
        auto release = build(run, app, item, count > 0 ? &archive : nullptr);
        if (!release)
            return release.error();
        if (!*release)
            continue;
        if (archive) {
            unpacked.push_back({AppVersion((*release)->version), (*release)->file, std::move(archive)});
            std::stable_sort(unpacked.begin(), unpacked.end(),
                             [](const Unpacked &a, const Unpacked &b) { return b.version < a.version; });
            // One per version (the first listed, as the catalog's order has it), and only
            // as many versions as patches can use.
            int versions = 0;
            for (auto it = unpacked.begin(); it != unpacked.end();) {
                const bool repeated = it != unpacked.begin() && !(std::prev(it)->version < it->version)
                                      && !(it->version < std::prev(it)->version);
                if (!repeated)
                    ++versions;
                if (repeated || versions > count + 1) {
                    it->archive->close();
                    it = unpacked.erase(it);
                } else {
                    ++it;
                }
            }
        }
        releases.append(std::move(**release));
    }
    // Newest first; releases of equal version keep their source order.
    QList<std::pair<AppVersion, Release>> keyed;
    keyed.reserve(releases.size());
    for (Release &release : releases)
        keyed.append({AppVersion(release.version), std::move(release)});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return b.first < a.first; });
    for (auto &[version, release] : keyed)
        built.releases.append(std::move(release));

    // Patches to the newest release from the versions before it.
    QList<Release> earlier;
    for (const Release &release : std::as_const(built.releases)) {
        if (earlier.size() >= count)
            break;
        if (release.version != built.releases.first().version
            && std::none_of(earlier.cbegin(), earlier.cend(), [&](const Release &r) { return r.version == release.version; }))
            earlier.append(release);
    }
    if (!earlier.isEmpty()) {
        auto deltas = PublishedDeltas::make(
            run.folder, app.id, app.name, app.bundleID, built.releases.first(), earlier, m_notes,
            {run.known ? run.known->patches : QList<PublicationRecord::Patch>(), &run.learned->patches, bool(m_report),
             *run.standIns, openedArchives(unpacked)});
        if (!deltas) {
            return std::visit(
                [&](const auto &e) -> Failure {
                    if constexpr (std::is_same_v<std::decay_t<decltype(e)>, InstallError>)
                        return PublishError::rejected(QFileInfo(built.releases.first().file).fileName(), e);
                    else
                        return e;
                },
                deltas.error());
        }
        built.releases.first().deltas = std::move(deltas).value();
    }

    if (built.releases.isEmpty() && !app.isOnHold() && m_log)
        m_log(app.name + QStringLiteral(": ingen udgivelse endnu"));
    return built;
}

// What the source item, not the file, says of a release.
void Publisher::finish(const Run &run, const CatalogSource::App &app, const CatalogSource::Item &item,
                       qint64 modified, Release &release) const
{
    if (item.date)
        release.date = *item.date;
    else
        release.date = fileDay(modified, run.now, m_reproducible);
    release.notes = item.notes;
    release.prerelease = item.prerelease;
    if (item.rolloutDays) {
        const QString key = releaseKey(app.id, release.version);
        if (m_report && !item.rolloutStart && !run.rolloutStarts.contains(key))
            m_report(app.name + u' ' + release.version
                     + QStringLiteral(" · udrulningen begynder ved denne udgivelse; er den allerede i gang et andet "
                                      "sted, så giv dens \"start\" i kilden"));
        const QString start =
            item.rolloutStart.value_or(run.rolloutStarts.value(key, run.now.toUTC().toString(Qt::ISODate)));
        release.rollout = Rollout{start, *item.rolloutDays};
    }
}

Result<std::optional<Release>, Publisher::Failure> Publisher::build(const Run &run, const CatalogSource::App &app,
                                                                    const CatalogSource::Item &item,
                                                                    std::unique_ptr<OpenedArchive> *keep) const
{
    const QString path = CatalogSource::resolve(run.base, item.file);
    if (!QFileInfo::exists(path))
        return PublishError::missing(path);
    const QString fileName = QFileInfo(path).fileName();
    const QString sourceKey = PublicationRecord::digestOf(QFile::encodeName(path));
    const std::optional<FileIdentity> sourceIdentity = FileIdentity::of(path);

    // Known from the last publication, and neither the source file nor the published
    // copy changed since in any way the file system shows: carried over unopened.
    if (const PublicationRecord::Release *known = run.known ? run.known->release(app.id, sourceKey) : nullptr;
        known && !app.isOnHold() && known->bundleID == app.bundleID && sourceIdentity
        && *sourceIdentity == known->sourceIdentity && isSafeName(known->version)
        && known->file == QStringLiteral("downloads/") + app.id + u'-' + known->version + u'.'
                              + QFileInfo(fileName).suffix().toLower()
        && FileIdentity::of(run.folder + u'/' + known->file) == known->publishedIdentity) {
        Release release;
        release.version = known->version;
        release.build = known->build;
        release.minimumSystem = known->minimumSystem;
        release.architectures = known->architectures;
        release.file = known->file;
        release.size = known->size;
        release.sha256 = known->sha256;
        finish(run, app, item, sourceIdentity->modified, release);
        run.learned->releases.append(*known);
        if (m_log)
            m_log(app.name + u' ' + release.version + QStringLiteral(" (")
                  + release.architectures->join(QStringLiteral(" + "))
                  + QStringLiteral(") · uændret siden sidste udgivelse, ikke åbnet igen · ")
                  + QFileInfo(release.file).fileName());
        return std::optional<Release>(std::move(release));
    }

    // The archive is closed when it goes out of scope, on every path below.
    auto opened = OpenedArchive::open(path, app.bundleID);
    if (!opened)
        return PublishError::rejected(fileName, opened.error());
    std::unique_ptr<OpenedArchive> archive = std::move(opened).value();
    const InstalledApp &found = archive->app();
    if (auto verified = CodeSignature::verify(found.url, m_policy); !verified)
        return PublishError::rejected(fileName, verified.error());

    if (app.isOnHold()) {
        if (m_log)
            m_log(app.name + u' ' + found.version
                  + QStringLiteral(" · kontrolleret, men holdt tilbage (lægges ikke i mappen)"));
        archive->close();
        return std::optional<Release>();
    }

    if (!isSafeName(found.version))
        return PublishError::unsafeVersion(fileName, found.version);
    const QString publishedName =
        app.id + u'-' + found.version + u'.' + QFileInfo(fileName).suffix().toLower();
    const QString publishedPath = run.folder + QStringLiteral("/downloads/") + publishedName;

    auto digest = Checksum::sha256(path);
    if (!digest)
        return digest.error();

    const auto existing = run.hasDownloads ? PublishedFile::sha256(publishedPath)
                                           : Result<std::optional<QString>, PublishedFile::Failure>(std::nullopt);
    if (!existing)
        return failure(existing.error());
    if (*existing) {
        if (**existing != *digest)
            return PublishError::changed(publishedName);
    } else if (m_report) {
        run.standIns->insert(QStringLiteral("downloads/") + publishedName, path);
    } else if (auto copied = ExclusiveCopy::copy(path, publishedPath); !copied) {
        return copied.error();
    }

    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return FileError::fromErrno(path, errno);

    Release release;
    release.version = found.version;
    release.build = found.build;
    release.minimumSystem = found.minimumSystem;
    release.architectures = archive->architectures();
    release.file = QStringLiteral("downloads/") + publishedName;
    release.size = qint64(status.st_size);
    release.sha256 = *digest;
    finish(run, app, item, qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec, release);

    // Remembered only when both files are as they were while checked: a source changed
    // during the check is checked again next time.
    const std::optional<FileIdentity> published = FileIdentity::of(publishedPath);
    if (sourceIdentity && published && FileIdentity::of(path) == sourceIdentity) {
        run.learned->releases.append({app.id, app.bundleID, sourceKey, *sourceIdentity, *published, release.version,
                                      release.build, release.minimumSystem, *release.architectures, release.file,
                                      release.size, release.sha256});
    }

    if (m_log) {
        m_log(app.name + u' ' + found.version + QStringLiteral(" (") + release.architectures->join(QStringLiteral(" + "))
              + QStringLiteral(") · signeret og notariseret · ") + publishedName);
    }
    // Installs correct them; the publisher should still hear of them.
    if (m_notes) {
        if (const QStringList unsafe = StagedCopy::unsafeModes(found.url); !unsafe.isEmpty())
            m_notes(app.name + u' ' + found.version + QStringLiteral(" · tilstande rettet: ") + unsafe.join(QStringLiteral(", ")));
    }
    if (keep)
        *keep = std::move(archive); // still unpacked, for the patches
    else
        archive->close();
    return std::optional<Release>(std::move(release));
}

} // namespace kestu
