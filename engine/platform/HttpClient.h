#pragma once

#include "Cancellation.h"
#include "Result.h"
#include "TransferError.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <variant>

namespace kestu {

// One GET request. Only http and https are fetched; redirects are followed, but
// never from https to anything else. No cookies, credentials or caches.
struct HttpRequest {
    QUrl url;
    // Sent as given; nothing else is added (not even libcurl's default Accept) but the
    // program's User-Agent, which a header of that name here replaces.
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The whole transfer, redirects included; 0 = none.
    std::chrono::milliseconds totalTimeout{0};
    // Less than `stallBytes` from the server in this long fails the transfer; 0 = none.
    std::chrono::milliseconds stallTimeout{0};
    static constexpr qint64 stallBytes = 1024;
    // A larger body fails, so that a hostile server can fill neither the memory nor
    // the disk; a length header above it fails before the body. -1: no bound (stream()
    // only).
    qint64 maxBodySize = 64LL * 1024 * 1024;
    // Offers the encodings libcurl decodes (Accept-Encoding); the body arrives decoded
    // and `maxBodySize` bounds what it decodes to, so a small bomb cannot grow past it.
    bool acceptCompressed = false;
};

// The final answer after redirects.
struct HttpResponse {
    int status = 0;
    QByteArray body; // get() only
    QUrl finalUrl;
    qint64 contentLength = -1; // the length header, -1 when the server sent none
    // The answer's header fields as sent (at most `maxHeaders`).
    QList<std::pair<QByteArray, QByteArray>> headers;
    static constexpr qsizetype maxHeaders = 200;
    // Connections the final request opened; 0 when it went over one left open before.
    int newConnections = 0;
    // The first field of that name, compared without regard to case; empty when none.
    QByteArray header(QByteArrayView name) const;
};

using HttpFailure = std::variant<TransferError, Cancelled>;

// Synchronous transfers over libcurl, one easy handle each, safe on any number of
// threads at once. A raised CancelToken ends the transfer within about 0.1 s. Transfers
// go through the proxy ProxyChoice names, and share names, TLS sessions and open
// connections with the transfers before them.
namespace HttpClient {

inline constexpr int maxRedirects = 10;

// The whole body in memory. Any status is a response; the caller judges 2xx.
Result<HttpResponse, HttpFailure> get(const HttpRequest &request, const CancelToken *cancel = nullptr);

// The final answer's body goes to `write` piece by piece (returning false aborts with a
// TransferError), each piece followed by progress(received, total or -1). Bodies of
// redirect answers are skipped. Nothing is kept in memory.
Result<HttpResponse, HttpFailure> stream(const HttpRequest &request,
                                         const std::function<bool(const char *data, size_t size, int status)> &write,
                                         const std::function<void(qint64 received, qint64 total)> &progress,
                                         const CancelToken *cancel = nullptr);
// The same, and `head` sees the final answer's status, length and header fields
// before its first piece of body (returning false aborts with a TransferError). An
// answer without a body reaches only the result.
Result<HttpResponse, HttpFailure> stream(const HttpRequest &request,
                                         const std::function<bool(const HttpResponse &head)> &head,
                                         const std::function<bool(const char *data, size_t size, int status)> &write,
                                         const std::function<void(qint64 received, qint64 total)> &progress,
                                         const CancelToken *cancel = nullptr);

// Closes the connections kept open for later transfers; those of running transfers
// stay. For a server that is about to go away and waits for its clients to leave.
void closeIdleConnections();

} // namespace HttpClient

} // namespace kestu
