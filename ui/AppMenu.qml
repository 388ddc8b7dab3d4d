import QtQuick
import QtQuick.Templates as T
import Kestu.Model
import Kestu.Ui

// The ellipsis menu of an app: details, reveal, website, skipping an update or taking the
// skip back, going back to the kept version, reinstall, remove; each item in the menu
// only when the model says it applies.
T.AbstractButton {
    id: control

    property AppModel appModel
    property string appId
    property string name
    property bool canReveal
    property bool hasWebsite
    property bool canReinstall
    property bool canRemove
    // The kept version the app can go back to; empty for none.
    property string keptVersion
    property int status: -1
    readonly property bool offersUpdate: status === AppStatus.Kind.updateAvailable
    readonly property bool skipsUpdate: status === AppStatus.Kind.updateSkipped
    // Made at the first click: most cards never open their menu.
    property StyledMenu menu: null

    objectName: "appMenu"
    implicitWidth: 28
    implicitHeight: 28
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: "ellipsis"
            pointSize: 14
            color: Colors.secondary
        }
    }
    background: Rectangle {
        radius: 7
        color: control.hovered || (control.menu && control.menu.visible) ? Colors.primary(0.08) : "transparent"
    }

    HelpTip {
        property bool applies: control.hovered && !(control.menu && control.menu.visible)
        text: qsTr("Mere")
    }
    FocusRing { radius: 10 }
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTr("Mere om %1").arg(name)

    // Made afresh for each opening with only the items that apply: a hidden item would
    // still stop the arrow keys, and Return would fire it.
    onClicked: {
        if (menu)
            menu.destroy()
        menu = menuComponent.createObject(control)
        for (let i = menu.count - 1; i >= 0; --i) {
            const item = menu.itemAt(i)
            if (item.applies === false)
                menu.removeItem(item)
        }
        menu.popup(control, control.width - menu.implicitWidth, control.height + 2)
    }

    Component {
        id: menuComponent
        StyledMenu {
            objectName: "appMenuItems"
            title: control.name
            StyledMenuItem {
                objectName: "about"
                text: qsTr("Om %1").arg(control.name)
                onTriggered: control.appModel.detail = control.appId
            }
            StyledMenuItem {
                objectName: "reveal"
                property bool applies: control.canReveal
                text: qsTr("Vis i mappe")
                onTriggered: control.appModel.reveal(control.appId)
            }
            StyledMenuItem {
                objectName: "website"
                property bool applies: control.hasWebsite
                text: qsTr("Hjemmeside")
                onTriggered: control.appModel.openWebsite(control.appId)
            }
            StyledMenuSeparator { property bool applies: control.offersUpdate || control.skipsUpdate }
            StyledMenuItem {
                objectName: "skipVersion"
                property bool applies: control.offersUpdate
                text: qsTr("Spring denne version over")
                onTriggered: control.appModel.skipVersion(control.appId)
            }
            StyledMenuItem {
                objectName: "showUpdateAgain"
                property bool applies: control.skipsUpdate
                text: qsTr("Vis opdateringen igen")
                onTriggered: control.appModel.showUpdateAgain(control.appId)
            }
            StyledMenuSeparator { property bool applies: control.keptVersion !== "" }
            StyledMenuItem {
                objectName: "goBack"
                property bool applies: control.keptVersion !== ""
                text: qsTr("Gå tilbage til version %1").arg(control.keptVersion)
                onTriggered: control.appModel.askToGoBack(control.appId)
            }
            StyledMenuSeparator { property bool applies: control.canReinstall }
            StyledMenuItem {
                objectName: "reinstall"
                property bool applies: control.canReinstall
                text: qsTr("Installér igen")
                onTriggered: control.appModel.install(control.appId)
            }
            StyledMenuSeparator { property bool applies: control.canRemove }
            StyledMenuItem {
                objectName: "remove"
                property bool applies: control.canRemove
                destructive: true
                text: qsTr("Fjern %1 …").arg(control.name)
                onTriggered: control.appModel.askToUninstall(control.appId)
            }
        }
    }
}
