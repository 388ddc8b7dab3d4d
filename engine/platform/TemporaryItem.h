#pragma once

#include <QString>

namespace kestu {

// Owns a file or folder in the temporary folder named prefix + upper-case UUID +
// suffix, and removes it (with everything in it) when it goes out of scope, on every
// path. Nothing is created on disk by the constructor.
class TemporaryItem {
public:
    TemporaryItem(const QString &prefix, const QString &suffix = {});
    ~TemporaryItem();
    TemporaryItem(const TemporaryItem &) = delete;
    TemporaryItem &operator=(const TemporaryItem &) = delete;

    const QString &path() const { return m_path; }
    // Removes the item now; harmless when done before or when nothing exists.
    void remove();

private:
    QString m_path;
};

} // namespace kestu
