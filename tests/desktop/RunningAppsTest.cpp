#include "desktop/RunningApps.h"

#include "support/TestBundle.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

using namespace kestu;
using kestu::test::TestBundle;

namespace {

// A script app that quits on SIGTERM, and one that ignores it. Each says "ready" once
// its trap is set.
const QByteArray quitsOnTerm = "#!/bin/sh\ntrap 'exit 0' TERM\necho ready\nwhile :; do sleep 0.05; done\n";
const QByteArray ignoresTerm = "#!/bin/sh\ntrap '' TERM\necho ready\nwhile :; do sleep 0.05; done\n";

// Polls until `done` holds or ten seconds have passed; the result says which.
template <typename F>
bool pollUntil(F done)
{
    const QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

class RunningAppsTest : public ::testing::Test {
protected:
    // Starts the bundle's program as the desktop would, by its path.
    void start(QProcess &process, const TestBundle &bundle, const QStringList &arguments = {})
    {
        process.start(bundle.file(bundle.executable()), arguments);
        ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    }
    // Starts a script app and waits until it can take signals as it means to.
    void startReady(QProcess &process, const TestBundle &bundle)
    {
        start(process, bundle);
        ASSERT_TRUE(pollUntil([&] { return process.canReadLine() || process.waitForReadyRead(50); }));
        ASSERT_EQ(process.readLine(), "ready\n");
    }
    void stop(QProcess &process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QTemporaryDir dir;
};

TEST_F(RunningAppsTest, AScriptAppIsFoundByItsBundleAndStopsOnTerminate)
{
    TestBundle notes(dir.path(), {.name = "Noter", .files = {}});
    notes.write(notes.executable(), quitsOnTerm);
    const TestBundle other(dir.path(), {.name = "Maaler"});

    QProcess process;
    startReady(process, notes);
    ASSERT_FALSE(HasFatalFailure());
    const qint64 pid = process.processId();

    EXPECT_TRUE(RunningApps::find(notes.path()).contains(pid));
    EXPECT_FALSE(RunningApps::find(other.path()).contains(pid));
    EXPECT_TRUE(RunningApps::find(dir.path() + "/Nothing.app").isEmpty());
    EXPECT_TRUE(RunningApps::isRunning(pid));

    // The same bundle named through a link and with a trailing slash.
    ASSERT_TRUE(QFile::link(notes.path(), dir.path() + "/Genvej.app"));
    EXPECT_TRUE(RunningApps::find(dir.path() + "/Genvej.app").contains(pid));
    EXPECT_TRUE(RunningApps::find(notes.path() + "/").contains(pid));

    EXPECT_TRUE(RunningApps::terminate(pid));
    EXPECT_TRUE(pollUntil([&] { return !RunningApps::isRunning(pid); }));
    EXPECT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "quit by its own trap, not killed";
    EXPECT_FALSE(RunningApps::find(notes.path()).contains(pid));
}

TEST_F(RunningAppsTest, AnAppThatIgnoresTerminateKeepsRunning)
{
    TestBundle stubborn(dir.path(), {.name = "Staedig"});
    stubborn.write(stubborn.executable(), ignoresTerm);
    QProcess process;
    startReady(process, stubborn);
    ASSERT_FALSE(HasFatalFailure());
    const qint64 pid = process.processId();
    ASSERT_TRUE(RunningApps::find(stubborn.path()).contains(pid));

    EXPECT_TRUE(RunningApps::terminate(pid));
    EXPECT_FALSE(process.waitForFinished(1000));
    EXPECT_TRUE(RunningApps::isRunning(pid));
    EXPECT_TRUE(RunningApps::find(stubborn.path()).contains(pid));
    stop(process);
    EXPECT_FALSE(RunningApps::isRunning(pid));
}

TEST_F(RunningAppsTest, ABinaryAppIsFoundByItsExecutable)
{
    const TestBundle timer(dir.path(), {.name = "Timer"});
    const QString executable = timer.file(timer.executable());
    ASSERT_TRUE(QFile::remove(executable));
    ASSERT_TRUE(QFile::copy("/bin/sleep", executable));
    ASSERT_TRUE(QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcess process;
    start(process, timer, {"30"});
    ASSERT_FALSE(HasFatalFailure());
    const qint64 pid = process.processId();
    EXPECT_EQ(RunningApps::find(timer.path()), QList<qint64>{pid});
    stop(process);
    EXPECT_TRUE(RunningApps::find(timer.path()).isEmpty());
}

TEST_F(RunningAppsTest, AProcessThatOnlyReadsAFileOfTheBundleIsNotTheApp)
{
    TestBundle notes(dir.path(), {.name = "Noter"});
    notes.write(notes.executable(), quitsOnTerm);
    // Programs that name files of the bundle, the app's own program among them.
    for (const QString &file : {notes.file(TestBundle::resource), notes.file(notes.executable())}) {
        QProcess reader;
        reader.start("tail", {"-f", file});
        ASSERT_TRUE(reader.waitForStarted());
        EXPECT_FALSE(RunningApps::find(notes.path()).contains(reader.processId())) << file.toStdString();
        stop(reader);
    }
    // A shell given the script by hand is the app only when it is the "#!" interpreter.
    QProcess shell;
    shell.start("/bin/sh", {notes.file(notes.executable())});
    ASSERT_TRUE(shell.waitForStarted());
    EXPECT_TRUE(RunningApps::find(notes.path()).contains(shell.processId()));
    stop(shell);
}

TEST_F(RunningAppsTest, ThisProcessAndZombiesAreNeverRunningApps)
{
    EXPECT_FALSE(RunningApps::terminate(::getpid()));
    EXPECT_FALSE(RunningApps::terminate(0));
    EXPECT_FALSE(RunningApps::terminate(1));
    EXPECT_FALSE(RunningApps::terminate(-1));
    EXPECT_FALSE(RunningApps::isRunning(0));
    EXPECT_FALSE(RunningApps::isRunning(1LL << 40));
    EXPECT_TRUE(RunningApps::isRunning(::getpid()));
    EXPECT_TRUE(RunningApps::find("/").isEmpty());

    // A child that has ended but is not yet reaped.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    EXPECT_TRUE(pollUntil([&] {
        QFile stat(QString("/proc/%1/stat").arg(child));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    }));
    EXPECT_FALSE(RunningApps::isRunning(child));
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(RunningApps::isRunning(child));
}

} // namespace
