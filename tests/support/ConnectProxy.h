#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace kestu::test {

// A forward proxy in a process of its own on 127.0.0.1 (tests/support/connect_proxy.py):
// it tunnels CONNECT requests and logs each one, so that a test can tell that a
// transfer went through it, and how many connections it took. With a refusing status
// it answers every CONNECT with that status.
class ConnectProxy {
public:
    explicit ConnectProxy(int refusingStatus = 0);
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy &) = delete;
    ConnectProxy &operator=(const ConnectProxy &) = delete;

    bool isRunning() const { return m_port != 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>", as a proxy variable or the desktop names it.
    QByteArray address() const;
    // The tunnels asked for so far: "<host:port> <User-Agent>" each.
    QStringList connects() const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};

} // namespace kestu::test
