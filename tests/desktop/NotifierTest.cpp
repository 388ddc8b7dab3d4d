#include "desktop/Notifier.h"

#include "support/Eventually.h"
#include "support/SessionBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

using namespace kestu;

using kestu::test::eventually;
using kestu::test::SessionBus;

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
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };
    QList<Call> calls;
    QStringList capabilities{"body", "icon-static"};

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        calls.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        return replacesId != 0 ? replacesId : uint(40 + calls.size());
    }
};

class NotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SessionBus::isInstalled())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus.isRunning());
        address = bus.address();
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus("service");
        QDBusConnection::disconnectFromBus("client");
    }

    QDBusConnection connect(const QString &name) { return QDBusConnection::connectToBus(address, name); }
    void serve(FakeNotifications &server)
    {
        QDBusConnection service = connect("service");
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));
    }
    // The server's signal that the user chose an action of a notification: broadcast,
    // as servers send it, to every client.
    void invoke(uint id, const QString &action)
    {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", "ActionInvoked");
        signal << id << action;
        ASSERT_TRUE(connect("service").send(signal));
    }

    SessionBus bus;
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

// The launcher's icon goes as the program's icon and as the image; the one action is
// the default one, which servers run on a click on the notification itself.
TEST_F(NotifierTest, OffersTheDefaultActionAndTheLaunchersIcon)
{
    FakeNotifications server;
    serve(server);
    DesktopNotifier notifier(connect("client"), "/opt/Kestu Vezuzudi.app/Contents/Resources/icon.png");
    notifier.notify("opdateringer", "Noter 2.1 er klar", "Noter kan opdateres fra 2.0 til 2.1.");
    ASSERT_TRUE(eventually([&] { return server.calls.size() == 1; }));
    const FakeNotifications::Call &call = server.calls[0];
    EXPECT_EQ(call.appIcon, "/opt/Kestu Vezuzudi.app/Contents/Resources/icon.png");
    EXPECT_EQ(call.hints.value("image-path").toString(),
              "file:///opt/Kestu Vezuzudi.app/Contents/Resources/icon.png");
    EXPECT_EQ(call.hints.value("desktop-entry").toString(), "dk.quorelmedia.kestulauncher");
    EXPECT_EQ(call.actions, (QStringList{"default", "Vis opdateringer"}));

    // An icon name (no bundle) goes as it is.
    DesktopNotifier named(connect("client"), "dk.quorelmedia.kestulauncher");
    named.notify("opdateringer", "x", "y");
    ASSERT_TRUE(eventually([&] { return server.calls.size() == 2; }));
    EXPECT_EQ(server.calls[1].appIcon, "dk.quorelmedia.kestulauncher");
    EXPECT_EQ(server.calls[1].hints.value("image-path").toString(), "dk.quorelmedia.kestulauncher");
}

// ActionInvoked reaches every client of the server: only the default action of an id
// this notifier was given calls back, with the identifier it was shown under.
TEST_F(NotifierTest, AClickOnItsOwnNotificationCallsBack)
{
    FakeNotifications server;
    serve(server);
    DesktopNotifier notifier(connect("client"), "icon");
    QStringList clicked;
    notifier.setActivationHandler([&](const QString &identifier) { clicked.append(identifier); });
    notifier.notify("opdateringer", "Noter 2.1 er klar", "Noter kan opdateres fra 2.0 til 2.1.");
    notifier.notify("andet", "Titel", "Tekst");
    ASSERT_TRUE(eventually([&] { return notifier.shownId("andet") == 42u; }));
    ASSERT_EQ(notifier.shownId("opdateringer"), 41u);

    // Another program's notification, and another action of ours: nothing. Signals
    // arrive in order, so once the last one has called back the others were seen.
    invoke(7, "default");
    invoke(41, "snooze");
    invoke(41, "default");
    ASSERT_TRUE(eventually([&] { return !clicked.isEmpty(); }));
    EXPECT_EQ(clicked, QStringList{"opdateringer"});

    invoke(42, "default");
    ASSERT_TRUE(eventually([&] { return clicked.size() == 2; }));
    EXPECT_EQ(clicked.last(), "andet");
}

// Buttons go only to a server that shows actions; a server without them gets the
// default action alone, as before. A button calls the action handler, not the click's.
TEST_F(NotifierTest, OffersItsActionsWhereTheServerShowsThem)
{
    const struct {
        QStringList capabilities;
        QStringList actions;
    } cases[] = {
        {{"body", "actions"}, {"default", "Vis opdateringer", "opdater-alle", "Opdater alle"}},
        {{"body"}, {"default", "Vis opdateringer"}},
    };
    for (const auto &c : cases) {
        FakeNotifications server;
        server.capabilities = c.capabilities;
        serve(server);
        DesktopNotifier notifier(connect("client"), "icon");
        notifier.notify("opdateringer", "2 opdateringer er klar", "Noter, Måler", {{"opdater-alle", "Opdater alle"}});
        ASSERT_TRUE(eventually([&] { return notifier.shownId("opdateringer") != 0; }));
        ASSERT_EQ(server.calls.size(), 1);
        EXPECT_EQ(server.calls[0].actions, c.actions);
        EXPECT_EQ(server.calls[0].body, "Noter, Måler");
        QDBusConnection::disconnectFromBus("service");
        QDBusConnection::disconnectFromBus("client");
    }

    FakeNotifications server;
    server.capabilities = {"actions"};
    serve(server);
    DesktopNotifier notifier(connect("client"), "icon");
    QStringList clicked, chosen;
    notifier.setActivationHandler([&](const QString &identifier) { clicked.append(identifier); });
    notifier.setActionHandler(
        [&](const QString &identifier, const QString &action) { chosen.append(identifier + ':' + action); });
    notifier.notify("opdateringer", "2 opdateringer er klar", "Noter, Måler", {{"opdater-alle", "Opdater alle"}});
    notifier.notify("andet", "Titel", "Tekst");
    ASSERT_TRUE(eventually([&] { return notifier.shownId("opdateringer") != 0 && notifier.shownId("andet") != 0; }));
    const uint updates = notifier.shownId("opdateringer");
    const uint other = notifier.shownId("andet");

    // An action the other notification never offered, and one nobody offered: nothing.
    invoke(other, "opdater-alle");
    invoke(updates, "snooze");
    invoke(updates, "opdater-alle");
    ASSERT_TRUE(eventually([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, QStringList{"opdateringer:opdater-alle"});
    EXPECT_TRUE(clicked.isEmpty());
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
