#pragma once

#include <QString>

namespace kestu {

// The window application's one model. (Its state and operations arrive with the window.)
class AppModel {
public:
    // The publisher's catalog, unless the bundle's Info.plist names another under
    // "KestuCatalogURL". Worked out once per process.
    static QString standardAddress();

    static constexpr const char *builtInAddress = "https://quorelmedia.dk/kestu/katalog.json";
};

} // namespace kestu
