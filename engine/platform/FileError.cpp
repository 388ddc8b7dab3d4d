#include "FileError.h"

#include <QCoreApplication>

#include <cstring>

namespace kestu {

FileError FileError::fromErrno(const QString &path, int error)
{
    return FileError(path, QString::fromLocal8Bit(std::strerror(error)));
}

FileError FileError::fromDevice(const QFileDevice &device)
{
    return FileError(device.fileName(), device.errorString());
}

QString FileError::message() const
{
    return QCoreApplication::translate("FileError", "Filen %1 kunne ikke bruges: %2").arg(m_path, m_reason);
}

} // namespace kestu
