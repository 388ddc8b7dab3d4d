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

    // The width that stands above the action area (150), the spacing and the menu (28)
    // of the rows, so that the header's columns line up with the rows'.
    readonly property real actionWidth: 190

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

        header: RowLayout {
            id: header
            objectName: "tableHeader"
            x: 21
            width: scroller.width - 42
            height: 36
            spacing: 12

            Item { Layout.preferredWidth: 4 }   // with the spacing: 16 from the edge

            Repeater {
                model: 6
                delegate: T.AbstractButton {
                    id: cell
                    required property int index
                    readonly property bool sorted: rows.column === index
                    objectName: "header" + index
                    // The first column takes what is left, so that header and rows agree.
                    Layout.fillWidth: index === 0
                    Layout.preferredWidth: index === 0 ? 0 : rows.width(index)
                    Layout.minimumWidth: index === 0 ? 0 : rows.width(index)
                    Layout.fillHeight: true
                    hoverEnabled: true
                    focusPolicy: Qt.TabFocus
                    onClicked: rows.choose(index)
                    Accessible.name: rows.title(index)

                    contentItem: Item {
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: rows.title(cell.index).toUpperCase()
                                font.pointSize: 10.5 * 0.75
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
                        text: rows.help(cell.index)
                    }
                    FocusRing { radius: 6 }
                }
            }

            Item { Layout.preferredWidth: table.actionWidth; Layout.preferredHeight: 1 }
            Item { Layout.preferredWidth: 4 }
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

            width: scroller.width - 42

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

                // Placed by anchors from the right, the columns' widths and 12 apart as
                // the header's layout has them: a row is made for every line that
                // scrolls into sight, and anchors cost it no layouts to polish.
                AppIcon {
                    id: rowIcon
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    store: table.icons
                    appId: line.appId
                    name: line.name
                    size: 40
                }
                Column {
                    anchors.left: rowIcon.right
                    anchors.leftMargin: 12
                    anchors.right: badgeColumn.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        objectName: "nameText"
                        width: parent.width
                        text: line.name
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Colors.ink
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        width: parent.width
                        text: line.tagline
                        font.pixelSize: 12
                        color: Colors.secondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                StatusBadge {
                    id: badgeColumn
                    // Its own width, in a column of the status's width.
                    anchors.right: installedCell.left
                    anchors.rightMargin: 12 + rows.width(table.columns.status) - width
                    anchors.verticalCenter: parent.verticalCenter
                    entry: line.entry
                }

                component Cell: Text {
                    required property int column
                    readonly property bool strong: column === table.columns.latest
                                                   && line.status === AppStatus.Kind.updateAvailable
                    objectName: "cell" + column
                    width: rows.width(column)
                    anchors.verticalCenter: parent.verticalCenter
                    text: rows.cellText(line.entry, column)
                    elide: Text.ElideRight
                    font.pointSize: 12.5 * 0.75
                    font.weight: strong ? Font.DemiBold : Font.Normal
                    color: strong ? Colors.accent : text === "–" ? Colors.secondary : Colors.ink
                }
                Cell {
                    id: installedCell
                    column: table.columns.installed
                    anchors.right: latestCell.left
                    anchors.rightMargin: 12
                }
                Cell {
                    id: latestCell
                    column: table.columns.latest
                    anchors.right: releasedCell.left
                    anchors.rightMargin: 12
                }
                Cell {
                    id: releasedCell
                    column: table.columns.released
                    anchors.right: sizeCell.left
                    anchors.rightMargin: 12
                }
                Cell {
                    id: sizeCell
                    column: table.columns.size
                    anchors.right: rowActions.left
                    anchors.rightMargin: 12
                }

                ActionArea {
                    id: rowActions
                    width: 150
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

    StyledScrollBar {
        id: scrollBar
        Accessible.name: qsTr("Apps")
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 2
    }
}
