import QtQuick
import Kestu.Ui

// A small indeterminate progress indicator: a ring with a turning gap. Where the
// desktop asks for reduced motion the ring stands still, its gap at the top right.
Item {
    id: spinner
    readonly property bool turns: visible && !SystemAppearance.reducedMotion
    implicitWidth: 16
    implicitHeight: 16

    Canvas {
        id: ring
        objectName: "spinnerRing"
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 2
            ctx.strokeStyle = Colors.secondary
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 1.5, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        property real angle: 0
        rotation: spinner.turns ? angle : 0
        NumberAnimation on angle {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.turns
        }
    }
}
