import QtQuick
import QtQuick.Layouts
import Kestu.Model
import Kestu.Ui

// The window's content: top bar, the launcher's own update bar, filter bar, list area
// and bottom bar, with the two sheets and the confirmation dialog.
Rectangle {
    id: root

    property AppModel model
    property AppSettings settings
    property IconStore icons
    readonly property WindowState decisions: windowState

    color: Colors.grid

    // The narrowest the window may be: the filter bar fits in every language and with
    // every sort order.
    readonly property int minimumWidth: Math.max(860, Math.ceil(filterBar.neededWidth))

    WindowState {
        id: windowState
        model: root.model
    }
    ReturnPressesButtons {}

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopBar {
            Layout.fillWidth: true
            model: root.model
            settings: root.settings
        }
        Divider {}
        VezuzudiUpdateBar {
            objectName: "launcherBar"
            Layout.fillWidth: true
            visible: windowState.showsLauncherBar
            model: root.model
            decisions: windowState
        }
        Divider { visible: windowState.showsLauncherBar }
        FilterBar {
            id: filterBar
            objectName: "filterBar"
            Layout.fillWidth: true
            model: root.model
            settings: root.settings
            decisions: windowState
        }
        Divider {}
        ListArea {
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: root.model
            settings: root.settings
            icons: root.icons
            decisions: windowState
        }
        Divider {}
        BottomBar {
            Layout.fillWidth: true
            model: root.model
            decisions: windowState
        }
    }

    SheetHost {
        objectName: "settingsSheet"
        title: qsTr("Indstillinger")
        shown: root.model ? root.model.showsSettings : false
        sheetWidth: 500
        sheetHeight: 700
        onDismissed: root.model.showsSettings = false
        sheet: Component {
            SettingsSheet {
                model: root.model
                settings: root.settings
                icons: root.icons
            }
        }
    }

    SheetHost {
        objectName: "detailSheet"
        title: root.model && root.model.detailApp.name !== undefined ? root.model.detailApp.name : ""
        shown: root.model ? root.model.detailApp.appId !== undefined : false
        sheetWidth: 520
        sheetHeight: windowState.detailSheetHeight(root.height)
        onDismissed: root.model.detail = ""
        sheet: Component {
            DetailSheet {
                model: root.model
                icons: root.icons
            }
        }
    }

    ConfirmationDialog {
        objectName: "confirmation"
        model: root.model
        decisions: windowState
    }
}
