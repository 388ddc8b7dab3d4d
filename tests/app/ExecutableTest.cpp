// Runs the built program as a user would, for the modes that need no window.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct RunResult {
    int exitCode;
    QByteArray output;
};

RunResult runProgram(const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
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

TEST(Executable, StatusReportInUtf8WhateverTheLocale)
{
    QTemporaryDir scratch;
    QFile catalog(scratch.filePath("katalog.json"));
    ASSERT_TRUE(catalog.open(QIODevice::WriteOnly));
    catalog.write(QString::fromUtf8(R"({"format":1,"publisher":{"name":"Q"},"apps":[
        {"id":"most","name":"Kestu Æblemost","bundleID":"dk.most","tagline":"x","releases":[]}]})")
                      .toUtf8());
    catalog.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", scratch.path());
    environment.insert("TMPDIR", scratch.path());
    environment.insert("LANG", "C");
    environment.insert("LC_ALL", "C");
    environment.insert("LANGUAGE", "");
    const RunResult ok = runProgram({"-status", catalog.fileName(), "-sprog", "da"}, environment);
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(ok.output),
              QString::fromUtf8("Kestu Æblemost   på Mac'en: –        nyeste: –        comingSoon\n"));

    const RunResult bad = runProgram({"-status", "ftp://quorel.example/k.json", "-sprog", "en"}, environment);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.output, "ERROR: the address cannot be used: ftp://quorel.example/k.json\n");
}

} // namespace
