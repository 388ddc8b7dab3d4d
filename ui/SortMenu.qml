import QtQuick
import QtQuick.Templates as T
import Kestu.Model
import Kestu.Ui

// The sort order: its title as the label; the menu lists the four orders, the current
// one marked.
T.AbstractButton {
    id: control

    property AppSettings settings
    property WindowState decisions

    // The width of the longest order's title, so that the filter bar can keep room
    // for whichever is chosen.
    readonly property real widestWidth: {
        let widest = 0
        // Measured again when the font changes (the desktop's text size can).
        titleMetrics.font
        for (const title of (decisions ? decisions.sortTitles : []))
            widest = Math.max(widest, titleMetrics.advanceWidth(title))
        return Math.ceil(sortSymbol.implicitWidth + label.spacing + widest)
    }
    readonly property FontMetrics titleMetrics: FontMetrics { font: sortTitle.font }

    implicitWidth: label.implicitWidth
    implicitHeight: 24
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    contentItem: Item {
        Row {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            Symbol {
                id: sortSymbol
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.up.arrow.down"
                pointSize: 11
                color: Colors.secondary
            }
            Text {
                id: sortTitle
                objectName: "sortTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: control.decisions ? control.decisions.sortTitle : ""
                font.pointSize: Fonts.pt(12.5 * 0.75)
                color: Colors.secondary
            }
        }
    }

    HelpTip {
        visible: control.hovered && !menu.visible
        text: qsTr("Sortér efter")
    }
    FocusRing { radius: 7 }
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTr("Sortér efter")
    Accessible.description: control.decisions ? control.decisions.sortTitle : ""

    onClicked: menu.popup(control, 0, control.height + 4)

    StyledMenu {
        id: menu
        objectName: "sortChoices"
        title: qsTr("Sortér efter")
        StyledMenuItem {
            enabled: false
            text: qsTr("Sortér efter")
            caption: true
        }
        StyledMenuItem {
            objectName: "sort0"
            text: control.decisions ? control.decisions.sortTitles[0] : ""
            checkable: true
            checked: control.settings && control.settings.sort === 0
            onTriggered: control.settings.sort = 0
        }
        StyledMenuItem {
            objectName: "sort1"
            text: control.decisions ? control.decisions.sortTitles[1] : ""
            checkable: true
            checked: control.settings && control.settings.sort === 1
            onTriggered: control.settings.sort = 1
        }
        StyledMenuItem {
            objectName: "sort2"
            text: control.decisions ? control.decisions.sortTitles[2] : ""
            checkable: true
            checked: control.settings && control.settings.sort === 2
            onTriggered: control.settings.sort = 2
        }
        StyledMenuItem {
            objectName: "sort3"
            text: control.decisions ? control.decisions.sortTitles[3] : ""
            checkable: true
            checked: control.settings && control.settings.sort === 3
            onTriggered: control.settings.sort = 3
        }
    }
}
