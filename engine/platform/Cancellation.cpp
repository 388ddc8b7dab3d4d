#include "Cancellation.h"

#include <QCoreApplication>

namespace kestu {

QString Cancelled::message() const
{
    return QCoreApplication::translate("Cancelled", "Afbrudt.");
}

} // namespace kestu
