import QtQuick
import QtQuick.Templates as T
import Kestu.Ui

// A menu item: a check mark column, the text; red when it destroys; hidden items take
// no room.
T.MenuItem {
    id: control

    // Drawn red, as an item that deletes something.
    property bool destructive: false
    // A section caption: small, secondary, not a choice.
    property bool caption: false

    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: visible ? (caption ? 22 : 26) : 0
    height: visible ? implicitHeight : 0
    leftPadding: 24
    rightPadding: 14
    hoverEnabled: true
    // The arrow keys move the focus along the items, so assistive technology follows;
    // it can choose an item as a click does.
    focusPolicy: Qt.StrongFocus
    onHighlightedChanged: if (highlighted && !caption) forceActiveFocus(Qt.TabFocusReason)
    Accessible.onPressAction: control.clicked()

    contentItem: Text {
        id: label
        text: control.text
        font.pixelSize: Fonts.px(control.caption ? 11 : 13)
        font.weight: control.caption ? Font.DemiBold : Font.Normal
        color: control.caption ? Colors.secondary
             : control.highlighted ? Colors.accentText
             : control.destructive ? Colors.failure : Colors.ink
        opacity: control.enabled || control.caption ? 1.0 : 0.4
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Symbol {
        x: 7
        anchors.verticalCenter: parent.verticalCenter
        visible: control.checked
        name: "checkmark"
        pointSize: 11
        color: control.highlighted ? Colors.accentText : Colors.ink
    }

    background: Rectangle {
        radius: 4
        color: control.highlighted && !control.caption ? Colors.accent : "transparent"
    }
}
