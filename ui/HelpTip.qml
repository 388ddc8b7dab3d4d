import QtQuick
import QtQuick.Templates as T
import Kestu.Ui

// The one tooltip of the style's controls: a small plate centred below (or above) the
// control it explains, kept inside the window, in both appearances. A template popup has no size
// of its own, so it takes its content's.
T.ToolTip {
    id: tip

    objectName: "helpTip"
    // Above instead, where the plate below would hide what the user looks at next (the
    // first row under the table's headers).
    property bool above: false

    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? (above ? -height - 6 : parent.height + 6) : 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    // A long message wraps instead of running across the window.
    width: Math.min(implicitWidth, 320)
    margins: 6
    delay: 600
    padding: 5
    leftPadding: 8
    rightPadding: 8
    font.pointSize: Fonts.pt(11.5 * 0.75) // 11.5 px: pixelSize takes whole numbers only
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        objectName: "tipText"
        text: tip.text
        font: tip.font
        color: Colors.ink
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        objectName: "tipPlate"
        radius: 5
        color: Colors.tipFill
        border.width: 1
        border.color: Colors.tipEdge
    }
}
