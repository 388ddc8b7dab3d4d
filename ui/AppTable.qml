import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kestu.Model
import Kestu.Ui

// The table layout of the list: the visible apps as rows with fixed columns, re-ordered
// by clicking a header. The order is the table's own: a new table starts unsorted.
Item {
    id: table

    property AppModel model
    property AppSettings settings
    property IconStore icons
    // The table's order (column, ascending) and its rows.
    readonly property AppTableOrder order: rows

    // The columns, as AppTableOrder numbers them.
    readonly property var columns: ({ app: 0, status: 1, installed: 2, latest: 3, released: 4, size: 5 })

    // Header and rows sit 1 inside the card's border, the card 20 inside the area. The
    // columns' places follow the width: below a point the least needed give way.
    readonly property real rowWidth: scroller.width - 42
    // Larger text (the desktop's text size) widens the columns alike: the row is laid
    // out as if narrower by that factor, and fewer columns show where they would not fit.
    readonly property real textScale: Fonts.scale
    readonly property var columnX: [0, 1, 2, 3, 4, 5].map(c => rows.columnX(c, rowWidth / textScale) * textScale)
    readonly property var columnWidth: [0, 1, 2, 3, 4, 5].map(c => rows.columnWidth(c, rowWidth / textScale) * textScale)

    AppTableOrder {
        id: rows
        source: table.model ? table.model.apps : null
    }

    // Only the rows in sight are made; the card behind them grows with the list. Header
    // and rows sit 1 inside the card's border, the card 20 inside the area.
    ListView {
        id: scroller
        objectName: "tableScroller"
        anchors.fill: parent
        topMargin: 21
        bottomMargin: 21
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        // Nothing made ahead below the fold: the first frame makes only what it shows.
        cacheBuffer: 0
        T.ScrollBar.vertical: scrollBar
        model: rows

        Rectangle {
            id: card
            // In the content, so that it scrolls with the rows.
            parent: scroller.contentItem
            x: 20
            y: (scroller.headerItem ? scroller.headerItem.y : -36) - 1
            z: -1
            width: scroller.width - 40
            height: (scroller.headerItem ? scroller.headerItem.height : 36) + scroller.count * 61 + 2
            radius: 12
            color: Colors.card
            border.width: 1
            border.color: Colors.edge
        }

        header: Item {
            id: header
            objectName: "tableHeader"
            x: 21
            width: table.rowWidth
            height: 36

            Repeater {
                model: 6
                delegate: T.AbstractButton {
                    id: cell
                    required property int index
                    readonly property bool sorted: rows.column === index
                    objectName: "header" + index
                    // Where the rows have the column, so that header and rows agree.
                    x: table.columnX[index]
                    width: table.columnWidth[index]
                    height: header.height
                    visible: width > 0
                    hoverEnabled: true
                    focusPolicy: Qt.TabFocus
                    onClicked: rows.choose(index)
                    Accessible.name: rows.title(index)

                    contentItem: Item {
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                objectName: "headerTitle"
                                anchors.verticalCenter: parent.verticalCenter
                                text: rows.title(cell.index).toUpperCase()
                                font.pointSize: Fonts.pt(10.5 * 0.75)
                                font.weight: Font.DemiBold
                                font.letterSpacing: 0.5
                                color: cell.sorted ? Colors.ink : Colors.secondary
                            }
                            Symbol {
                                objectName: "chevron"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: cell.sorted
                                name: rows.ascending ? "chevron.up" : "chevron.down"
                                pointSize: 8
                                color: Colors.ink
                            }
                        }
                    }
                    HelpTip {
                        visible: cell.hovered
                        above: true
                        text: rows.help(cell.index)
                    }
                    FocusRing { radius: 6 }
                }
            }
        }

        delegate: Column {
            id: line
            objectName: "row-" + appId
            x: 21

            required property string appId
            required property string name
            required property string tagline
            required property var entry
            required property int status
            required property string installedVersion
            required property string offeredVersion
            required property var releaseDate
            required property var releaseSize
            required property int activityKind
            required property real progress
            required property string failure
            required property bool canRetry
            required property bool canDismiss
            required property bool canRemove
            required property string keptVersion
            required property bool canReveal
            required property bool hasWebsite
            required property bool canReinstall

            width: table.rowWidth
            Accessible.role: Accessible.Grouping
            Accessible.name: Texts.groupName(entry)
            Accessible.description: tagline

            Rectangle {
                width: parent.width
                height: 1
                color: Colors.edge
            }

            Rectangle {
                id: tableRow
                objectName: "tableRow"
                width: parent.width
                height: 60
                color: hover.hovered ? Colors.primary(0.04) : "transparent"

                HoverHandler { id: hover }
                // Behind the row's content, so that its buttons keep their
                // own clicks and only the rest of the row opens the details.
                MouseArea {
                    objectName: "rowClick"
                    anchors.fill: parent
                    onClicked: table.model.detail = line.appId
                }

                // Placed at the columns' places that the header has too: a row is made
                // for every line that scrolls into sight, and fixed places cost it no
                // layouts to polish.
                AppIcon {
                    id: rowIcon
                    x: table.columnX[table.columns.app]
                    anchors.verticalCenter: parent.verticalCenter
                    store: table.icons
                    appId: line.appId
                    name: line.name
                    size: 40
                }
                Column {
                    anchors.left: rowIcon.right
                    anchors.leftMargin: 12
                    width: Math.max(0, table.columnWidth[table.columns.app] - rowIcon.width - 12)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        objectName: "nameText"
                        width: parent.width
                        text: line.name
                        font.pixelSize: Fonts.px(14)
                        font.weight: Font.DemiBold
                        color: Colors.ink
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "rowTagline"
                        width: parent.width
                        text: line.tagline
                        font.pixelSize: Fonts.px(12)
                        color: Colors.secondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                StatusBadge {
                    id: badgeColumn
                    objectName: "statusBadge"
                    // Its own width, at the start of the status's column.
                    x: table.columnX[table.columns.status]
                    anchors.verticalCenter: parent.verticalCenter
                    entry: line.entry
                }

                component Cell: Text {
                    required property int column
                    readonly property bool strong: column === table.columns.latest
                                                   && line.status === AppStatus.Kind.updateAvailable
                    objectName: "cell" + column
                    x: table.columnX[column]
                    width: table.columnWidth[column]
                    visible: width > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: rows.cellText(line.entry, column)
                    // Read with its column's title: a version alone says little.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: rows.title(column) + ": " + text
                    elide: Text.ElideRight
                    font.pointSize: Fonts.pt(12.5 * 0.75)
                    font.weight: strong ? Font.DemiBold : Font.Normal
                    color: strong ? Colors.accent : text === "–" ? Colors.secondary : Colors.ink
                }
                Cell {
                    id: installedCell
                    column: table.columns.installed
                }
                Cell {
                    id: latestCell
                    column: table.columns.latest
                }
                Cell {
                    id: releasedCell
                    column: table.columns.released
                }
                Cell {
                    id: sizeCell
                    column: table.columns.size
                }

                ActionArea {
                    id: rowActions
                    objectName: "actions"
                    width: Math.round(150 * table.textScale)
                    height: implicitHeight
                    anchors.right: rowMenu.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    appModel: table.model
                    appId: line.appId
                    entry: line.entry
                    status: line.status
                    offeredVersion: line.offeredVersion
                    activityKind: line.activityKind
                    progress: line.progress
                    failure: line.failure
                    canRetry: line.canRetry
                    canDismiss: line.canDismiss
                    compact: true
                }
                AppMenu {
                    id: rowMenu
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    appModel: table.model
                    appId: line.appId
                    name: line.name
                    canReveal: line.canReveal
                    hasWebsite: line.hasWebsite
                    canReinstall: line.canReinstall
                    canRemove: line.canRemove
                    keptVersion: line.keptVersion
                    status: line.status
                }
            }
        }
    }

    ListFocus {
        objectName: "listFocus"
        view: scroller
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
