import QtQuick
import QtQuick.Templates as T
import Kestu.Ui

// One filter tab: its title and count; the count on an accent capsule when it
// highlights. A tab to assistive technology, selected while chosen.
T.TabButton {
    id: control

    property string title
    property int count
    property bool isChosen
    property bool highlights

    readonly property color tint: isChosen ? Colors.ink : Colors.secondary

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 28
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    checked: isChosen

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Text {
                objectName: "tabTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: control.title
                font.pointSize: Fonts.pt(12.5 * 0.75)
                font.weight: control.isChosen ? Font.DemiBold : Font.Normal
                color: control.tint
            }
            Rectangle {
                objectName: "tabCount"
                anchors.verticalCenter: parent.verticalCenter
                readonly property alias text: number.text
                readonly property alias textColor: number.color
                implicitWidth: control.highlights ? Math.max(18, number.implicitWidth + 12) : number.implicitWidth
                implicitHeight: Math.max(16, number.implicitHeight)
                radius: height / 2
                color: control.highlights ? Colors.accent : "transparent"
                Text {
                    id: number
                    anchors.centerIn: parent
                    text: control.count
                    font.pixelSize: Fonts.px(11)
                    font.weight: Font.DemiBold
                    color: control.highlights ? Colors.accentText : Colors.secondary
                }
            }
        }
    }
    background: ChosenFill {
        radius: 7
        visible: control.isChosen
    }

    FocusRing { radius: 10 }

    Accessible.name: title + " " + count
    Accessible.onPressAction: control.clicked()
}
