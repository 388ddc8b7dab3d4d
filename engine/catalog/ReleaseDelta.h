#pragma once

#include <QJsonObject>
#include <QString>

namespace kestu {

// A patch published beside a release: it turns the installed copy of version `from`
// into the release. Read, downloaded and checked like the release file itself.
struct ReleaseDelta {
    QString from;
    QString file;
    qint64 size = 0;
    QString sha256;

    QJsonObject toJson() const;

    bool operator==(const ReleaseDelta &) const = default;
};

size_t qHash(const ReleaseDelta &delta, size_t seed = 0);

} // namespace kestu
