#pragma once

#include <QFileDevice>
#include <QString>

namespace kestu {

// A file-system failure: what could not be done to which path, with the platform's
// own explanation (strerror or Qt's error text).
class FileError {
public:
    FileError(QString path, QString reason) : m_path(std::move(path)), m_reason(std::move(reason)) {}

    // From an errno value.
    static FileError fromErrno(const QString &path, int error);
    // From a Qt file device after a failed operation.
    static FileError fromDevice(const QFileDevice &device);

    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }
    QString message() const;

    bool operator==(const FileError &) const = default;

private:
    QString m_path;
    QString m_reason;
};

} // namespace kestu
