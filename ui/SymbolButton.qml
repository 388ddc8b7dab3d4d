import QtQuick
import QtQuick.Templates as T
import Kestu.Ui

// A square icon button: the symbol at 14 points on a rounded square that lights up
// under the pointer; `help` is its tooltip and accessible name. `clicked` is its action.
T.AbstractButton {
    id: control

    property string symbol
    property string help
    property real size: 30
    // The symbol's colour: the surrounding text colour unless told.
    property color color: Colors.ink
    readonly property bool hovering: hovered

    implicitWidth: size
    implicitHeight: size
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: control.symbol
            color: control.color
            pointSize: 14
        }
    }
    background: Rectangle {
        radius: 7
        color: control.hovering ? Colors.primary(0.10) : "transparent"
    }

    HelpTip {
        visible: control.hovering && control.help !== ""
        text: control.help
    }

    FocusRing { radius: 10 }

    Accessible.role: Accessible.Button
    Accessible.name: help
}
