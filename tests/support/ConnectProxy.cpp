/*
 * Starts the proxy script under python3, passing it a log path inside a temporary folder, and
 * takes the port from the first line the script prints. connects() later reads that log back.
 */
#include "ConnectProxy.h"

#include <QFile>

namespace kestu::test {

ConnectProxy::ConnectProxy(int refusingStatus)
{
    QStringList arguments{QStringLiteral(KESTU_CONNECT_PROXY_SCRIPT), m_folder.filePath(QStringLiteral("connects.log"))};
    if (refusingStatus != 0)
        arguments << QStringLiteral("--refuse") << QString::number(refusingStatus);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("python3"), arguments);
    // On a failed start, m_port stays 0, so isRunning reports false.
    if (!m_process.waitForStarted(10000))
        return;
    // Waits in slices of up to ten seconds until a whole line is buffered, or stops when a wait
    // times out.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    // A line that is not a number gives 0, the same as no proxy.
    m_port = m_process.readLine().trimmed().toInt();
}

ConnectProxy::~ConnectProxy()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

QByteArray ConnectProxy::address() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port);
}

QStringList ConnectProxy::connects() const
{
    QFile log(m_folder.filePath(QStringLiteral("connects.log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : log.readAll().split('\n')) {
        // mid(8) drops the "CONNECT " prefix, leaving "<host:port> <User-Agent>".
        if (line.startsWith("CONNECT "))
            lines << QString::fromUtf8(line.mid(8));
    }
    return lines;
}

} // namespace kestu::test
