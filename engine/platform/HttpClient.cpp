#include "HttpClient.h"

#include "ProxyChoice.h"
#include "UserAgent.h"

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestu::HttpClient {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often an idle transfer wakes up to look at its cancel token and stall clock.
constexpr milliseconds pollInterval{100};

void initialiseCurl()
{
    // curl_global_init is not thread-safe itself; a function-local static is.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)result; // a failure shows as curl_easy_init() returning null
}

// What every transfer of the process shares: resolved names and TLS sessions, so that
// a second transfer to a server skips the lookup and resumes the first one's session.
// libcurl asks for one lock per kind of data; transfers run on several threads at once.
// Connections are not in it: libcurl 7.88 cannot share a connection cache between
// concurrent threads safely (a known bug of its share interface), so they are kept in
// the lent connection caches below instead.
class SharedTransferData {
public:
    SharedTransferData()
    {
        m_share = curl_share_init();
        if (!m_share)
            return;
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &SharedTransferData::lock);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &SharedTransferData::unlock);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, long(CURL_LOCK_DATA_DNS));
        curl_share_setopt(m_share, CURLSHOPT_SHARE, long(CURL_LOCK_DATA_SSL_SESSION));
    }
    CURLSH *share() const { return m_share; }

    // Made at the first transfer and kept to the end: a transfer on another thread
    // may still hold it while the program exits.
    static SharedTransferData &instance()
    {
        static SharedTransferData *const data = new SharedTransferData;
        return *data;
    }

private:
    static void lock(CURL *, curl_lock_data data, curl_lock_access, void *self)
    {
        static_cast<SharedTransferData *>(self)->m_locks.at(size_t(data)).lock();
    }
    static void unlock(CURL *, curl_lock_data data, void *self)
    {
        static_cast<SharedTransferData *>(self)->m_locks.at(size_t(data)).unlock();
    }

    CURLSH *m_share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
};

// Open connections live in a multi handle's connection cache. A transfer borrows one
// such cache for its whole run and gives it back, so that it is only ever used by one
// thread at a time; the one given back last is lent first, and transfers that follow
// each other reuse its connection to the same server (and its TLS session).
class ConnectionCaches {
public:
    static ConnectionCaches &instance()
    {
        static ConnectionCaches *const caches = new ConnectionCaches; // kept to the end, as above
        return *caches;
    }

    CURLM *lend()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                CURLM *multi = m_idle.back();
                m_idle.pop_back();
                return multi;
            }
        }
        return curl_multi_init();
    }

    void giveBack(CURLM *multi)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_idle.size() < maxIdle) {
                m_idle.push_back(multi);
                return;
            }
        }
        curl_multi_cleanup(multi); // closes its connections
    }

    void closeIdle()
    {
        std::vector<CURLM *> idle;
        {
            std::lock_guard lock(m_mutex);
            idle.swap(m_idle);
        }
        for (CURLM *multi : idle)
            curl_multi_cleanup(multi);
    }

private:
    // As many as transfers usually run at once (a few downloads, icons, the catalog).
    static constexpr size_t maxIdle = 8;
    std::mutex m_mutex;
    std::vector<CURLM *> m_idle;
};

struct EasyFree {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct MultiGiveBack {
    void operator()(CURLM *handle) const { ConnectionCaches::instance().giveBack(handle); }
};
struct ListFree {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// The part of an error answer's page that is kept; the rest is not fetched.
constexpr qint64 maxErrorBody = 16 * 1024;

bool isSuccessStatus(long status)
{
    return status >= 200 && status <= 299;
}

bool isRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

TransferError errorOf(CURLcode code, const char *buffer)
{
    const char *text = buffer && buffer[0] ? buffer : curl_easy_strerror(code);
    return TransferError(code, QString::fromUtf8(text).trimmed());
}

QByteArray withoutCredentials(QUrl url)
{
    // Credentials in an address would be sent as Basic authentication.
    url.setUserInfo({});
    return url.toEncoded();
}

class Transfer {
public:
    Transfer(const HttpRequest &request, const CancelToken *cancel, qint64 maxBody,
             const std::function<bool(const char *, size_t, int)> &write,
             const std::function<void(qint64, qint64)> &progress,
             const std::function<bool(const HttpResponse &)> *head = nullptr)
        : m_request(request), m_cancel(cancel), m_maxBody(maxBody), m_write(write), m_progress(progress), m_head(head)
    {
    }

    Result<HttpResponse, HttpFailure> run();

private:
    enum class Abort { none, cancelled, stalled, refused, tooLarge, errorPageCut };

    std::optional<TransferError> configure(curl_slist *&headers);
    TransferError failure(CURLcode code, const QByteArray &proxy, const QUrl &url);
    void startHop();
    void startBody();

    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    const HttpRequest &m_request;
    const CancelToken *m_cancel;
    const qint64 m_maxBody; // -1: unbounded
    const std::function<bool(const char *, size_t, int)> &m_write;
    const std::function<void(qint64, qint64)> &m_progress;
    const std::function<bool(const HttpResponse &)> *m_head;

