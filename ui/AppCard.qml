import QtQuick
import QtQuick.Layouts
import Kestu.Model
import Kestu.Ui

// One app of the grid: icon, name, tagline, menu; status badge and facts; the action
// area at its foot. A click outside the controls opens the app's details.
Rectangle {
    id: card

    property AppModel appModel
    property IconStore icons

    required property string appId
    required property string name
    required property string tagline
    required property var entry
    required property int status
    required property bool isInstalled
    required property string offeredVersion
    required property int activityKind
    required property real progress
    required property string failure
    required property bool canReveal
    required property bool hasWebsite
    required property bool canReinstall
    required property bool canRemove
    required property string keptVersion
    required property bool canContinue
    required property bool canRetry

    readonly property bool hovering: hover.hovered

    objectName: "card-" + appId
    height: 216
    radius: 12
    color: Colors.card
    border.width: 1
    border.color: hovering ? Colors.primary(0.22) : Colors.edge

    Accessible.role: Accessible.Grouping
    Accessible.name: name
    Accessible.description: tagline

    HoverHandler { id: hover }
    // Behind the content, so that the controls take their own clicks.
    MouseArea {
        objectName: "cardClick"
        anchors.fill: parent
        onClicked: card.appModel.detail = card.appId
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 14

            AppIcon {
                Layout.alignment: Qt.AlignTop
                store: card.icons
                appId: card.appId
                name: card.name
                size: 64
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 6
                Layout.fillWidth: true
                spacing: 3
                Text {
                    objectName: "cardName"
                    Layout.fillWidth: true
                    text: card.name
                    font.pixelSize: 19
                    font.weight: Font.Bold
                    color: Colors.ink
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "cardTagline"
                    Layout.fillWidth: true
                    text: card.tagline
                    font.pixelSize: 13
                    color: Colors.secondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            AppMenu {
                Layout.alignment: Qt.AlignTop
                appModel: card.appModel
                appId: card.appId
                name: card.name
                canReveal: card.canReveal
                hasWebsite: card.hasWebsite
                canReinstall: card.canReinstall
                canRemove: card.canRemove
                keptVersion: card.keptVersion
                status: card.status
            }
        }

        Item { Layout.fillHeight: true }

        Row {
            spacing: 10
            StatusBadge { objectName: "statusBadge"; entry: card.entry }
        }

        Text {
            objectName: "cardFacts"
            Layout.topMargin: 9
            Layout.fillWidth: true
            text: Texts.factsLine(card.entry)
            font.pixelSize: 12
            color: Colors.secondary
            elide: Text.ElideRight
        }

        ActionArea {
            Layout.topMargin: 14
            Layout.fillWidth: true
            appModel: card.appModel
            appId: card.appId
            entry: card.entry
            status: card.status
            offeredVersion: card.offeredVersion
            activityKind: card.activityKind
            progress: card.progress
            failure: card.failure
            canContinue: card.canContinue
            canRetry: card.canRetry
            compact: false
        }
    }
}
