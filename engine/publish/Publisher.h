#pragma once

#include "CatalogSource.h"
#include "IconWriter.h"
#include "PublishError.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogError.h"
#include "seal/BundleSeal.h"
#include "delta/DeltaError.h"
#include "seal/SigningError.h"
#include "seal/TrustPolicy.h"
#include "platform/FileError.h"
#include "platform/Result.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <variant>

namespace kestu {

class OpenedArchive;

// Builds the publication folder from a source document and its release files:
// "katalog.json" (with "katalog.json.sig" when signed; both links into the catalog's
// generations, see CatalogSwitch), "downloads/<id>-<version>.<ext>" and
// "icons/<id>.png". Every release file is opened and checked with the installer's own
// identity and signature checks, and everything the catalog says about it is read from
// the file itself. Beside each app's newest release go patches from a few earlier ones
// ("downloads/<id>-<from>-til-<to>.delta", see PublishedDeltas). A published file is
// never changed afterwards. What a publication learned of its files is kept beside the
// catalog (PublicationRecord), so that the next pays only for what changed.
class Publisher {
public:
    using Log = std::function<void(const QString &line)>;
    using Failure = std::variant<PublishError, CatalogError, FileError, SigningError, DeltaError>;

    // How the catalog is signed: by whom, and for how many days it is to be trusted.
    struct Signing {
        SigningIdentity identity;
        int validDays = 30;
    };
    static constexpr const char *signatureFile = "katalog.json.sig";

    Publisher(TrustPolicy policy, Log log, IconWriter writeIcon)
        : m_policy(std::move(policy)), m_log(std::move(log)), m_writeIcon(std::move(writeIcon)) {}

    // Synchronous; one file after another. The archives of an app's highest versions
    // stay unpacked until its patches are made (at most their count plus two). Relative
    // paths are taken from the working folder. `log` hears one line per checked
    // release and per app without releases. The first failure ends the run, and a
    // failed run writes no catalog (copies already made stay; a later run accepts them
    // by their digest). The files the catalog names are on the disk before the new
    // catalog and its signature replace the old pair, together; a run killed at any
    // moment leaves the old pair or the new one. Returns the catalog written to
    // "katalog.json".
    Result<Catalog, Failure> publish(const QString &source, const QString &to, const QDateTime &now) const;

    // From now on the catalog carries `serial` (above the folder's last one and at least
    // the publication time in seconds) and `expires`, and is signed into
    // "katalog.json.sig". Without, a folder's old signature is removed, since it no
    // longer matches.
    void signWith(Signing signing) { m_signing = std::move(signing); }

    // For reproducible output (SOURCE_DATE_EPOCH): `now` is then every moment the catalog
    // records. A release's day taken from its file is that of its modification time but
    // never after `now`, and in UTC, so the same files give the same catalog on any
    // machine and after any checkout.
    void setReproducible(bool reproducible) { m_reproducible = reproducible; }

    // A publication keeps, with the catalog, what it learned of each release file and
    // patch; the next carries over, unopened, whatever neither it nor its published
    // copy changed since (by the file system's identity of both). Anything in doubt is
    // checked in full. With this, everything is.
    void setCheckEverything(bool everything) { m_checkEverything = everything; }

    // A check run: every check of a publication, and nothing written at all (not the
    // folder, no temporary file inside it). `report` hears, instead, one line per
    // release and patch that would be added, changed or dropped and per app that would
    // change, what was changed by hand in the folder since the last publication, and
    // each phased release whose start would be this run's.
    void checkOnly(Log report) { m_report = std::move(report); }

    // Where the lines beside the one per release go: each patch made or left out, and
    // file modes an install will correct. Without, they are not told.
    void noteWith(Log notes) { m_notes = std::move(notes); }

    // Whether an id or version can be part of a file name inside the publication
    // folder (the rule of FileName::isUsablePart).
    static bool isSafeName(const QString &text);

private:
    struct Run;
    Result<CatalogApp, Failure> build(const Run &run, const CatalogSource::App &app) const;
    // Keeps the archive open in `keep`, when given, instead of closing it.
    Result<std::optional<Release>, Failure> build(const Run &run, const CatalogSource::App &app,
                                                  const CatalogSource::Item &item,
                                                  std::unique_ptr<OpenedArchive> *keep) const;
    void finish(const Run &run, const CatalogSource::App &app, const CatalogSource::Item &item, qint64 modified,
                Release &release) const;

    TrustPolicy m_policy;
    Log m_log;
    Log m_notes;
    Log m_report;
    IconWriter m_writeIcon;
    std::optional<Signing> m_signing;
    bool m_reproducible = false;
    bool m_checkEverything = false;
};

} // namespace kestu
