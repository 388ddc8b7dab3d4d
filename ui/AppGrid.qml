import QtQuick
import QtQuick.Templates as T
import Kestu.Model
import Kestu.Ui

// The cards of the visible list in as many columns of 330 to 520 points as fit, 14
// apart, centred, 20 in from the edges; scrolls vertically.
Item {
    id: area

    property AppModel model
    property IconStore icons

    readonly property real gap: 14
    readonly property real room: Math.max(0, width - 40)
    readonly property int columns: Math.max(1, Math.floor((room + gap) / (330 + gap)))
    readonly property real columnWidth: Math.max(0, Math.min(520, (room - (columns - 1) * gap) / columns))
    readonly property real gridWidth: columns * columnWidth + (columns - 1) * gap

    GridView {
        id: grid
        objectName: "cards"
        x: Math.round((area.width - area.gridWidth) / 2)
        width: area.columns * (area.columnWidth + area.gap)
        height: area.height
        topMargin: 20
        bottomMargin: 20 - area.gap
        cellWidth: area.columnWidth + area.gap
        cellHeight: 216 + area.gap
        boundsBehavior: Flickable.StopAtBounds
        model: area.model ? area.model.apps : null
        reuseItems: true
        // Nothing made ahead below the fold: the first frame makes only what it shows.
        cacheBuffer: 0
        T.ScrollBar.vertical: scrollBar

        delegate: AppCard {
            width: area.columnWidth
            appModel: area.model
            icons: area.icons
        }
    }

    ListFocus {
        objectName: "listFocus"
        view: grid
    }

    StyledScrollBar {
        id: scrollBar
        Accessible.name: qsTr("Apps")
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 2
    }
}
