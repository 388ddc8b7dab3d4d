#include "SessionBus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>

namespace kestu::test {

bool SessionBus::isInstalled()
{
    return !QStandardPaths::findExecutable("dbus-daemon").isEmpty();
}

SessionBus::SessionBus()
{
    if (!isInstalled())
        return;
    QFile config(m_folder.filePath("bus.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                         "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                     .arg(m_folder.path())
                     .toUtf8());
    config.close();
    m_daemon.start(QStandardPaths::findExecutable("dbus-daemon"),
                   {"--nofork", "--print-address", "--config-file=" + config.fileName()});
    if (!m_daemon.waitForStarted())
        return;
    const QDeadlineTimer deadline(10000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired() && m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(50);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

SessionBus::~SessionBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }
}

} // namespace kestu::test