    // Declared before the easy handle, so that the handle is gone before its connection
    // cache goes to another thread.
    std::unique_ptr<CURLM, MultiGiveBack> m_multi;
    std::unique_ptr<CURL, EasyFree> m_easy;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};

    // State of the current request in a chain of redirects. The stall clock counts the
    // bytes of each window of `stallTimeout`: a trickle is as stuck as silence.
    Clock::time_point m_windowStart;
    qint64 m_windowBytes = 0;
    Abort m_abort = Abort::none;
    bool m_bodyStarted = false;
    bool m_skipBody = false;
    bool m_hasLocation = false;
    int m_status = 0;
    qint64 m_total = -1;
    qint64 m_received = 0;
    QList<std::pair<QByteArray, QByteArray>> m_headers; // of the current answer
};

std::optional<TransferError> Transfer::configure(curl_slist *&headers)
{
    CURL *easy = m_easy.get();
    bool hasAccept = false;
    for (const auto &[name, value] : m_request.headers) {
        if (name.isEmpty() || name.contains(':') || name.contains('\r') || name.contains('\n')
            || value.contains('\r') || value.contains('\n'))
            return TransferError(CURLE_BAD_FUNCTION_ARGUMENT, QStringLiteral("Invalid request header: %1")
                                                                  .arg(QString::fromLatin1(name)));
        hasAccept = hasAccept || name.compare("Accept", Qt::CaseInsensitive) == 0;
        // "Name;" is libcurl's way to send a header with an empty value.
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        headers = curl_slist_append(headers, line.constData());
    }
    if (!hasAccept)
        headers = curl_slist_append(headers, "Accept:"); // drops libcurl's "Accept: */*"

    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent); // a header of the request's own wins
    if (CURLSH *share = SharedTransferData::instance().share())
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
    // "" lists every encoding this libcurl decodes; the write callback sees decoded bytes.
    if (m_request.acceptCompressed)
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // Redirects are followed by hand, so that https never leads to http.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = qgetenv("SSL_CERT_FILE");
    if (!caFile.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData()); // copied by libcurl
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    if (m_request.stallTimeout > milliseconds::zero())
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(m_request.stallTimeout.count()));
    // No CURLOPT_MAXFILESIZE: libcurl would hold an error answer's page to the bound
    // of the file it stands in for. onBody bounds successful answers only.
    return std::nullopt;
}

