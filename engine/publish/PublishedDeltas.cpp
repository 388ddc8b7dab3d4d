/*
 * Makes, reuses or drops the patches from earlier releases to the newest one. `make` walks the
 * earlier releases one by one. A patch in the last record whose archives and published file keep
 * their identities is taken over without any archive being opened. Any other patch needs both
 * archives unpacked: the newest one is opened once and kept for the whole call, and each older one
 * is opened for its own turn. An existing published patch is proven as it stands; a missing one is
 * made in a scratch folder, dropped if too large, proven and then copied into place. Every outcome
 * is appended to `learned` only while both archives still show the identities read at the start.
 */
#include "PublishedDeltas.h"

#include "ExclusiveCopy.h"
#include "PublishedFile.h"
#include "delta/BundleTree.h"
#include "bundle/Checksum.h"
#include "delta/DeltaApplier.h"
#include "delta/DeltaMaker.h"
#include "archive/OpenedArchive.h"
#include "archive/UnpackBounds.h"
#include "platform/HeldFolder.h"

#include <QFileInfo>
#include <QDir>
#include <QLocale>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace kestu::PublishedDeltas {

namespace {
// Scratch folders in the temporary folder, held while in use: those of a run that was
// killed are swept by the next.
constexpr const char *scratchPrefix = "kestulauncher-rettelse-";
} // namespace

void sweepLeftovers()
{
    // Only folders named with this prefix in the temporary folder are swept.
    HeldFolder::sweep(QDir::tempPath(), QLatin1String(scratchPrefix));
}

namespace {

Failure fromOpen(const OpenedArchive::OpenError &error)
{
    // Each alternative of the open error is returned as the `Failure` alternative of the same
    // type, so every alternative of `OpenError` must be one of `Failure`'s.
    return std::visit([](const auto &e) -> Failure { return e; }, error);
}

Result<HeldFolder, DeltaError> scratchFolder()
{
    // Sweeping before each new folder lets a run clear what a killed run left, even when it makes
    // only one folder.
    sweepLeftovers();
    auto made = HeldFolder::make(QDir::tempPath(), QLatin1String(scratchPrefix));
    // The reason the folder could not be made is dropped; only the temporary folder's path is
    // reported.
    if (!made)
        return DeltaError::cannotWrite(QDir::tempPath());
    return std::move(made).value();
}

// Applies the patch to the old bundle in a scratch folder and compares the result with
// the new bundle: only a patch that gives it exactly is ever listed.
Result<void, DeltaError> prove(const QString &patch, const QString &oldBundle, const QString &newBundle,
                               const Release &newest)
{
    // The scratch folder is held until this function returns, so a sweep in another run does not
    // take the proof away while it is built.
    const auto scratch = scratchFolder();
    if (!scratch)
        return scratch.error();
    const QString built = scratch->path() + QStringLiteral("/proof.app");
    // The unpack bounds come from the newest release file's size, which limits how much the patch
    // may produce in the scratch folder.
    if (auto applied = DeltaApplier::apply(patch, oldBundle, built, UnpackBounds::forArchive(newest.size, scratch->path()));
        !applied)
        return applied.error();
    // Any difference at all, reported as the first one found, fails the proof, and `make` then
    // stops with that error.
    if (const auto difference = BundleTree::firstDifference(newBundle, built))
        return DeltaError::notProven(*difference);
    return {};
}

} // namespace

// For example, app "foo" from "1.0" to "1.2" gives "foo-1.0-til-1.2.delta".
QString fileName(const QString &appID, const QString &from, const QString &to)
{
    return appID + u'-' + from + QStringLiteral("-til-") + to + QStringLiteral(".delta");
}

