#include "TestServer.h"

#include "platform/HttpClient.h"

#include <stdexcept>

namespace kestu::test {

TestServer::TestServer() : m_server(std::make_unique<httplib::Server>()), m_scheme(QStringLiteral("http"))
{
    bind();
}

TestServer::TestServer(const TlsIdentity &identity)
    : m_server(std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get())),
      m_scheme(QStringLiteral("https"))
{
    if (!m_server->is_valid())
        throw std::runtime_error("TestServer: TLS context refused the certificate");
    bind();
}

// Bound (and listening) from the start, so that url() works while routes are registered;
// connections wait in the backlog until start().
void TestServer::bind()
{
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("TestServer: cannot bind 127.0.0.1");
}

TestServer::~TestServer()
{
    stop();
}

TestServer &TestServer::on(const std::string &pattern, Handler handler)
{
    m_server->Get(pattern, [this, pattern, handler = std::move(handler)](const httplib::Request &request,
                                                                         httplib::Response &response) {
        {
            std::lock_guard lock(m_mutex);
            ++m_hits[pattern];
        }
        handler(request, response);
    });
    return *this;
}

TestServer &TestServer::serve(const std::string &path, const QByteArray &body, const std::string &contentType,
                              int status)
{
    return on(path, [body, contentType, status](const httplib::Request &, httplib::Response &response) {
        response.status = status;
        response.set_content(body.constData(), size_t(body.size()), contentType);
    });
}

TestServer &TestServer::serveWithoutLength(const std::string &path, const QByteArray &body,
                                           const std::string &contentType)
{
    return on(path, [body, contentType](const httplib::Request &, httplib::Response &response) {
        response.set_chunked_content_provider(contentType, [body](size_t, httplib::DataSink &sink) {
            // Several pieces, so that a client sees the body grow.
            constexpr qsizetype piece = 16 * 1024;
            for (qsizetype at = 0; at < body.size(); at += piece) {
                if (!sink.write(body.constData() + at, size_t(std::min(piece, body.size() - at))))
                    return false;
            }
            sink.done();
            return true;
        });
    });
}

TestServer &TestServer::redirect(const std::string &path, const QUrl &target, int status)
{
    const std::string location = target.toEncoded().toStdString();
    return on(path, [location, status](const httplib::Request &, httplib::Response &response) {
        response.set_redirect(location, status);
    });
}

TestServer &TestServer::hang(const std::string &path)
{
    return on(path, [this](const httplib::Request &, httplib::Response &response) {
        holdUntilStopped();
        response.status = 503;
    });
}

TestServer &TestServer::stall(const std::string &path, const QByteArray &firstPart, qint64 declaredLength)
{
    return on(path, [this, firstPart, declaredLength](const httplib::Request &, httplib::Response &response) {
        response.set_content_provider(size_t(declaredLength), "application/octet-stream",
                                      [this, firstPart](size_t offset, size_t, httplib::DataSink &sink) {
                                          if (offset == 0 && !firstPart.isEmpty())
                                              return sink.write(firstPart.constData(), size_t(firstPart.size()));
                                          holdUntilStopped();
                                          return false;
                                      });
    });
}

TestServer &TestServer::trickle(const std::string &path, const QByteArray &piece, std::chrono::milliseconds interval)
{
    return on(path, [this, piece, interval](const httplib::Request &, httplib::Response &response) {
        response.set_chunked_content_provider("application/octet-stream",
                                              [this, piece, interval](size_t, httplib::DataSink &sink) {
                                                  if (holdUntilStopped(interval))
                                                      return false;
                                                  return sink.write(piece.constData(), size_t(piece.size()));
                                              });
    });
}

TestServer &TestServer::cutAfter(const std::string &path, const QByteArray &body, qint64 bytes)
{
    return on(path, [body, bytes](const httplib::Request &, httplib::Response &response) {
        response.set_content_provider(size_t(body.size()), "application/octet-stream",
                                      [body, bytes](size_t offset, size_t, httplib::DataSink &sink) {
                                          if (qint64(offset) >= bytes)
                                              return false; // drops the connection
                                          return sink.write(body.constData() + offset, size_t(bytes) - offset);
                                      });
    });
}

TestServer &TestServer::declaring(const std::string &path, const QByteArray &body, qint64 declaredLength)
{
    return on(path, [body, declaredLength](const httplib::Request &, httplib::Response &response) {
        response.set_content_provider(size_t(declaredLength), "application/octet-stream",
                                      [body](size_t offset, size_t, httplib::DataSink &sink) {
                                          if (qint64(offset) >= body.size())
                                              return false;
                                          return sink.write(body.constData() + offset, size_t(body.size()) - offset);
                                      });
    });
}

void TestServer::start()
{
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only reaches a server that is already running.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestServer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    if (m_port > 0 && !m_thread.joinable())
        start(); // cpp-httplib closes its socket only when it stops a running server
    if (m_thread.joinable()) {
        // The server waits for its clients' open connections to fall idle; the
        // program's own are closed, not left for the server's keep-alive time.
        HttpClient::closeIdleConnections();
        m_server->stop();
        m_thread.join();
        m_port = 0;
    }
}

void TestServer::bypassProxies()
{
    for (const char *name : {"no_proxy", "NO_PROXY"}) {
        QByteArray value = qgetenv(name);
        value += value.isEmpty() ? "127.0.0.1,localhost" : ",127.0.0.1,localhost";
        qputenv(name, value);
    }
}

QUrl TestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(m_scheme).arg(m_port).arg(path));
}

int TestServer::hits(const std::string &pattern) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_hits.find(pattern);
    return found == m_hits.end() ? 0 : found->second;
}

bool TestServer::holdUntilStopped(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_stopped.wait_for(lock, limit, [this] { return m_stopping; });
}

} // namespace kestu::test
