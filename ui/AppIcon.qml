import QtQuick
import Kestu.Ui

// An app's picture from the icon store, stretched to a square; while there is none (or
// its file turned out not to hold one), a navy gradient with the app's letter. The
// picture is read off the main thread; the placeholder is made only when it shows.
// Hidden from accessibility: the card or row around it carries the name.
Item {
    id: icon

    property IconStore store
    property string appId
    property string name
    property real size: 64

    // Read again whenever the store's pictures change (generation grows).
    readonly property url source: store && store.generation >= 0 ? store.source(appId) : ""
    readonly property bool placeholder: source.toString() === "" || picture.status === Image.Error

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        id: picture
        anchors.fill: parent
        visible: !icon.placeholder
        source: icon.source
        sourceSize: Qt.size(Math.ceil(icon.size * 2), Math.ceil(icon.size * 2))
        fillMode: Image.Stretch
        smooth: true
        mipmap: true
    }

    Loader {
        anchors.fill: parent
        active: icon.placeholder
        sourceComponent: Rectangle {
            objectName: "placeholder"
            radius: icon.size * 0.225
            gradient: Gradient {
                GradientStop { position: 0.0; color: Colors.navy }
                GradientStop { position: 1.0; color: Qt.rgba(0.031, 0.051, 0.133, 1.0) }
            }
            FontLoader {
                id: rounded
                source: "fonts/Quicksand-Bold.ttf"
            }
            Text {
                objectName: "letter"
                anchors.fill: parent
                anchors.margins: icon.size * 0.1
                text: Texts.iconLetter(icon.name)
                color: "white"
                font.family: rounded.name
                font.weight: Font.Bold
                font.pixelSize: Math.round(icon.size * 0.42)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
