#include "TemporaryItem.h"

#include "FileTree.h"

#include <QDir>
#include <QUuid>

namespace kestu {

TemporaryItem::TemporaryItem(const QString &prefix, const QString &suffix)
    : m_path(QDir::tempPath() + u'/' + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix)
{
}

TemporaryItem::~TemporaryItem()
{
    remove();
}

void TemporaryItem::remove()
{
    FileTree::remove(m_path);
}

} // namespace kestu
