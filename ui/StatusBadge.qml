import QtQuick
import Kestu.Ui

// The entry's status as a dot and its text on a tinted capsule.
Rectangle {
    id: badge

    // An AppEntry, as the model gives it.
    property var entry

    readonly property string status: Texts.statusCase(entry)
    readonly property bool isUpdate: status === "updateAvailable"
    readonly property color badgeColor: {
        switch (status) {
        case "updateAvailable": return Colors.accent
        case "upToDate": return Colors.installed
        // A skipped update asks nothing of the user: neutral, not "installed, newest".
        case "needsNewerSystem": return Colors.warning
        case "comingSoon": return Colors.faded(Colors.secondaryText, 0.6)
        default: return Colors.secondaryText
        }
    }
    readonly property real capsuleOpacity: isUpdate ? 0.14 : 0.10

    Accessible.role: Accessible.StaticText
    Accessible.name: Texts.statusTitle(entry)

    implicitWidth: 7 + 6 + title.implicitWidth + 18
    implicitHeight: 22
    radius: height / 2
    color: Colors.faded(badgeColor, capsuleOpacity)

    Rectangle {
        objectName: "dot"
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        width: 7
        height: 7
        radius: 3.5
        color: badge.badgeColor
    }
    Text {
        id: title
        objectName: "title"
        x: 9 + 7 + 6
        anchors.verticalCenter: parent.verticalCenter
        text: Texts.statusTitle(badge.entry)
        font.pointSize: Fonts.pt(11.5 * 0.75) // 11.5 px: pixelSize takes whole numbers only
        font.weight: Font.Medium
        color: badge.isUpdate ? Colors.accent : Colors.secondary
    }
}
