#pragma once

#include "bundle/InstallError.h"
#include "catalog/CatalogError.h"
#include "platform/Cancellation.h"
#include "platform/FileError.h"
#include "platform/Result.h"
#include "platform/TransferError.h"

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <variant>

namespace kestu {

class PartialRelease;

// An error answer (CatalogError::server), a file that cannot be written or placed,
// a failed transfer, the caller's cancellation, or a body longer than the catalog says
// (InstallError::checksum: not the file the catalog describes).
using DownloadError = std::variant<CatalogError, FileError, TransferError, Cancelled, InstallError>;

// Fetches release files into local files. One downloader serves any number of
// downloads at once, each running synchronously on its caller's thread.
class Downloader {
public:
    static constexpr std::chrono::milliseconds standardStallTimeout{60'000};
    // Name prefix of the unfinished files kept beside the destination.
    static constexpr const char *partialPrefix = ".kestulauncher-download-";

    // `stallTimeout`: a transfer that receives nothing for this long fails.
    explicit Downloader(std::chrono::milliseconds stallTimeout = standardStallTimeout);
    Q_DISABLE_COPY_MOVE(Downloader)

    // Fetches `url` (http, https or a file URL) into `destination`, creating its folder.
    // Network data goes to a hidden file beside the destination that replaces it only
    // after a complete 2xx answer, so a failure before that leaves the destination as it was.
    // `progress` gets fractions up to 1.0, from the length header or else from
    // `expectedSize`, and none when neither is known; it runs on the calling thread.
    // A body larger than `expectedSize` (when it is at least 1) fails as a checksum
    // error, before the body when the length header already says so.
    Result<void, DownloadError> download(const QUrl &url, const QString &destination, qint64 expectedSize,
                                         const std::function<void(double)> &progress,
                                         const CancelToken *cancel = nullptr) const;

    // Fetches an http or https `url` into `partial`, continuing the bytes already there
    // when the server still has the same file (a range request under the validator it
    // gave for them), otherwise from the start. A stall or a broken connection is
    // continued up to `retries` times before the download fails. On success the partial
    // file holds the whole body; on failure or cancellation it keeps what arrived, for
    // the next attempt. Progress starts at the fraction already there.
    Result<void, DownloadError> resume(const QUrl &url, PartialRelease &partial, qint64 expectedSize,
                                       const std::function<void(double)> &progress,
                                       const CancelToken *cancel = nullptr, int retries = 3) const;

private:
    const std::chrono::milliseconds m_stallTimeout;
};

} // namespace kestu
