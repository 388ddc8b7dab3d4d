import QtQuick
import QtQuick.Layouts
import Kestu.Ui

// A row of the settings window: title and, when given, a wrapping detail line and a
// note (that the administrator has set it); the control at the trailing edge; both
// centred in a row of at least 42.
Item {
    id: row

    property string title
    property string detail
    property string note
    default property alias control: holder.data

    Layout.fillWidth: true
    implicitWidth: texts.implicitWidth + holder.implicitWidth + 12 + 28
    implicitHeight: Math.max(42, texts.implicitHeight + 18)

    ColumnLayout {
        id: texts
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.right: holder.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            Layout.fillWidth: true
            text: row.title
            font.pixelSize: Fonts.px(13)
            color: Colors.ink
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            visible: row.detail !== ""
            text: row.detail
            font.pointSize: Fonts.pt(11.5 * 0.75)
            color: Colors.secondary
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "settingNote"
            Layout.fillWidth: true
            visible: row.note !== ""
            text: row.note
            font.pointSize: Fonts.pt(11.5 * 0.75)
            font.italic: true
            color: Colors.secondary
            wrapMode: Text.Wrap
        }
    }
    Item {
        id: holder
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
        width: implicitWidth
        height: implicitHeight
    }
}
