import QtQuick
import QtQuick.Templates as T
import Kestu.Ui

// One segment of the layout switch: a symbol, raised on a light fill when chosen; to
// assistive technology one of two radio buttons, named by its tooltip.
T.RadioButton {
    id: control

    property string symbol
    property string title
    property bool isChosen

    implicitWidth: 34
    implicitHeight: 24
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    checked: isChosen

    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: control.symbol
            pointSize: 12.5
            color: control.isChosen ? Colors.ink : Colors.secondary
        }
    }
    background: ChosenFill {
        radius: 6
        visible: control.isChosen
    }

    HelpTip {
        visible: control.hovered
        text: control.title
    }

    FocusRing { radius: 9 }

    Accessible.name: title
}
