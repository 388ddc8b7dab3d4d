#pragma once

#include <QObject>
#include <QString>

namespace kestu {

// The status of a catalog app on this machine.
class AppStatus {
    Q_GADGET

public:
    enum class Kind { available, comingSoon, needsNewerSystem, upToDate, updateAvailable, updateSkipped };
    Q_ENUM(Kind)

    static AppStatus available() { return AppStatus(Kind::available); }
    static AppStatus comingSoon() { return AppStatus(Kind::comingSoon); }
    // Carries the minimum system of the newest release as the catalog writes it.
    static AppStatus needsNewerSystem(const QString &minimumSystem) { return AppStatus(Kind::needsNewerSystem, minimumSystem); }
    static AppStatus upToDate() { return AppStatus(Kind::upToDate); }
    static AppStatus updateAvailable() { return AppStatus(Kind::updateAvailable); }
    // An update the user chose to skip: not installed, notified or counted until a newer one.
    static AppStatus updateSkipped() { return AppStatus(Kind::updateSkipped); }

    Kind kind() const { return m_kind; }
    const QString &minimumSystem() const { return m_minimumSystem; }
    bool isInstalled() const
    {
        return m_kind == Kind::upToDate || m_kind == Kind::updateAvailable || m_kind == Kind::updateSkipped;
    }

    // The case's name as written in code ("needsNewerSystem"), for reports.
    QString caseName() const;

    bool operator==(const AppStatus &) const = default;

private:
    explicit AppStatus(Kind kind, QString minimumSystem = {}) : m_kind(kind), m_minimumSystem(std::move(minimumSystem)) {}

    Kind m_kind;
    QString m_minimumSystem;
};

size_t qHash(const AppStatus &status, size_t seed = 0);

} // namespace kestu
