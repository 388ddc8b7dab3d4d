// Runs the built program as a user would, for the modes that need no window.
#include <gtest/gtest.h>

#include "platform/PropertyList.h"
#include "support/ConnectProxy.h"
#include "support/Eventually.h"
#include "support/TestServer.h"
#include "support/TestTls.h"
#include "support/UsersOwnData.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace kestu::test;

namespace {

// The exit code and the output of one run, as runProgram collects them.
struct RunResult {
    int exitCode;
    QByteArray output;
};

// A catalog with no apps in `scratch`; its path.
QString emptyCatalog(const QTemporaryDir &scratch)
{
    // A minimal catalog: format 1, a publisher and an empty app list. A failed open is recorded as
    // a test failure, but the path is still returned.
    QFile catalog(scratch.filePath("katalog.json"));
    EXPECT_TRUE(catalog.open(QIODevice::WriteOnly));
    catalog.write(R"({"format":1,"publisher":{"name":"Q"},"apps":[]})");
    // QFile closes and flushes when `catalog` goes out of scope, so the returned path holds the
    // whole text by the time a caller uses it.
    return catalog.fileName();
}

// Runs the built executable and waits up to 30 seconds. A default, empty environment leaves the
// child with this process's environment. Standard output comes first in the result and standard
// error after it, so a comparison of the whole output sees both streams joined.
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
    // Other tests find Info.plist and the Frameworks folder relative to the executable, so they
    // depend on it sitting inside this bundle layout.
    EXPECT_TRUE(QString(KESTU_EXECUTABLE).endsWith("/Kestu Vezuzudi.app/Contents/MacOS/Kestulauncher"));
}

TEST(Executable, ASecondWindowStartHandsOverToTheFirstAndEnds)
{
    QTemporaryDir scratch;
    const QFile catalog(emptyCatalog(scratch));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets a window start with no display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // A private runtime folder keeps this test's instance lock and socket apart from any other
    // launcher running on the machine. The owner-only mode set below is what runtime folders are
    // expected to have.
    environment.insert("XDG_RUNTIME_DIR", scratch.filePath("run"));
    QDir().mkpath(scratch.filePath("run"));
    QFile::setPermissions(scratch.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList arguments{"-katalog", catalog.fileName(), "-programmer", scratch.filePath("Programmer")};

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(KESTU_EXECUTABLE, arguments);
    ASSERT_TRUE(first.waitForStarted());
    // The first holds the instance once its socket is there.
    for (int i = 0; i < 200 && QDir(scratch.filePath("run")).entryList({"*.socket"}, QDir::AllEntries | QDir::System).isEmpty(); ++i)
        QThread::msleep(50);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(KESTU_EXECUTABLE, arguments);
    // The second start must end on its own within 20 seconds with exit code 0, while the first
    // keeps running.
    ASSERT_TRUE(second.waitForFinished(20000)) << "the second start ends by itself";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running) << "the first goes on";

    // The first instance is ended explicitly, so it does not outlive the test and its scratch
    // folder.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(20000));
}

