#include "AppModel.h"

#include "platform/MainBundle.h"

namespace kestu {

QString AppModel::standardAddress()
{
    static const QString address = [] {
        const QVariant configured = MainBundle::info().value(QStringLiteral("KestuCatalogURL"));
        if (configured.typeId() == QMetaType::QString)
            return configured.toString();
        return QString::fromLatin1(builtInAddress);
    }();
    return address;
}

} // namespace kestu
