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
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: Fonts.px(14)
            font.weight: Font.Bold
            color: Colors.ink
        }
        Text {
            objectName: "aboutVersion"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            text: qsTr("Version %1").arg(Udgiver.version)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: Fonts.px(11)
            color: Colors.secondary
        }
        ColumnLayout {
            objectName: "credits"
            Layout.fillWidth: true
            Layout.topMargin: 14
            spacing: 3
            Repeater {
                model: Udgiver.creditLines.slice(0, 2)
                Text {
                    required property string modelData
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: modelData
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: Fonts.px(11)
                    color: Colors.secondary
                }
            }
            // The web site, support and privacy: each its own link, reached with Tab.
            Row {
                objectName: "creditLinks"
                Layout.alignment: Qt.AlignHCenter
                Repeater {
                    model: Udgiver.creditLinks
                    Row {
                        required property var modelData
                        required property int index
                        Text {
                            visible: index > 0
                            text: "  \u00b7  "
                            font.pixelSize: Fonts.px(11)
                            color: Colors.secondary
                        }
                        LinkText {
                            objectName: "creditLink" + index
                            text: modelData.title
                            font.pixelSize: Fonts.px(11)
                            color: Colors.accent
                            onActivated: Udgiver.open(modelData.address)
                        }
                    }
                }
            }
        }
    }
}
