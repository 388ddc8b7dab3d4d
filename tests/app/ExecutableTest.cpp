// Runs the built program as a user would, for the modes that need no window.
#include <gtest/gtest.h>

#include <QProcess>

namespace {

struct RunResult {
    int exitCode;
    QByteArray output;
};

RunResult runProgram(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(KESTU_EXECUTABLE);
    process.setArguments(arguments);
    process.start();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput() + process.readAllStandardError()};
}

TEST(Executable, LivesInItsBundle)
{
    EXPECT_TRUE(QString(KESTU_EXECUTABLE).endsWith("/Kestu Vezuzudi.app/Contents/MacOS/Kestulauncher"));
}

TEST(Executable, PublishWithOneOperandGoesToTheRunner)
{
    const RunResult r = runProgram({"-publish", "kilde.json"});
    EXPECT_EQ(r.exitCode, 2);
}

} // namespace
