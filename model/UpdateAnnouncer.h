#pragma once

#include <memory>

namespace kestu {

class AppModel;
class Notifier;

// What follows a successful check: the automatic installation of updates, or else,
// after an automatic check, one notification per new version, naming the apps; a
// click on it shows the updates.
class UpdateAnnouncer {
public:
    explicit UpdateAnnouncer(AppModel &model);
    ~UpdateAnnouncer();

    void followUp(bool byUser);
    void setNotifier(Notifier *notifier);

private:
    void announce();

    AppModel &m_model;
    Notifier *m_notifier = nullptr;
    std::unique_ptr<Notifier> m_ownNotifier;
};

} // namespace kestu
