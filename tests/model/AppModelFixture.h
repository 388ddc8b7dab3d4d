/*
 * Shared fixture for the model tests. SetUp installs the test trust anchors, creates a fresh
 * settings suite, makes the apps folder and points the XDG cache, state and data folders into the
 * scratch folder. A test then adds apps to the site, serves it and calls makeModel or
 * serveAndMake, which wire in the movable clock, the recording notifier and a relaunch counter.
 * Helpers run checks to their end, wait for tasks, count requests and start app processes;
 * TearDown removes the model first, then the processes, settings and anchors.
 */
#pragma once

// The application model against a published site served over HTTPS: settings in a
// suite of their own, apps in a scratch folder, a clock the test moves.

#include "model/AppModel.h"
#include "model/AppSettings.h"
#include "desktop/Defaults.h"
#include "desktop/Notifier.h"
#include "support/Eventually.h"
#include "support/HttpsSuite.h"
#include "support/PublishedSite.h"
#include "support/TestPki.h"
#include "support/TestServer.h"
#include "support/TestTls.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace kestu::test {

using namespace std::chrono_literals;

// Records each notification instead of showing it; click and press emit the notifier's signals as
// a user's click or button would.
class RecordingNotifier : public Notifier {
public:
    struct Shown {
        QString identifier, title, body;
        QList<Action> actions;
    };
    using Notifier::notify;
    void notify(const QString &identifier, const QString &title, const QString &body,
                const QList<Action> &actions) override
    {
        shown.append({identifier, title, body, actions});
    }
    // The user clicks the notification shown under the identifier.
    void click(const QString &identifier) const { activated(identifier); }
    // The user presses a button of the notification.
    void press(const QString &identifier, const QString &action) const { actionChosen(identifier, action); }
    QList<Shown> shown;
};

// The fixed time the test clock starts at; tests compare reported check times against it.
inline const QDateTime start(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);

class AppModelTest : public HttpsSuite {
protected:
    void SetUp() override
    {
        // The anchors are set first, so that later connections to the test server are made under
        // them.
        anchors = std::make_unique<ScopedAnchors>(TestPki::shared().anchors());
        // The suite is removed before use, so that values left by an earlier run cannot reach this
        // test.
        Defaults::removeSuite(suiteName);
        defaults = std::make_unique<Defaults>(suiteName);
        settings = std::make_unique<AppSettings>(*defaults);
        // Automatic checks are off, so that a catalog fetch happens only when a test calls check.
        settings->setChecksAutomatically(false);
        settings->setNotifies(true);
        QDir().mkpath(apps());
        qputenv("XDG_CACHE_HOME", scratch.filePath("cache").toLocal8Bit());
        // The record of serials, one per test as the cache is.
        qputenv("XDG_STATE_HOME", scratch.filePath("state").toLocal8Bit());
        // The trash, the kept versions and a watching model's menu entries, beside the apps.
        qputenv("XDG_DATA_HOME", scratch.filePath("data").toLocal8Bit());
    }
    void TearDown() override
    {
        // The model goes first, while the settings, notifier and clock it was given are still
        // alive; each started process is killed and waited for before it is deleted.
        model.reset();
        for (QProcess *p : processes) {
            p->kill();
            p->waitForFinished();
            delete p;
        }
        settings.reset();
        defaults.reset();
        // The suite is removed again, so the next test starts from empty settings.
        Defaults::removeSuite(suiteName);
        anchors.reset();
    }

    QString apps() const { return scratch.filePath("Applications"); }

    AppModel &makeModel(const QUrl &address, bool watching = false)
    {
        // The scratch folder as the user's own applications folder, as the window has it.
        defaults->setValue("programmer", apps());
        // The model gets the settings, the site address and the watching flag; setOwnBundle below
        // clears its own bundle.
        model = std::make_unique<AppModel>(*settings, address, std::nullopt, watching);
        // The clock reads now on every call, so a test moves time by assigning to now.
        model->setClock([this] { return now; });
        model->setNotifier(&notifier);
        model->setOwnBundle(std::nullopt);
        model->setRelaunch([this] { ++relaunches; });
        return *model;
    }
    AppModel &serveAndMake()
    {
        site.write();
        site.serveFrom(https);
        https.start();
        return makeModel(site.address(https));
    }

    // Blocks until the model's check coroutine has finished, so results can be read on the next
    // line.
    void check(bool byUser = true) { QCoro::waitFor(model->check(byUser)); }
    bool waitIdle(const QString &id, std::chrono::milliseconds limit = 60s)
    {
        return eventually([&] { return !model->hasTask(id); }, limit);
    }
    int catalogHits() const { return https.hits(PublishedSite::catalogRoute()); }
    int downloadHits() const { return https.hits(PublishedSite::downloadsRoute()); }
    QStringList downloadsLeft() const
    {
        return QDir(model->downloads()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Owns the started process through the processes list, which TearDown kills; waits up to ten
    // seconds for a file in the temp folder named after the process id.
    QProcess *startApp(const QString &bundle, const QString &name)
    {
        auto *process = new QProcess;
        process->start(bundle + "/Contents/MacOS/" + name, {});
        EXPECT_TRUE(process->waitForStarted());
        processes.append(process);
        const QString ready = QDir::tempPath() + "/ready-" + QString::number(process->processId());
        EXPECT_TRUE(eventually([&] { return QFile::exists(ready); }, 10s)) << "the app never got ready";
        return process;
    }

    static inline const QString suiteName = "dk.quorelmedia.kestulauncher.modeltest";
    QTemporaryDir scratch;
    std::unique_ptr<ScopedAnchors> anchors;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<AppModel> model;
    PublishedSite site;
    TestServer https{authority->issueServerIdentity()};
    RecordingNotifier notifier;
    // Begins at start and is read by the model's clock on each call.
    QDateTime now = start;
    int relaunches = 0;
    QList<QProcess *> processes;
};

} // namespace kestu::test