Result<QList<ReleaseDelta>, Failure> make(const QString &folder, const QString &appID, const QString &appName,
                                          const QString &bundleID,
                                          const Release &newest, const QList<Release> &earlier,
                                          const std::function<void(const QString &)> &log,
                                          const Options &options)
{
    const QList<PublicationRecord::Patch> &known = options.known;
    QList<PublicationRecord::Patch> *learned = options.learned;
    const auto archiveOf = [&](const Release &release) {
        // A check run reads a release that is not copied yet from its source file; otherwise the
        // archive is the published copy in the folder.
        return options.standIns.value(release.file, folder + u'/' + release.file);
    };
    QList<ReleaseDelta> deltas;
    // With no earlier release nothing is opened or recorded.
    if (earlier.isEmpty())
        return deltas;
    // Opened only when some patch has to be made or proven, unless the caller has it.
    std::unique_ptr<OpenedArchive> ownTarget;
    OpenedArchive *target = nullptr;
    // The newest file's identity is read once, before any work. In a check run the file may not be
    // there yet, and then no patch is reused or remembered.
    const std::optional<FileIdentity> toIdentity = FileIdentity::of(folder + u'/' + newest.file);

    for (const Release &from : earlier) {
        const QString name = fileName(appID, from.version, newest.version);
        const QString published = folder + QStringLiteral("/downloads/") + name;
        const std::optional<FileIdentity> fromIdentity = FileIdentity::of(folder + u'/' + from.file);
        const auto remembered = std::find_if(known.cbegin(), known.cend(), [&](const PublicationRecord::Patch &p) {
            return p.file == QStringLiteral("downloads/") + name;
        });
        // Reuse needs both identities to be readable and to match the record, and the recorded
        // start version to match too. Without identities the patch is always made or proven again.
        if (remembered != known.cend() && fromIdentity && toIdentity && remembered->fromIdentity == *fromIdentity
            && remembered->toIdentity == *toIdentity && remembered->from == from.version) {
            // Left out for its size last time: it is recorded again so the next run still skips
            // it, and nothing is listed.
            if (!remembered->published) {
                if (learned)
                    learned->append(*remembered);
                if (log)
                    log(QStringLiteral("%1 %2 → %3 · rettelsen var for stor ved sidste udgivelse og udgives ikke")
                            .arg(appName, from.version, newest.version));
                continue;
            }
            // A missing or changed published patch gives an identity that differs from the
            // recorded one, so the patch is proven or made again below.
            if (FileIdentity::of(published) == remembered->published) {
                if (learned)
                    learned->append(*remembered);
                ReleaseDelta delta{from.version, QStringLiteral("downloads/") + name, remembered->size,
                                   remembered->sha256};
                if (log)
                    log(QStringLiteral("%1 %2 → %3 · rettelse %4 · %5 byte · uændret siden sidste udgivelse")
                            .arg(appName, from.version, newest.version, name)
                            .arg(delta.size));
                deltas.append(std::move(delta));
                continue;
            }
        }
        // The newest archive is looked up or opened only when the first patch needs it. It then
        // stays open for every later iteration, and `ownTarget` keeps it alive.
        if (!target)
            target = options.opened.value(newest.file);
        if (!target) {
            auto opened = OpenedArchive::open(archiveOf(newest), bundleID);
            if (!opened)
                return fromOpen(opened.error());
            ownTarget = std::move(opened).value();
            target = ownTarget.get();
        }
        // Both archives as they were while the patch was made and proven, or not remembered.
        const auto remember = [&](std::optional<FileIdentity> patchIdentity, qint64 size, const QString &sha256) {
            // Both archive identities are read again after the work. If either file changed
            // meanwhile, the result is listed but not remembered, so the next run does all of it
            // again.
            if (learned && fromIdentity && toIdentity && FileIdentity::of(folder + u'/' + from.file) == fromIdentity
                && FileIdentity::of(folder + u'/' + newest.file) == toIdentity)
                learned->append({QStringLiteral("downloads/") + name, from.version, *fromIdentity, *toIdentity,
                                 patchIdentity, size, sha256});
        };
        // An older archive this loop opened itself lives only for this iteration.
        std::unique_ptr<OpenedArchive> ownOld;
        OpenedArchive *old = options.opened.value(from.file);
        if (!old) {
            auto opened = OpenedArchive::open(archiveOf(from), bundleID);
            if (!opened)
                return fromOpen(opened.error());
            ownOld = std::move(opened).value();
            old = ownOld.get();
        }
        const QString oldBundle = old->app().url;

        // A check of a folder not made yet finds nothing there.
        const bool noFolder = options.checkOnly && !QFileInfo::exists(folder + QStringLiteral("/downloads"));
        const auto there = noFolder ? Result<bool, PublishedFile::Failure>(false) : PublishedFile::exists(published);
        if (!there)
            return std::visit([](const auto &e) -> Failure { return e; }, there.error());
        // An already published patch is never rewritten. It is proven against the current bundles,
        // and its size and digest are read from the file itself below.
        if (*there) {
            // Published once, never replaced: it must still prove, and is listed as it is.
            if (auto proven = prove(published, oldBundle, target->app().url, newest); !proven)
                return proven.error();
        } else {
            const auto scratch = scratchFolder();
            if (!scratch)
                return scratch.error();
            const QString made = scratch->path() + u'/' + name;
            const auto written = DeltaMaker::make(oldBundle, target->app().url, made);
            if (!written)
                return written.error();
            // For example, a newest file of 10,000,000 bytes and a patch of 6,000,000 bytes gives
            // 6,000,000 ≥ 0.6 × 10,000,000, so the patch is left out. One byte less would keep it.
            // The percentage is logged with no decimals.
            if (double(written->bytes) >= largestShare * double(newest.size)) {
                if (log)
                    log(QStringLiteral("%1 %2 → %3 · rettelsen fylder %4 % af filen og udgives ikke")
                            .arg(appName, from.version, newest.version)
                            .arg(QLocale::c().toString(100.0 * double(written->bytes) / double(newest.size), 'f', 0)));
                // Recorded as left out, with no published identity, a size of 0 and an empty
                // digest, which is what the reuse branch above expects.
                remember(std::nullopt, 0, QString());
                continue;
            }
            if (auto proven = prove(made, oldBundle, target->app().url, newest); !proven)
                return proven.error();
            if (options.checkOnly) {
                // Proven, and that is all a check does with it.
                if (log)
                    log(QStringLiteral("%1 %2 → %3 · rettelse %4 · %5 byte (ikke lagt i mappen)")
                            .arg(appName, from.version, newest.version, name)
                            .arg(written->bytes));
                // A check lists the scratch copy's own size and digest, since nothing lies at the
                // published name.
                const auto digest = Checksum::sha256(made);
                if (!digest)
                    return digest.error();
                deltas.append({from.version, QStringLiteral("downloads/") + name, qint64(written->bytes), *digest});
                continue;
            }
            // Only a patch that has been proven reaches the publication folder.
            if (auto copied = ExclusiveCopy::copy(made, published); !copied)
                return copied.error();
        }
        // The size and digest listed are those of the file at the published name, whether it was
        // just copied there or already there.
        const auto digest = Checksum::sha256(published);
        if (!digest)
            return digest.error();
        ReleaseDelta delta;
        delta.from = from.version;
        delta.file = QStringLiteral("downloads/") + name;
        delta.size = QFileInfo(published).size();
        delta.sha256 = *digest;
        if (log)
            log(QStringLiteral("%1 %2 → %3 · rettelse %4 · %5 byte (%6 % af filen)")
                    .arg(appName, from.version, newest.version, name)
                    .arg(delta.size)
                    .arg(QLocale::c().toString(100.0 * double(delta.size) / double(newest.size), 'f', 1)));
        // A patch whose published identity cannot be read is still listed, but it is not
        // remembered.
        if (const auto identity = FileIdentity::of(published))
            remember(identity, delta.size, delta.sha256);
        deltas.append(std::move(delta));
    }
    return deltas;
}

} // namespace kestu::PublishedDeltas
