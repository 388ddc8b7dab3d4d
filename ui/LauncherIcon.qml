import QtQuick

// The launcher's own icon (see LauncherIcon.h), drawn sharp at any size. Hidden from
// accessibility: the name beside it says what it is.
Item {
    id: icon

    property real size: 64
    readonly property alias status: picture.status
    readonly property alias source: picture.source
    readonly property alias sourceSize: picture.sourceSize

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        id: picture
        anchors.fill: parent
        source: "qrc:/kestu/appicon/dk.quorelmedia.kestulauncher.svg"
        sourceSize: Qt.size(Math.ceil(icon.size * 2), Math.ceil(icon.size * 2))
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
}