// A failure that the proxy caused names the proxy. With a proxy set, the only
// connection libcurl opens is to the proxy: a failed or timed-out connect is its.
TransferError Transfer::failure(CURLcode code, const QByteArray &proxy, const QUrl &url)
{
    const TransferError plain = errorOf(code, m_errorBuffer);
    if (proxy.isEmpty())
        return plain;
    long tunnelStatus = 0;
    curl_easy_getinfo(m_easy.get(), CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    curl_off_t connected = 0;
    curl_easy_getinfo(m_easy.get(), CURLINFO_CONNECT_TIME_T, &connected);
    const bool refused = tunnelStatus >= 300;
    const bool unreachable = code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT
        || (code == CURLE_OPERATION_TIMEDOUT && connected == 0);
    if (!refused && !unreachable)
        return plain;
    ProxyChoice::forget(url);
    return TransferError(code, plain.detail(), ProxyChoice::displayName(proxy), refused ? int(tunnelStatus) : 0);
}

void Transfer::startHop()
{
    m_errorBuffer[0] = '\0';
    m_windowStart = Clock::now();
    m_windowBytes = 0;
    m_abort = Abort::none;
    m_bodyStarted = false;
    m_skipBody = false;
    m_hasLocation = false;
    m_status = 0;
    m_total = -1;
    m_received = 0;
    m_headers.clear();
}

// The headers are complete when the first piece of body arrives.
void Transfer::startBody()
{
    m_bodyStarted = true;
    long status = 0;
    curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
    m_status = int(status);
    m_skipBody = isRedirectStatus(status) && m_hasLocation;
    curl_off_t length = -1;
    curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    m_total = length >= 0 ? qint64(length) : -1;
}

// libcurl knows a redirect's target only after the body; the Location header tells
// earlier that the body is to be skipped. Interim and proxy answers come first, so
// each status line starts afresh.
size_t Transfer::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto &t = *static_cast<Transfer *>(self);
    t.m_windowBytes += qint64(size * count);
    const QByteArrayView line(data, qsizetype(size * count));
    if (line.startsWith("HTTP/")) {
        t.m_hasLocation = false;
        t.m_headers.clear();
    } else if (line.size() > 9 && QByteArrayView(line.first(9)).compare("Location:", Qt::CaseInsensitive) == 0
               && !line.sliced(9).trimmed().isEmpty()) {
        t.m_hasLocation = true;
    }
    if (const qsizetype colon = line.indexOf(':'); colon > 0 && t.m_headers.size() < HttpResponse::maxHeaders)
        t.m_headers.append({line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
    // The end of a successful answer's header: a length above the bound fails before
    // any body is waited for.
    if (line.trimmed().isEmpty() && t.m_maxBody >= 0) {
        long status = 0;
        curl_easy_getinfo(t.m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl_easy_getinfo(t.m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (isSuccessStatus(status) && length > t.m_maxBody) {
            t.m_abort = Abort::tooLarge;
            return 0;
        }
    }
    return size * count;
}

size_t Transfer::onBody(char *data, size_t, size_t count, void *self)
{
    auto &t = *static_cast<Transfer *>(self);
    t.m_windowBytes += qint64(count);
    if (count == 0)
        return 0;
    if (!t.m_bodyStarted) {
        t.startBody();
        if (!t.m_skipBody && t.m_head && *t.m_head) {
            HttpResponse head;
            head.status = t.m_status;
            head.contentLength = t.m_total;
            head.headers = t.m_headers;
            if (!(*t.m_head)(head)) {
                t.m_abort = Abort::refused;
                return 0;
            }
        }
    }
    if (t.m_skipBody)
        return count;
    if (!isSuccessStatus(t.m_status)) {
        // An error answer's page is read only as far as anyone looks at it.
        if (t.m_received + qint64(count) > maxErrorBody) {
            t.m_abort = Abort::errorPageCut;
            return 0;
        }
    } else if (t.m_maxBody >= 0 && (t.m_received + qint64(count) > t.m_maxBody || t.m_total > t.m_maxBody)) {
        t.m_abort = Abort::tooLarge;
        return 0;
    }
    if (!t.m_write(data, count, t.m_status)) {
        t.m_abort = Abort::refused;
        return 0;
    }
    t.m_received += qint64(count);
    if (t.m_progress)
        t.m_progress(t.m_received, t.m_total);
    return count;
}

int Transfer::onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto &t = *static_cast<Transfer *>(self);
    if ((t.m_cancel && t.m_cancel->isCancelled()) || CancelToken::processCancelled()) {
        t.m_abort = Abort::cancelled;
        return 1;
    }
    const milliseconds stall = t.m_request.stallTimeout;
    if (stall > milliseconds::zero() && Clock::now() - t.m_windowStart > stall) {
        if (t.m_windowBytes < HttpRequest::stallBytes) {
            t.m_abort = Abort::stalled;
            return 1;
        }
        t.m_windowStart = Clock::now();
        t.m_windowBytes = 0;
    }
    return 0;
}

Result<HttpResponse, HttpFailure> Transfer::run()
{
    if ((m_cancel && m_cancel->isCancelled()) || CancelToken::processCancelled())
        return HttpFailure(Cancelled{});
    initialiseCurl();
    m_multi.reset(ConnectionCaches::instance().lend());
    m_easy.reset(curl_easy_init());
    CURLM *const multi = m_multi.get();
    if (!m_easy || !multi)
        return HttpFailure(errorOf(CURLE_FAILED_INIT, nullptr));

    curl_slist *headerList = nullptr;
    const auto configured = configure(headerList);
    const std::unique_ptr<curl_slist, ListFree> headers(headerList);
    if (configured)
        return HttpFailure(*configured);

    const std::optional<Clock::time_point> deadline = m_request.totalTimeout > milliseconds::zero()
        ? std::optional(Clock::now() + m_request.totalTimeout)
        : std::nullopt;
    QByteArray url = withoutCredentials(m_request.url);
    bool secure = false; // once on https, every further hop must be https too

    for (int hop = 0;; ++hop) {
        startHop();
        curl_easy_setopt(m_easy.get(), CURLOPT_URL, url.constData());
        curl_easy_setopt(m_easy.get(), CURLOPT_PROTOCOLS_STR, secure ? "https" : "http,https");
        // Chosen for each hop, as a redirect may lead to a host the proxy settings treat
        // otherwise. Set even when empty, so that libcurl does not pick one of its own.
        const QUrl hopUrl = QUrl::fromEncoded(url);
        const QByteArray proxy = ProxyChoice::forUrl(hopUrl);
        curl_easy_setopt(m_easy.get(), CURLOPT_PROXY, proxy.constData());
        if (deadline) {
            const auto left = std::chrono::duration_cast<milliseconds>(*deadline - Clock::now());
            curl_easy_setopt(m_easy.get(), CURLOPT_TIMEOUT_MS, long(std::max<qint64>(left.count(), 1)));
        }

        // The multi interface only to wake up regularly: libcurl's own wait sleeps up to
        // a second, too long for a prompt cancel.
        curl_multi_add_handle(multi, m_easy.get());
        int running = 1;
        CURLMcode multiCode = CURLM_OK;
        while (multiCode == CURLM_OK) {
            multiCode = curl_multi_perform(multi, &running);
            if (multiCode != CURLM_OK || running == 0)
                break;
            multiCode = curl_multi_poll(multi, nullptr, 0, int(pollInterval.count()), nullptr);
        }
        CURLcode code = CURLE_OK;
        if (multiCode != CURLM_OK) {
            code = CURLE_FAILED_INIT;
        } else {
            int queued = 0;
            while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy.get())
                    code = message->data.result;
            }
        }
        curl_multi_remove_handle(multi, m_easy.get());

        if (multiCode != CURLM_OK)
            return HttpFailure(TransferError(code, QString::fromUtf8(curl_multi_strerror(multiCode))));
        switch (m_abort) {
        case Abort::cancelled:
            return HttpFailure(Cancelled{});
        case Abort::stalled:
            return HttpFailure(TransferError(CURLE_OPERATION_TIMEDOUT,
                                             QStringLiteral("Operation too slow: less than %1 bytes received in %2 ms")
                                                 .arg(HttpRequest::stallBytes)
                                                 .arg(m_request.stallTimeout.count())));
        case Abort::tooLarge:
            return HttpFailure(errorOf(CURLE_FILESIZE_EXCEEDED, nullptr));
        case Abort::refused:
        case Abort::none:
            break;
        case Abort::errorPageCut:
            code = CURLE_OK; // the answer is complete enough: its status is what counts
            break;
        }
        if (code != CURLE_OK)
            return HttpFailure(failure(code, proxy, hopUrl));

        long status = 0;
        curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
        char *effective = nullptr;
        curl_easy_getinfo(m_easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
        const QUrl current = QUrl::fromEncoded(effective ? QByteArray(effective) : url);
        secure = secure || current.scheme() == QLatin1String("https");

        char *location = nullptr;
        curl_easy_getinfo(m_easy.get(), CURLINFO_REDIRECT_URL, &location);
        if (isRedirectStatus(status) && location) {
            if (hop == maxRedirects)
                return HttpFailure(TransferError(CURLE_TOO_MANY_REDIRECTS,
                                                 QStringLiteral("Maximum (%1) redirects followed").arg(maxRedirects)));
            const QUrl next = QUrl::fromEncoded(QByteArray(location));
            if (secure && next.scheme() != QLatin1String("https"))
                return HttpFailure(TransferError(CURLE_UNSUPPORTED_PROTOCOL,
                                                 QStringLiteral("Refused redirect from https to %1")
                                                     .arg(next.toString(QUrl::RemoveUserInfo))));
            url = withoutCredentials(next);
            continue;
        }

        HttpResponse response;
        response.status = int(status);
        response.finalUrl = current;
        curl_off_t length = -1;
        curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        response.contentLength = length >= 0 ? qint64(length) : -1;
        response.headers = std::move(m_headers);
        long connections = 0;
        curl_easy_getinfo(m_easy.get(), CURLINFO_NUM_CONNECTS, &connections);
        response.newConnections = int(connections);
        return response;
    }
}

} // namespace

void closeIdleConnections()
{
    ConnectionCaches::instance().closeIdle();
}

Result<HttpResponse, HttpFailure> get(const HttpRequest &request, const CancelToken *cancel)
{
    QByteArray body;
    const std::function<bool(const char *, size_t, int)> collect = [&body](const char *data, size_t size, int) {
        body.append(data, qsizetype(size));
        return true;
    };
    const std::function<void(qint64, qint64)> noProgress;
    auto result = Transfer(request, cancel, std::max<qint64>(request.maxBodySize, 0), collect, noProgress).run();
    if (result.ok())
        result->body = std::move(body);
    return result;
}

Result<HttpResponse, HttpFailure> stream(const HttpRequest &request,
                                         const std::function<bool(const char *, size_t, int)> &write,
                                         const std::function<void(qint64, qint64)> &progress,
                                         const CancelToken *cancel)
{
    return Transfer(request, cancel, request.maxBodySize, write, progress).run();
}

Result<HttpResponse, HttpFailure> stream(const HttpRequest &request,
                                         const std::function<bool(const HttpResponse &)> &head,
                                         const std::function<bool(const char *, size_t, int)> &write,
                                         const std::function<void(qint64, qint64)> &progress,
                                         const CancelToken *cancel)
{
    return Transfer(request, cancel, request.maxBodySize, write, progress, &head).run();
}

} // namespace kestu::HttpClient

namespace kestu {

QByteArray HttpResponse::header(QByteArrayView name) const
{
    for (const auto &[field, value] : headers) {
        if (QByteArrayView(field).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace kestu
