#include "desktop/Notifier.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using namespace kestu;

using kestu::test::eventually;

namespace {

// A notification server in this process, on the test's own bus: it records each call
// and answers with ids 41, 42, ...
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        int expireTimeout;
    };
    QList<Call> calls;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        Q_UNUSED(appIcon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        calls.append({appName, replacesId, summary, body, expireTimeout});
        return replacesId != 0 ? replacesId : uint(40 + calls.size());
    }
};

// A private session bus: its own dbus-daemon, with no services to start on demand.
class NotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        QFile config(dir.filePath("bus.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                             "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(dir.path())
                         .toUtf8());
        config.close();
        bus.start(daemon, {"--nofork", "--print-address", "--config-file=" + config.fileName()});
        ASSERT_TRUE(bus.waitForStarted());
        ASSERT_TRUE(eventually([&] { return bus.canReadLine() || bus.waitForReadyRead(50); }));
        address = QString::fromUtf8(bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus("service");
        QDBusConnection::disconnectFromBus("client");
        if (bus.state() != QProcess::NotRunning) {
            bus.terminate();
            if (!bus.waitForFinished(5000)) {
                bus.kill();
                bus.waitForFinished();
            }
        }
    }

    QDBusConnection connect(const QString &name) { return QDBusConnection::connectToBus(address, name); }
    void serve(FakeNotifications &server)
    {
        QDBusConnection service = connect("service");
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));
    }

    QTemporaryDir dir;
    QProcess bus;
    QString address;
};

TEST_F(NotifierTest, ShowsANotificationAndReplacesItUnderTheSameIdentifier)
{
    FakeNotifications server;
    serve(server);
    DesktopNotifier notifier(connect("client"));

    notifier.notify("opdateringer", "Noter 2.1 er klar", "Åbn Kestu Vezuzudi for at opdatere.");
    ASSERT_TRUE(eventually([&] { return notifier.shownId("opdateringer") != 0; }));
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls[0].appName, "Kestu Vezuzudi");
    EXPECT_EQ(server.calls[0].replacesId, 0u);
    EXPECT_EQ(server.calls[0].summary, "Noter 2.1 er klar");
    EXPECT_EQ(server.calls[0].body, "Åbn Kestu Vezuzudi for at opdatere.");
    EXPECT_EQ(server.calls[0].expireTimeout, -1);
    EXPECT_EQ(notifier.shownId("opdateringer"), 41u);

    notifier.notify("opdateringer", "2 opdateringer er klar", "Noter, Måler");
    ASSERT_TRUE(eventually([&] { return server.calls.size() == 2; }));
    EXPECT_EQ(server.calls[1].replacesId, 41u);
    EXPECT_EQ(server.calls[1].summary, "2 opdateringer er klar");
    EXPECT_EQ(server.calls[1].body, "Noter, Måler");

    // Another identifier is a notification of its own.
    notifier.notify("andet", "Titel", "Tekst");
    ASSERT_TRUE(eventually([&] { return server.calls.size() == 3; }));
    EXPECT_EQ(server.calls[2].replacesId, 0u);
    EXPECT_TRUE(eventually([&] { return notifier.shownId("andet") == 43u; }));
    EXPECT_EQ(notifier.shownId("opdateringer"), 41u);
}

TEST_F(NotifierTest, UsesTheSessionBusByDefault)
{
    FakeNotifications server;
    serve(server);
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    DesktopNotifier notifier;
    notifier.notify("opdateringer", "Noter 2.1 er klar", "Åbn Kestu Vezuzudi for at opdatere.");
    ASSERT_TRUE(eventually([&] { return server.calls.size() == 1; }));
    EXPECT_EQ(server.calls[0].summary, "Noter 2.1 er klar");
}

QStringList &messages()
{
    static QStringList lines;
    return lines;
}

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messages().append(message);
}

TEST_F(NotifierTest, WithoutANotificationServiceNothingHappens)
{
    QDBusConnection client = connect("client");
    ASSERT_TRUE(client.isConnected());
    messages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    {
        DesktopNotifier notifier(client);
        notifier.notify("opdateringer", "Noter 2.1 er klar", "Åbn Kestu Vezuzudi for at opdatere.");
        // A blocking round trip after it: the bus has answered the notification by then
        // (replies come in order), and the answer is handled below.
        EXPECT_TRUE(client.interface()->isServiceRegistered("org.freedesktop.DBus").value());
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(notifier.shownId("opdateringer"), 0u);
        // A notifier that goes away with a call in flight takes the call with it.
        notifier.notify("opdateringer", "x", "y");
    }
    EXPECT_TRUE(client.interface()->isServiceRegistered("org.freedesktop.DBus").value());
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST(Notifier, WithoutABusNothingHappens)
{
    DesktopNotifier notifier(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "nowhere"));
    notifier.notify("opdateringer", "Noter 2.1 er klar", "Åbn Kestu Vezuzudi for at opdatere.");
    QCoreApplication::processEvents();
    EXPECT_EQ(notifier.shownId("opdateringer"), 0u);
    QDBusConnection::disconnectFromBus("nowhere");
}

} // namespace

#include "NotifierTest.moc"
