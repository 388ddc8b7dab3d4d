import QtQuick
import QtQuick.Layouts
import Kestu.Ui

// The About panel: the launcher's icon, name and version, and the publisher's credits
// with their links.
Window {
    id: about

    property IconStore icons

    title: qsTr("Om Kestu Vezuzudi")
    flags: Qt.Dialog
    width: 300
    height: content.implicitHeight + 48
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Colors.window

    Shortcut {
        sequence: "Escape"
        onActivated: about.close()
    }

    ColumnLayout {
        id: content
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        width: parent.width - 40
        spacing: 0

        LauncherIcon {
            objectName: "launcherIcon"
            Layout.alignment: Qt.AlignHCenter
            size: 64
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            text: "Kestu Vezuzudi"
            font.pixelSize: 14
            font.weight: Font.Bold
            color: Colors.ink
        }
        Text {
            objectName: "aboutVersion"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            text: qsTr("Version %1").arg(Udgiver.version)
            font.pixelSize: 11
            color: Colors.secondary
        }
        Text {
            objectName: "credits"
            Layout.fillWidth: true
            Layout.topMargin: 14
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            lineHeight: 1.25
            text: Udgiver.credits(Colors.secondary, Colors.accent)
            font.pixelSize: 11
            onLinkActivated: link => Udgiver.open(link)
            HoverHandler {
                cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }
    }
}
