#pragma once

#include "entries/AppEntry.h"

#include <QList>
#include <QString>

#include <memory>

namespace kestu {

class AppModel;
class Notifier;

// What follows a successful check: the automatic installation of updates (not on a
// metered network), or else, after an automatic check, one notification per new
// version, naming the apps; a click on it shows the updates, its "Opdater alle"
// updates them. Once the updates started by itself or from that button have ended,
// one notification says what was updated and which open apps wait to be closed.
class UpdateAnnouncer {
public:
    explicit UpdateAnnouncer(AppModel &model);
    ~UpdateAnnouncer();

    void followUp(bool byUser);
    void setNotifier(Notifier *notifier);
    // The network stopped being metered: the automatic installs held back go ahead.
    void networkFreed();
    // An operation on the app has ended.
    void ended(const QString &id);

    // Whether updates are installed without asking now.
    bool installsNow() const;

private:
    // A round of updates the user did not start from the window: those started, and
    // those left because the app is open.
    struct Round {
        QList<AppEntry> started;
        QList<AppEntry> waiting;
    };

    void installUpdates();
    void updateAll();
    void join(const QList<AppEntry> &started, const QList<AppEntry> &waiting);
    void announce();
    void reportRound();
    // Where a notification may be shown now; nothing when the user wants none.
    Notifier *notifier();

    AppModel &m_model;
    Notifier *m_notifier = nullptr;
    std::unique_ptr<Notifier> m_ownNotifier;
    Round m_round;
};

} // namespace kestu
