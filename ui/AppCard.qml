import QtQuick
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
    required property bool canDismiss

    readonly property bool hovering: hover.hovered

    objectName: "card-" + appId
    height: 216
    radius: 12
    color: Colors.card
    border.width: 1
    border.color: hovering ? Colors.primary(0.22) : Colors.edge

    Accessible.role: Accessible.Grouping
    Accessible.name: Texts.groupName(entry)
    Accessible.description: tagline

    HoverHandler { id: hover }
    // Behind the content, so that the controls take their own clicks.
    MouseArea {
        objectName: "cardClick"
        anchors.fill: parent
        onClicked: card.appModel.detail = card.appId
    }

    // Placed by anchors rather than layouts: a card is made for every row that scrolls
    // into sight, and anchors cost it no layout items and no polish pass.
    AppIcon {
        id: icon
        x: 16
        y: 16
        store: card.icons
        appId: card.appId
        name: card.name
        size: 64
    }
    Text {
        id: nameText
        objectName: "cardName"
        anchors.left: icon.right
        anchors.leftMargin: 14
        anchors.right: menu.left
        anchors.rightMargin: 14
        y: 22
        text: card.name
        font.pixelSize: Fonts.px(19)
        font.weight: Font.Bold
        color: Colors.ink
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        objectName: "cardTagline"
        anchors.left: nameText.left
        anchors.right: nameText.right
        anchors.top: nameText.bottom
        anchors.topMargin: 3
        text: card.tagline
        font.pixelSize: Fonts.px(13)
        color: Colors.secondary
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    AppMenu {
        id: menu
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 16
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

    // The foot, from the bottom up: actions, facts, badge.
    StatusBadge {
        objectName: "statusBadge"
        x: 16
        anchors.bottom: facts.top
        anchors.bottomMargin: 9
        entry: card.entry
    }
    Text {
        id: facts
        objectName: "cardFacts"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        anchors.bottom: actions.top
        anchors.bottomMargin: 14
        text: Texts.factsLine(card.entry)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: Fonts.px(12)
        color: Colors.secondary
        elide: Text.ElideRight
    }
    ActionArea {
        id: actions
        objectName: "actions"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: implicitHeight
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
        canDismiss: card.canDismiss
        compact: false
    }
}
