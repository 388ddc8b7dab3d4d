#pragma once

#include <QString>

namespace kestu {

// A failed HTTP transfer: libcurl's result code and libcurl's own explanation.
// Server answers with an error status are not transfer errors; callers judge those.
class TransferError {
public:
    // `code` is a CURLcode; kept as int so that callers need not include curl.
    TransferError(int code, QString detail) : m_code(code), m_detail(std::move(detail)) {}
    // The same failure laid at a proxy's door: `proxy` ("host:port") could not be found,
    // did not answer, or answered the tunnel's request with `proxyStatus` (0: it did not).
    TransferError(int code, QString detail, QString proxy, int proxyStatus)
        : m_code(code), m_detail(std::move(detail)), m_proxy(std::move(proxy)), m_proxyStatus(proxyStatus)
    {
    }

    int code() const { return m_code; }
    // libcurl's text (its error buffer, else curl_easy_strerror); English, for the log.
    const QString &detail() const { return m_detail; }

    // The transfer ran out of time: the total time-out, or no data for too long.
    bool isTimeout() const;
    // The server's certificate or the TLS handshake failed.
    bool isTls() const;

    // The proxy that failed the transfer; empty when the fault was not a proxy's.
    const QString &proxy() const { return m_proxy; }
    int proxyStatus() const { return m_proxyStatus; }

    // The user-facing message: what happened, in the user's words, without libcurl's text.
    QString message() const;

    bool operator==(const TransferError &) const = default;

private:
    int m_code;
    QString m_detail;
    QString m_proxy;
    int m_proxyStatus = 0;
};

} // namespace kestu
