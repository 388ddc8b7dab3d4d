import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kestu.Model
import Kestu.Ui

// One app in full, as the sheet over the main window shows it: header, summary, facts,
// release notes, and a footer with "Luk" (which clears the model's `detail`) and the
// action area. The window's sheet host shows it and closes it on Escape.
Item {
    id: sheet

    property AppModel model
    property IconStore icons
    // The app shown: the model's `detail` unless told.
    property string appId: model ? model.detail : ""

    // Looked up anew as the model changes, so it follows installs while open.
    readonly property var app: model ? model.detailApp : ({})
    readonly property DetailContent content: details

    implicitWidth: 520
    implicitHeight: 600

    // "Luk" is the cancel action.
    Shortcut {
        sequence: "Escape"
        enabled: sheet.visible
        onActivated: sheet.model.detail = ""
    }

    DetailContent {
        id: details
        model: sheet.model
        appId: sheet.appId
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        // Header
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 22
            spacing: 16
            AppIcon {
                Layout.alignment: Qt.AlignTop
                store: sheet.icons
                appId: sheet.appId
                name: sheet.app.name || ""
                size: 84
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 6
                Layout.fillWidth: true
                spacing: 5
                Text {
                    objectName: "detailName"
                    Layout.fillWidth: true
                    text: sheet.app.name || ""
                    font.pixelSize: Fonts.px(24)
                    font.weight: Font.Bold
                    color: Colors.ink
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: sheet.app.tagline || ""
                    font.pixelSize: Fonts.px(14)
                    color: Colors.secondary
                    wrapMode: Text.Wrap
                }
                StatusBadge {
                    Layout.topMargin: 5
                    entry: sheet.app.entry
                }
            }
        }

        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Colors.edge }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            clip: true
            Component.onCompleted: ScrollBar.vertical.Accessible.name = sheet.app.name || ""

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 18

                Item { Layout.preferredHeight: 0 }   // the column's first gap: 18 below the divider

                Text {
                    objectName: "summary"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    visible: details.summary !== ""
                    Layout.fillWidth: true
                    Layout.leftMargin: 22
                    Layout.rightMargin: 22
                    text: details.summary
                    font.pointSize: Fonts.pt(13.5 * 0.75)
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.ceil(fontMetrics.height) + 3
                    wrapMode: Text.Wrap
                    color: Colors.ink
                    FontMetrics { id: fontMetrics; font.pointSize: Fonts.pt(13.5 * 0.75) }
                }

                Panel {
                    objectName: "facts"
                    padding: 0
                    Layout.leftMargin: 22
                    Layout.rightMargin: 22
                    contentItem: Column {
                        Repeater {
                            objectName: "factRows"
                            model: details.facts
                            delegate: Column {
                                required property var modelData
                                required property int index
                                width: parent.width
                                Rectangle {
                                    visible: index > 0
                                    x: 14
                                    width: parent.width - 14
                                    height: 1
                                    color: Colors.edge
                                }
                                RowLayout {
                                    objectName: "fact"
                                    property string label: modelData.label
                                    property string value: modelData.value
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: label + ": " + value
                                    width: parent.width
                                    height: Math.max(34, valueText.implicitHeight + 12)
                                    spacing: 8
                                    Text {
                                        Layout.leftMargin: 14
                                        text: modelData.label
                                        font.pointSize: Fonts.pt(12.5 * 0.75)
                                        color: Colors.secondary
                                    }
                                    Item { Layout.fillWidth: true }
                                    Text {
                                        id: valueText
                                        Layout.rightMargin: 14
                                        Layout.maximumWidth: 300
                                        text: modelData.value
                                        font.pointSize: Fonts.pt(12.5 * 0.75)
                                        color: Colors.ink
                                        horizontalAlignment: Text.AlignRight
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                        }
                    }
                }

                // Under the facts it belongs to, not in the footer, where beside "Luk" and the
                // actions it has no room.
                QuietButtonStyle {
                    objectName: "goBackButton"
                    visible: (sheet.app.keptVersion || "") !== "" && sheet.app.isBusy !== true
                    Layout.leftMargin: 22
                    text: qsTr("Gå tilbage til version %1").arg(sheet.app.keptVersion || "")
                    onClicked: sheet.model.askToGoBack(sheet.app.appId)
                }

                ColumnLayout {
                    objectName: "releaseNotes"
                    visible: details.releases.length > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 22
                    Layout.rightMargin: 22
                    spacing: 10
                    SectionLabel { title: qsTr("Nyt i versionerne") }
                    Repeater {
                        objectName: "releaseRows"
                        model: details.releases
                        delegate: ColumnLayout {
                            required property var modelData
                            objectName: "release-" + modelData.version
                            Accessible.role: Accessible.StaticText
                            Accessible.name: qsTr("Version %1").arg(modelData.version)
                            Accessible.description: modelData.notes
                            Layout.fillWidth: true
                            spacing: 3
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                Text {
                                    text: qsTr("Version %1").arg(modelData.version)
                                    font.pixelSize: Fonts.px(13)
                                    font.weight: Font.DemiBold
                                    color: Colors.ink
                                }
                                Text {
                                    objectName: "beta"
                                    visible: modelData.beta
                                    text: qsTr("Beta")
                                    font.pixelSize: Fonts.px(10)
                                    font.weight: Font.DemiBold
                                    color: Colors.warning
                                }
                                Text {
                                    objectName: "needsSystem"
                                    Layout.fillWidth: true
                                    visible: modelData.needsSystem !== ""
                                    text: modelData.needsSystem
                                    font.pixelSize: Fonts.px(11)
                                    font.weight: Font.DemiBold
                                    color: Colors.warning
                                    elide: Text.ElideRight
                                }
                                Item { Layout.fillWidth: modelData.needsSystem === "" }
                                Text {
                                    text: modelData.day
                                    font.pixelSize: Fonts.px(12)
                                    color: Colors.secondary
                                }
                            }
                            Text {
                                Layout.fillWidth: true
                                text: modelData.notes
                                font.pointSize: Fonts.pt(12.5 * 0.75)
                                color: Colors.secondary
                                wrapMode: Text.Wrap
                                lineHeightMode: Text.FixedHeight
                                lineHeight: Math.ceil(notesMetrics.height) + 2
                                FontMetrics { id: notesMetrics; font.pointSize: Fonts.pt(12.5 * 0.75) }
                            }
                        }
                    }
                }

                Item { Layout.preferredHeight: 0 }   // with the spacing: 18 below
            }
        }

        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Colors.edge }

        // Footer
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 62
            color: Colors.bar
            radius: 9
            Rectangle { anchors.top: parent.top; width: parent.width; height: 10; color: Colors.bar }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 22
                anchors.rightMargin: 22
                spacing: 10
                QuietButtonStyle {
                    objectName: "closeButton"
                    text: qsTr("Luk")
                    onClicked: sheet.model.detail = ""
                }
                Item { Layout.fillWidth: true }
                ActionArea {
                    objectName: "footerActions"
                    // Beside the close button, not across the footer; wider only where
                    // its buttons' titles need it.
                    Layout.fillWidth: false
                    Layout.preferredWidth: Math.max(240, implicitWidth)
                    Layout.maximumWidth: Math.max(240, implicitWidth)
                    appModel: sheet.model
                    appId: sheet.app.appId !== undefined ? sheet.app.appId : ""
                    entry: sheet.app.entry
                    status: sheet.app.status !== undefined ? sheet.app.status : AppStatus.Kind.available
                    offeredVersion: sheet.app.offeredVersion !== undefined ? sheet.app.offeredVersion : ""
                    activityKind: sheet.app.activityKind !== undefined ? sheet.app.activityKind : -1
                    progress: sheet.app.progress !== undefined ? sheet.app.progress : 0
                    failure: sheet.app.failure !== undefined ? sheet.app.failure : ""
                    canContinue: sheet.app.canContinue === true
                    canRetry: sheet.app.canRetry !== false
                    canDismiss: sheet.app.canDismiss === true
                    compact: false
                }
            }
        }
    }
}
