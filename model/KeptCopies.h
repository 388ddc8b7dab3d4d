#pragma once

#include "install/KeptVersions.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <optional>

namespace kestu {

// The model's view of the keep folder: which version of each app is kept, and how
// much room it all takes. Listing is quick and runs where it is asked; measuring and
// clearing walk whole bundles and run on a thread of their own. Without a root nothing
// is kept, listed or removed: a model over folders other than the user's own.
class KeptCopies : public QObject {
    Q_OBJECT

public:
    explicit KeptCopies(std::optional<QString> root, QObject *parent = nullptr);
    ~KeptCopies() override;

    // Nothing without a root.
    std::optional<KeptVersions> folder() const;
    // The kept version of the app with this bundle id.
    std::optional<QString> version(const QString &bundleID) const;
    bool isEmpty() const { return m_versions.isEmpty(); }
    // The bundle ids of the apps something is kept of.
    QStringList bundleIDs() const { return m_versions.keys(); }
    // Nothing until measured.
    std::optional<qint64> bytes() const { return m_bytes; }

    // Reads the keep folder again; `changed` when the kept versions differ.
    void refresh();
    // Removes what is kept of one app, now.
    void remove(const QString &bundleID);
    // Finishes interrupted removals, off this thread.
    QCoro::Task<> sweep();
    QCoro::Task<> measure();
    // Removes everything kept, off this thread, then lists and measures again.
    QCoro::Task<> clear();

signals:
    void changed();
    void measured();

private:
    std::optional<QString> m_root;
    QHash<QString, QString> m_versions; // bundle id -> version
    std::optional<qint64> m_bytes;
    QThreadPool m_pool;
};

} // namespace kestu
