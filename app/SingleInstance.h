#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;

namespace kestu {

// One window application per user: the first start holds a lock and listens; a later
// start finds the lock taken, asks the running one to come to the front, and ends.
// A successor that this instance started (a restart in another language, or into a
// new copy of itself) instead waits for it to end and then takes over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        owner,     // this is the one instance from now on
        another,   // another runs and has been asked to come to the front
        unguarded, // the lock cannot be had at all (its folder cannot be written)
    };
    // Names the process that a successor waits for (set by whoever starts it).
    static constexpr const char *predecessorVariable = "KESTU_PREDECESSOR";
    // How long a successor waits for the instance that started it to end.
    static constexpr std::chrono::minutes successionLimit{10};

    // `name` tells the instances of one program apart; the lock and the socket live in
    // the user's runtime folder (private to the user), else the temporary folder.
    explicit SingleInstance(QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim();

    // Where the lock and the socket live.
    const QString &lockFolder() const { return m_folder; }


signals:
    // Another start asked this instance to come to the front.
    void activationRequested();

private:
    bool take();
    void listen();
    qint64 holder() const;

    QString m_folder;
    QString m_name;
    int m_lock = -1;
    QLocalServer *m_server = nullptr;
};

} // namespace kestu
