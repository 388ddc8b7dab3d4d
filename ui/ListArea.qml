import QtQuick
import Kestu.Model
import Kestu.Ui

// What fills the room between the filter bar and the bottom bar: the loading or
// failure placeholder, the table, the grid, or the empty list's message.
Item {
    id: area

    property AppModel model
    property AppSettings settings
    property IconStore icons
    property WindowState decisions

    readonly property string shown: decisions ? decisions.listCase : "loading"

    // Scrolled cards and rows end at the bars: neither drawn over them nor taking
    // their clicks.
    clip: true

    EmptyState {
        objectName: "loadingState"
        anchors.fill: parent
        visible: area.shown === "loading"
        symbol: "arrow.down.circle"
        title: qsTr("Henter listen over apps …")
    }
    EmptyState {
        objectName: "failedState"
        anchors.fill: parent
        visible: area.shown === "failed"
        symbol: "wifi.exclamationmark"
        title: area.decisions ? area.decisions.failedTitle : ""
        detail: area.model ? area.model.problem : ""
        actionTitle: qsTr("Prøv igen")
        onAction: area.model.refresh()
    }
    EmptyState {
        objectName: "emptyList"
        anchors.fill: parent
        visible: area.shown === "empty"
        symbol: area.decisions ? area.decisions.emptySymbol : ""
        title: area.decisions ? area.decisions.emptyTitle : ""
    }
    Loader {
        objectName: "tableLoader"
        anchors.fill: parent
        active: area.shown === "table"
        sourceComponent: AppTable {
            model: area.model
            settings: area.settings
            icons: area.icons
        }
    }
    // Made only while shown, as the table is: a hidden grid would follow every change of
    // the list too.
    Loader {
        objectName: "appGrid"
        anchors.fill: parent
        visible: area.shown === "grid"
        active: visible
        sourceComponent: AppGrid {
            model: area.model
            icons: area.icons
        }
    }
}
