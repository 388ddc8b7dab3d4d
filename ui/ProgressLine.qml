import QtQuick
import Kestu.Ui

// A thin accent progress bar: filled to `fraction`, or a sliding segment when
// indeterminate; where the desktop asks for reduced motion the segment stands still in
// the middle.
Rectangle {
    id: line

    property bool determinate: true
    property real fraction: 0
    property bool running: true
    // A screen reader hears a progress bar; its name (the block's title) says how far.
    Accessible.role: Accessible.ProgressBar
    implicitHeight: 5
    radius: height / 2
    color: Colors.primary(0.10)
    clip: true

    Rectangle {
        objectName: "fill"
        visible: line.determinate
        width: line.width * Math.max(0, Math.min(1, line.fraction))
        height: parent.height
        radius: parent.radius
        color: Colors.accent
    }
    Rectangle {
        id: segment
        objectName: "segment"
        property real slide: line.width * 0.2
        readonly property bool slides: !line.determinate && line.running && !SystemAppearance.reducedMotion
        visible: !line.determinate
        width: line.width * 0.3
        height: parent.height
        radius: parent.radius
        color: Colors.accent
        x: slides ? slide : (line.width - width) / 2
        NumberAnimation on slide {
            running: segment.slides
            from: -segment.width
            to: line.width
            duration: 1200
            loops: Animation.Infinite
        }
    }
}
