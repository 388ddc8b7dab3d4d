#pragma once

#include "PublishError.h"
#include "PublicationRecord.h"
#include "delta/DeltaError.h"
#include "bundle/InstallError.h"
#include "seal/TrustPolicy.h"
#include "catalog/Release.h"
#include "platform/FileError.h"
#include "platform/Result.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <variant>

namespace kestu {
class OpenedArchive;
}

namespace kestu::PublishedDeltas {

// A patch is published only when it is clearly smaller than the release file.
constexpr double largestShare = 0.6;
constexpr int standardCount = 3;

using Failure = std::variant<InstallError, FileError, DeltaError, PublishError>;

// The published name of the patch from `from` to `to`, inside "downloads/".
QString fileName(const QString &appID, const QString &from, const QString &to);

// Removes the scratch folders that a killed run left in the temporary folder.
void sweepLeftovers();

// Makes, proves and places in `folder`/downloads the patches to `newest` from each of
// `earlier` (all published there already, newest first), and returns them as the
// catalog lists them. A patch is proven before it is listed: applied to the old
// bundle it must give the new one file for file, byte for byte. A patch that is not
// clearly smaller than the release file is left out; one already published under its
// name is proven and kept as it is, never replaced (a link there is refused, not
// followed). `log` hears one line per patch.
//
// A patch in `known` (the last publication's record) whose two archives and published
// file are unchanged by their identity is listed as recorded, and one recorded as left
// out for its size between those two archives stays left out: neither is made or
// proven again. What this run finds goes into `learned`.
struct Options {
    QList<PublicationRecord::Patch> known;
    QList<PublicationRecord::Patch> *learned = nullptr;
    // A check run: patches are made and proven, nothing is placed in the folder, and
    // a release not copied there yet is read from here (published file → path).
    bool checkOnly = false;
    QHash<QString, QString> standIns;
    // Archives the caller has open already, by published file: used, not opened again.
    QHash<QString, OpenedArchive *> opened;
};
Result<QList<ReleaseDelta>, Failure> make(const QString &folder, const QString &appID, const QString &appName,
                                          const QString &bundleID,
                                          const Release &newest, const QList<Release> &earlier,
                                          const std::function<void(const QString &)> &log,
                                          const Options &options = {});

} // namespace kestu::PublishedDeltas