TEST(Executable, AWindowStartWhoseLockCannotBeTakenRunsAndSaysSo)
{
    QTemporaryDir scratch;
    const QFile catalog(emptyCatalog(scratch));
    // A folder where the lock file belongs: it cannot be opened, whoever the user is.
    QDir().mkpath(scratch.filePath("run/kestulauncher.lock"));
    // The runtime folder is owner-only, as in the test above, so the only obstacle to the lock is
    // the folder in its place.
    QFile::setPermissions(scratch.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", scratch.filePath("run"));
    // Config, cache and state also go under scratch, so this run writes nothing into the user's
    // folders.
    environment.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
    environment.insert("XDG_CACHE_HOME", scratch.filePath("cache"));
    environment.insert("XDG_STATE_HOME", scratch.filePath("state"));

    QProcess launcher;
    launcher.setProcessEnvironment(environment);
    // With -sprog da, the warning checked below is in Danish.
    launcher.start(KESTU_EXECUTABLE, {"-katalog", catalog.fileName(), "-programmer", scratch.filePath("Programmer"),
                                      "-sprog", "da"});
    ASSERT_TRUE(launcher.waitForStarted());
    // Longer than a start that gives way to a running instance would take.
    EXPECT_FALSE(launcher.waitForFinished(9000)) << "the launcher runs";
    // The warning must name the runtime folder where the lock could not be taken.
    EXPECT_TRUE(QString::fromUtf8(launcher.readAllStandardError())
                    .contains("Kestu Vezuzudi kan ikke sikre, at den kun kører én gang: " + scratch.filePath("run")));
    launcher.terminate();
    ASSERT_TRUE(launcher.waitForFinished(20000));
}

// A window started on another folder for one run keeps nothing and removes nothing of
// the user's: kept versions, partial downloads, the catalog's cache and its validators.
TEST(Executable, AWindowOnAnotherFolderLeavesTheUsersCacheAndKeptVersionsAsTheyWere)
{
    QTemporaryDir scratch;
    const QFile catalog(emptyCatalog(scratch));
    // The user's cache and data folders are printed before the run and printed again after it; the
    // two prints must be equal.
    const UsersOwnData users(scratch.filePath("cache"), scratch.filePath("data"));
    const QStringList before = users.print();
    for (const char *folder : {"run", "config", "tmp", "Programmer"})
        QDir().mkpath(scratch.filePath(folder));
    QFile::setPermissions(scratch.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // HOME, TMPDIR and every XDG folder point into scratch, so anything the run writes or removes
    // can be seen there.
    environment.insert("HOME", scratch.path());
    environment.insert("TMPDIR", scratch.filePath("tmp"));
    environment.insert("XDG_RUNTIME_DIR", scratch.filePath("run"));
    environment.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
    environment.insert("XDG_CACHE_HOME", scratch.filePath("cache"));
    environment.insert("XDG_STATE_HOME", scratch.filePath("state"));
    environment.insert("XDG_DATA_HOME", scratch.filePath("data"));

    QProcess launcher;
    launcher.setProcessEnvironment(environment);
    launcher.start(KESTU_EXECUTABLE, {"-katalog", catalog.fileName(), "-programmer", scratch.filePath("Programmer"),
                                      "-sprog", "da"});
    ASSERT_TRUE(launcher.waitForStarted());
    // The check at start has run once it has noted its moment in the settings.
    const auto checked = [&] {
        QFile settings(scratch.filePath("config/dk.quorelmedia.kestulauncher.ini"));
        return settings.open(QIODevice::ReadOnly) && settings.readAll().contains("sidstTjekket");
    };
    // The program is ended only after its start-up check has recorded itself, so the comparison
    // below covers whatever that check touched.
    EXPECT_TRUE(eventually(checked, std::chrono::seconds(30))) << "no check at start";
    launcher.terminate();
    ASSERT_TRUE(launcher.waitForFinished(20000));
    EXPECT_EQ(users.print(), before);
    // The temporary folder must also hold none of the program's own model cache after it ends.
    EXPECT_TRUE(QDir(scratch.filePath("tmp")).entryList({"kestulauncher-model-*"}, QDir::AllEntries).isEmpty())
        << "its own cache goes with it";
}

TEST(Executable, PublishWithOneOperandGoesToTheRunner)
{
    // Only the exit code is checked: 2 for -publish given the single operand kilde.json.
    const RunResult r = runProgram({"-publish", "kilde.json"});
    EXPECT_EQ(r.exitCode, 2);
}

// The libraries a run loaded, from the dynamic loader's own account (LD_DEBUG=files).
QStringList loadedLibraries(const QStringList &arguments, const QProcessEnvironment &environment)
{
    // LD_DEBUG=files makes the glibc dynamic loader report each object it loads on standard error,
    // which is read below.
    QProcessEnvironment traced = environment;
    traced.insert("LD_DEBUG", "files");
    QProcess process;
    process.setProcessEnvironment(traced);
    process.start(KESTU_EXECUTABLE, arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    QStringList loaded;
    for (const QByteArray &line : process.readAllStandardError().split('\n')) {
        // "file=<path> [<namespace>];  generating link map"; the bundle's path has blanks.
        const qsizetype at = line.indexOf("file=");
        // The search for `end` starts at `at`, so a " [" earlier on the line is ignored. When
        // "file=" is missing, `at` is -1 and the check at >= 0 rejects the line, whatever `end`
        // is.
        const qsizetype end = line.indexOf(" [", at);
        // Worked example: "file=/b/Kestu Vezuzudi.app/Contents/Frameworks/libkestu_window.so [0];
        // generating link map" gives the text from at+5 up to " [". Its last '/' section is
        // "libkestu_window.so", even though the path contains a blank.
        if (at >= 0 && end > at && line.contains("generating link map"))
            loaded.append(QString::fromUtf8(line.mid(at + 5, end - at - 5)).section('/', -1));
    }
    return loaded;
}

// One mode: the name that labels the test case, its arguments, the libraries its run must load
// (matched by exact file name), and the name prefixes that no loaded library may start with.
struct ModeLibraries {
    const char *name;
    QStringList arguments; // "CATALOG" stands for an empty catalog file
    QStringList loaded;
    QStringList notLoaded;
};

class ExecutableLibraries : public ::testing::TestWithParam<ModeLibraries> {};

// The status command starts with Qt Core and the catalog's libraries alone; the publish
// command's and the window's modules come with their own libraries, and only then.
TEST_P(ExecutableLibraries, OnlyThoseItsModeNeeds)
{
    QTemporaryDir scratch;
    const QString catalog = emptyCatalog(scratch);
    QStringList arguments = GetParam().arguments;
    // Each "CATALOG" placeholder becomes the path of the empty catalog written in scratch.
    arguments.replaceInStrings("CATALOG", catalog);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and TMPDIR point into scratch, so the traced run leaves its files there.
    environment.insert("HOME", scratch.path());
    environment.insert("TMPDIR", scratch.path());
    const QStringList loaded = loadedLibraries(arguments, environment);
    // An empty list means the loader trace produced no matching lines. Every notLoaded check would
    // then pass without testing anything.
    ASSERT_FALSE(loaded.isEmpty()) << "the loader said nothing";
    for (const QString &library : GetParam().loaded)
        EXPECT_TRUE(loaded.contains(library)) << library.toStdString() << " is not loaded";
    // notLoaded entries are prefixes. "libQt6Gui" rules out libQt6Gui.so.6 under any version
    // suffix, and "libkestu_" in the status mode rules out every one of the program's own
    // libraries.
    for (const QString &library : GetParam().notLoaded) {
        for (const QString &one : loaded)
            EXPECT_FALSE(one.startsWith(library)) << one.toStdString() << " is loaded";
    }
}

// Status must load libQt6Core.so.6 and none of the GUI, network, crypto, archive or program
// libraries. Publish must load libkestu_publish.so and libQt6Gui.so.6, but not Quick, Qml or the
// window module. The lambda names each case by its mode, so the cases show as
// Modes/ExecutableLibraries.OnlyThoseItsModeNeeds/status and …/publish.
INSTANTIATE_TEST_SUITE_P(
    Modes, ExecutableLibraries,
    ::testing::Values(
        ModeLibraries{"status",
                      {"-status", "CATALOG"},
                      {"libQt6Core.so.6"},
                      {"libQt6Quick", "libQt6Qml", "libQt6Widgets", "libQt6Gui", "libQt6DBus", "libcurl", "libcrypto",
                       "libplist", "libarchive", "libkestu_"}},
        ModeLibraries{"publish",
                      {"-publish", "CATALOG"},
                      {"libkestu_publish.so", "libQt6Gui.so.6"},
                      {"libQt6Quick", "libQt6Qml", "libkestu_window"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A copy of the executable without the bundle's Frameworks folder still reports the
// status, and says what is missing instead of opening a window.
TEST(Executable, WithoutItsWindowModuleSaysWhatIsMissing)
{
    QTemporaryDir scratch;
    // Only the MacOS folder is made, so the Contents/Frameworks folder beside it does not exist.
    const QString macos = scratch.filePath("Kestu Vezuzudi.app/Contents/MacOS");
    ASSERT_TRUE(QDir().mkpath(macos));
    ASSERT_TRUE(QFile::copy(KESTU_EXECUTABLE, macos + "/Kestulauncher"));
    const QString catalog = emptyCatalog(scratch);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", scratch.path());
    environment.insert("TMPDIR", scratch.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess status;
    status.setProcessEnvironment(environment);
    // The status mode must still succeed with no Frameworks folder at all.
    status.start(macos + "/Kestulauncher", {"-status", catalog});
    ASSERT_TRUE(status.waitForFinished(30000));
    EXPECT_EQ(status.exitCode(), 0);

    QProcess window;
    window.setProcessEnvironment(environment);
    // The window mode must end by itself with exit code 1.
    window.start(macos + "/Kestulauncher", {"-katalog", catalog, "-sprog", "da"});
    ASSERT_TRUE(window.waitForFinished(30000)) << "it ends at once";
    EXPECT_EQ(window.exitCode(), 1);
    const QString said = QString::fromUtf8(window.readAllStandardError());
    // The Danish message names the full path where the window module was looked for, inside the
    // copied bundle.
    EXPECT_TRUE(said.contains("En del af Kestu Vezuzudi (" + scratch.filePath("Kestu Vezuzudi.app/Contents/Frameworks/libkestu_window.so")
                              + ") kan ikke indlæses: "))
        << said.toStdString();
}

TEST(Executable, StatusReportInUtf8WhateverTheLocale)
{
    QTemporaryDir scratch;
    QFile catalog(scratch.filePath("katalog.json"));
    ASSERT_TRUE(catalog.open(QIODevice::WriteOnly));
    // The app name carries Æ, a letter outside ASCII, so the output shows whether it survives a C
    // locale.
    catalog.write(QString::fromUtf8(R"({"format":1,"publisher":{"name":"Q"},"apps":[
        {"id":"most","name":"Kestu Æblemost","bundleID":"dk.most","tagline":"x","releases":[]}]})")
                      .toUtf8());
    catalog.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", scratch.path());
    environment.insert("TMPDIR", scratch.path());
    // A C locale with LANGUAGE empty, so nothing in the environment asks for UTF-8. The expected
    // output is still UTF-8.
    environment.insert("LANG", "C");
    environment.insert("LC_ALL", "C");
    environment.insert("LANGUAGE", "");
    const RunResult ok = runProgram({"-status", catalog.fileName(), "-sprog", "da"}, environment);
    EXPECT_EQ(ok.exitCode, 0);
    // The line has fixed-width columns. "–" marks no installed and no latest version, since the
    // app has no releases and its status is comingSoon.
    EXPECT_EQ(QString::fromUtf8(ok.output),
              QString::fromUtf8("Kestu Æblemost   på Mac'en: –        nyeste: –        comingSoon\n"));

    // The ftp address is refused with exit code 2, and the message expected below stays Danish
    // even though -sprog en is given.
    const RunResult bad = runProgram({"-status", "ftp://quorel.example/k.json", "-sprog", "en"}, environment);
    EXPECT_EQ(bad.exitCode, 2);
    // Scripts read this line: it is the same in every language.
    EXPECT_EQ(bad.output, "FEJL: adressen kan ikke bruges: ftp://quorel.example/k.json\n");
}

TEST(Executable, StatusReportFromAnHttpsServer)
{
    TestServer::bypassProxies();
    // A test authority issues the server's certificate, and SSL_CERT_FILE below makes the child
    // trust it.
    const TrustedCertificateAuthority authority;
    TestServer server(authority.issueServerIdentity());
    server.serve("/kestu/katalog.json", R"({"format":1,"publisher":{"name":"Q"},"apps":[
        {"id":"most","name":"Most","bundleID":"dk.most","tagline":"x","releases":[
          {"version":"1.1","file":"downloads/most-1.1.dmg","size":1,"sha256":"a"}]},
        {"id":"ny","name":"Ny","bundleID":"dk.ny","tagline":"x","releases":[
          {"version":"2.0","minimumSystem":"999.1","file":"downloads/ny-2.0.dmg","size":1,"sha256":"a"}]}]})",
                 "application/json")
        .serve("/gone.json", "", "text/plain", 404)
        .start();

    QTemporaryDir home;
    // A fake installed app in the home folder's Applications folder: dk.most at version 1.0.
    QDir().mkpath(home.filePath("Applications/Most.app/Contents"));
    QFile info(home.filePath("Applications/Most.app/Contents/Info.plist"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(kestu::PropertyList::toXml(QVariantMap{{"CFBundleIdentifier", "dk.most"},
                                                      {"CFBundleShortVersionString", "1.0"}}));
    info.close();
    QTemporaryDir tmp;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("TMPDIR", tmp.path());
    environment.insert("SSL_CERT_FILE", authority.certificateFile());
    const RunResult ok = runProgram({"-status", server.url("/kestu/katalog.json").toString(), "-sprog", "da"},
                                    environment);
    EXPECT_EQ(ok.exitCode, 0);
    // Most is installed at 1.0 and the catalog offers 1.1, hence updateAvailable. Ny is not
    // installed and needs system 999.1, hence needsNewerSystem.
    EXPECT_EQ(QString::fromUtf8(ok.output),
              QString::fromUtf8("Most             på Mac'en: 1.0      nyeste: 1.1      updateAvailable\n"
                                "Ny               på Mac'en: –        nyeste: 2.0      needsNewerSystem(\"999.1\")\n"));

    // A 404 gives exit code 1, not the 2 given to the refused ftp address, and the message carries
    // the server's status code.
    const RunResult gone = runProgram({"-status", server.url("/gone.json").toString(), "-sprog", "da"}, environment);
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.output, "FEJL: Serveren svarede med fejl 404.\n");
    // The temporary folder is left empty after both runs, the failing one included.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// The executable itself follows the environment's proxy (libcurl and its share loaded
// on demand), says who it is in the bundle's version, and names a proxy that is dead.
TEST(Executable, StatusThroughTheEnvironmentsProxyNamesItselfAndTheProxy)
{
    const TrustedCertificateAuthority authority;
    TestServer server(authority.issueServerIdentity());
    server.serve("/kestu/katalog.json", R"({"format":1,"publisher":{"name":"Q"},"apps":[]})", "application/json")
        .start();
    ConnectProxy proxy;
    ASSERT_TRUE(proxy.isRunning());
    // Starting and stopping a server leaves a port with nothing listening on it, which the second
    // run uses as a dead proxy.
    TestServer closed;
    closed.start();
    const int deadPort = closed.port();
    closed.stop();
    // The version comes from Info.plist one folder above the executable, so the expected agent
    // name follows the build.
    const QString bundleInfo = QFileInfo(KESTU_EXECUTABLE).dir().filePath("../Info.plist");
    const auto info = kestu::PropertyList::readDictionary(bundleInfo);
    ASSERT_TRUE(info);
    const QString version = info->value("CFBundleShortVersionString").toString();

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        environment.remove(name);
    environment.insert("HOME", home.path());
    environment.insert("TMPDIR", home.path());
    environment.insert("SSL_CERT_FILE", authority.certificateFile());
    environment.insert("https_proxy", QString::fromLatin1(proxy.address()));
    const QStringList arguments{"-status", server.url("/kestu/katalog.json").toString(), "-sprog", "da"};
    const RunResult through = runProgram(arguments, environment);
    EXPECT_EQ(through.exitCode, 0) << through.output.toStdString();
    // The proxy must record exactly one connect: to the server's port, with agent
    // Kestulauncher/<version>. A second connect would show up joined after " | ".
    EXPECT_EQ(proxy.connects().join(" | ").toStdString(),
              QStringLiteral("127.0.0.1:%1 Kestulauncher/%2").arg(server.port()).arg(version).toStdString());

    environment.insert("https_proxy", QStringLiteral("http://127.0.0.1:%1").arg(deadPort));
    // The dead proxy gives exit code 1 and a message that names its address and port.
    const RunResult dead = runProgram(arguments, environment);
    EXPECT_EQ(dead.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(dead.output).toStdString(),
              QStringLiteral("FEJL: Proxyen 127.0.0.1:%1 svarede ikke. Tjek proxyindstillingerne.\n").arg(deadPort)
                  .toStdString());
}

// Asked to end in the middle of a download, the program cancels it, removes what it
// made, and then ends as the signal says.
class ExecutableTerminated : public ::testing::TestWithParam<int> {};

TEST_P(ExecutableTerminated, MidDownloadLeavesNothingBehind)
{
    TestServer::bypassProxies();
    const TrustedCertificateAuthority authority;
    TestServer server(authority.issueServerIdentity());
    // The one release claims 10,000,000 bytes, and the zip is served through stall with 256 KiB of
    // data, so the download is still unfinished when the signal arrives.
    server.serve("/kestu/katalog.json", R"({"format":1,"publisher":{"name":"Q"},"apps":[
        {"id":"most","name":"Most","bundleID":"dk.most","tagline":"x","releases":[
          {"version":"1.0","file":"downloads/most-1.0.zip","size":10000000,"sha256":"a"}]}]})",
                 "application/json")
        .stall("/kestu/downloads/most-1.0.zip", QByteArray(256 * 1024, 'z'), 10'000'000)
        .start();

    QTemporaryDir scratch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", scratch.filePath("home"));
    environment.insert("TMPDIR", scratch.filePath("tmp"));
    environment.insert("XDG_CACHE_HOME", scratch.filePath("cache"));
    environment.insert("XDG_STATE_HOME", scratch.filePath("state"));
    environment.insert("SSL_CERT_FILE", authority.certificateFile());
    QDir().mkpath(scratch.filePath("tmp"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(KESTU_EXECUTABLE, {"-selftest-ui", server.url("/kestu/katalog.json").toString(),
                                     scratch.filePath("Programmer")});
    ASSERT_TRUE(process.waitForStarted());

    // Wait until the unfinished download is on disk.
    const QString downloads = scratch.filePath("cache/dk.quorelmedia.kestulauncher/Hentet");
    // Collects every name anywhere under scratch that starts with "kestulauncher-" or
    // ".kestulauncher-". Hidden and system entries are included, so dot files and sockets are not
    // missed.
    auto unfinished = [&] {
        QStringList found;
        QDirIterator it(scratch.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QFileInfo(it.next()).fileName();
            if (name.startsWith(".kestulauncher-") || name.startsWith("kestulauncher-"))
                found.append(name);
        }
        return found;
    };
    // At least two such names must appear before the signal is sent. The wait is at most 200 × 50
    // ms, that is 10 seconds.
    for (int i = 0; i < 200 && unfinished().size() < 2; ++i)
        QThread::msleep(50);
    ASSERT_GE(unfinished().size(), 2) << "the download never started: " << process.readAll().toStdString();

    ::kill(pid_t(process.processId()), GetParam());
    ASSERT_TRUE(process.waitForFinished(10'000)) << "the signal did not end the program";
    // The program must end by the signal itself, so QProcess reports CrashExit, and the test
    // expects exitCode to equal the signal: 15 for SIGTERM and 2 for SIGINT on Linux.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(process.exitCode(), GetParam());
    // After the signal, no unfinished download remains anywhere under scratch.
    EXPECT_TRUE(unfinished().isEmpty()) << unfinished().join(", ").toStdString();
    EXPECT_FALSE(QDir(downloads).exists()) << "the self-test downloads into a folder of its own, not the user's cache";
}

// Each signal case gets a readable name, "term" or "interrupt", instead of a number.
INSTANTIATE_TEST_SUITE_P(Signals, ExecutableTerminated, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto &info) { return std::string(info.param == SIGTERM ? "term" : "interrupt"); });

} // namespace
