import QtQuick

// The launcher's own icon (see LauncherIcon.h), drawn sharp at any size. Hidden from
// accessibility: the name beside it says what it is.
Image {
    property real size: 64

    implicitWidth: size
    implicitHeight: size
    source: "qrc:/kestu/appicon/dk.quorelmedia.kestulauncher.svg"
    sourceSize: Qt.size(Math.ceil(size * 2), Math.ceil(size * 2))
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
    Accessible.ignored: true
}
