#pragma once

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace kestu::test {

// What lies at `path`, every entry below it with its kind, permissions and content or
// link target, links never followed: equal before and after means nothing there changed.
inline QStringList treeSnapshot(const QString &path)
{
    const auto describe = [](const QFileInfo &info) {
        QString kind = info.isSymLink() ? "link " + info.symLinkTarget() : info.isDir() ? QString("folder") : QString();
        if (kind.isEmpty()) {
            QFile file(info.filePath());
            kind = file.open(QIODevice::ReadOnly)
                       ? "file " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
                       : QString("unreadable");
        }
        return kind + " " + QString::number(int(info.permissions()), 16);
    };
    const QFileInfo top(path);
    QStringList seen{describe(top)};
    if (top.isDir() && !top.isSymLink()) {
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            seen.append(it.filePath().mid(path.size()) + ": " + describe(it.fileInfo()));
        }
    }
    seen.sort();
    return seen;
}

} // namespace kestu::test
