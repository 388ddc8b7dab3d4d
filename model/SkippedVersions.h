#pragma once

#include <QString>

#include <optional>

namespace kestu {

class Defaults;

// The update versions the user chose to skip, one per app id, kept in the settings.
// A skip holds for that version only: any newer release ends it.
class SkippedVersions {
public:
    explicit SkippedVersions(Defaults &defaults) : m_defaults(defaults) {}

    static inline const QString key = QStringLiteral("sprungetOver");
    // Bounds for what a settings file may hold; beyond them a record is not kept.
    static constexpr qsizetype mostApps = 256;
    static constexpr qsizetype longestText = 128;

    std::optional<QString> version(const QString &appID) const;
    bool skips(const QString &appID, const QString &version) const;
    void skip(const QString &appID, const QString &version);
    void forget(const QString &appID);

private:
    Defaults &m_defaults;
};

} // namespace kestu
