#pragma once

// The model's enumerations under their QML names. QML reaches keys that begin with a
// lower-case letter only through the enumeration's name, so views write
// `AppStatus.Kind.updateAvailable`, `Activity.Kind.downloading`,
// `Question.Kind.uninstall`, `Settings.SortOrder.newest`, `VisibleList.Filter.updates`.

#include "Activity.h"
#include "SettingsTypes.h"
#include "VisibleList.h"
#include "entries/AppStatus.h"

#include <QtQml/qqml.h>

namespace kestu::qml {

namespace AppStatusNames {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(kestu::AppStatus)
QML_NAMED_ELEMENT(AppStatus)
} // namespace AppStatusNames

namespace ActivityNames {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(kestu::Activity)
QML_NAMED_ELEMENT(Activity)
} // namespace ActivityNames

namespace QuestionNames {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(kestu::Question)
QML_NAMED_ELEMENT(Question)
} // namespace QuestionNames

namespace SettingsNames {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(kestu::SettingsEnums)
QML_NAMED_ELEMENT(Settings)
} // namespace SettingsNames

namespace FilterNames {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(kestu::FilterEnum)
QML_NAMED_ELEMENT(VisibleList)
} // namespace FilterNames

} // namespace kestu::qml
