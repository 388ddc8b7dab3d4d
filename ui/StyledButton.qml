import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kestu.Ui

// What the three button styles share: a label centred on a rounded fill of radius 8,
// exactly `buttonHeight` high, no platform decoration; the style draws the disabled
// state itself.
T.Button {
    id: control

    property real buttonHeight: 34
    property color fill
    property color pressedFill: fill
    property color labelColor
    property color borderColor: "transparent"
    property real sidePadding: 16
    property real pressedOpacity: 0.8
    property real disabledOpacity: 0.35
    // Whether the button takes all the width a layout offers.
    property bool fills: true

    implicitWidth: Math.ceil(contentItem.implicitWidth) + leftPadding + rightPadding
    implicitHeight: buttonHeight
    Layout.fillWidth: fills
    Layout.minimumHeight: buttonHeight
    Layout.maximumHeight: buttonHeight
    leftPadding: sidePadding
    rightPadding: sidePadding
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    opacity: !enabled ? disabledOpacity : down ? pressedOpacity : 1.0
    font.pixelSize: Fonts.px(13)
    font.weight: Font.DemiBold

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 8
        color: control.down ? control.pressedFill : control.fill
        border.width: control.borderColor.a > 0 ? 1 : 0
        border.color: control.borderColor
    }

    FocusRing { radius: 11 }

    Accessible.role: Accessible.Button
    Accessible.name: text
    // A screen reader's "Press" (the only way to press a button for someone else under
    // Wayland, where no tool may type or click for another program).
    Accessible.onPressAction: {
        if (enabled)
            clicked()
    }
}
