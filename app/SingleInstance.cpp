#include "SingleInstance.h"

#include "platform/HeldFolder.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kestu {

namespace {

constexpr QByteArrayView activate = "activate\n";

// Read once: apps this process starts later must not inherit it.
qint64 predecessor()
{
    bool ok = false;
    const qint64 pid = qEnvironmentVariable(SingleInstance::predecessorVariable).toLongLong(&ok);
    qunsetenv(SingleInstance::predecessorVariable);
    return ok && pid > 0 ? pid : 0;
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject *parent) : QObject(parent), m_name(std::move(name))
{
    m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (m_folder.isEmpty())
        m_folder = QDir::tempPath();
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock >= 0)
        ::close(m_lock);
}

SingleInstance::Claim SingleInstance::claim()
{
    const qint64 before = predecessor();
    const QString base = m_folder + u'/' + m_name;
    QDir().mkpath(m_folder);
    m_lock = ::open(QFile::encodeName(base + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock < 0)
        return Claim::unguarded;
    if (take())
        return Claim::owner;
    if (errno != EWOULDBLOCK)
        return Claim::unguarded;

    // Started by the instance that holds the lock, which is ending now: it may first
    // have to finish a check or an unpacking, so this one waits for as long as it lives.
    if (before != 0 && holder() == before) {
        const auto giveUp = std::chrono::steady_clock::now() + successionLimit;
        while (std::chrono::steady_clock::now() < giveUp) {
            QThread::msleep(50);
            if (take())
                return Claim::owner;
            if (holder() != before)
                break; // another start came in between: that one is the instance now
        }
    }

    ::close(m_lock);
    m_lock = -1;
    // The running instance may still be starting: try for a little while.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(base + QStringLiteral(".socket"));
        if (socket.waitForConnected(250)) {
            socket.write(activate.data(), activate.size());
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            break;
        }
        QThread::msleep(100);
    }
    return Claim::another;
}

// Takes the lock, notes this process in it for a successor to recognise, and listens.
bool SingleInstance::take()
{
    if (!HeldFolder::hold(m_lock))
        return false;
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(m_lock, 0) == 0)
        (void)::pwrite(m_lock, pid.constData(), size_t(pid.size()), 0);
    listen();
    return true;
}

void SingleInstance::listen()
{
    const QString socketName = m_folder + u'/' + m_name + QStringLiteral(".socket");
    // The lock is ours: a socket left by a crashed or ending instance can go.
    QLocalServer::removeServer(socketName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // One short line from a peer of the same user; anything else is dropped.
                if (peer->bytesAvailable() > 64 || !peer->canReadLine()) {
                    if (peer->bytesAvailable() > 64)
                        peer->abort();
                    return;
                }
                if (peer->readLine(64) == activate)
                    emit activationRequested();
                peer->disconnectFromServer();
            });
        }
    });
    m_server->listen(socketName);
}

// The process that noted itself in the lock; 0 when none reads.
qint64 SingleInstance::holder() const
{
    char text[32] = {};
    const ssize_t got = ::pread(m_lock, text, sizeof text - 1, 0);
    if (got <= 0)
        return 0;
    bool ok = false;
    const qint64 pid = QByteArray(text, got).trimmed().toLongLong(&ok);
    return ok ? pid : 0;
}

} // namespace kestu
