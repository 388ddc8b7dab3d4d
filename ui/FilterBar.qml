import QtQuick
import QtQuick.Layouts
import Kestu.Model
import Kestu.Ui

// The filter tabs with their counts, the sort menu (grid only) and the search box.
Rectangle {
    id: bar

    property AppModel model
    property AppSettings settings
    property WindowState decisions

    // What the bar needs with the longest sort title, so that neither the tabs nor the
    // search field are squeezed, with a little air between tabs and sort menu: the
    // window is never narrower.
    readonly property real neededWidth: row.anchors.leftMargin + tabsBox.implicitWidth + row.spacing
                                        + row.spacing + sort.widestWidth + row.spacing
                                        + search.Layout.preferredWidth + row.anchors.rightMargin
                                        + 16

    implicitHeight: 54
    color: Colors.panel

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 12

        Rectangle {
            id: tabsBox
            objectName: "filterTabs"
            implicitWidth: tabs.implicitWidth + 6
            Layout.minimumWidth: implicitWidth
            implicitHeight: tabs.implicitHeight + 6
            radius: 10
            color: Colors.primary(0.06)
            Row {
                id: tabs
                anchors.centerIn: parent
                spacing: 2
                Repeater {
                    model: bar.decisions ? bar.decisions.filterTitles : []
                    FilterTab {
                        required property int index
                        required property string modelData
                        objectName: "filterTab" + index
                        title: modelData
                        count: {
                            if (!bar.model)
                                return 0
                            const list = bar.model.apps
                            switch (index) {
                            case VisibleList.Filter.installed: return list.installedCount
                            case VisibleList.Filter.updates: return list.updatesCount
                            case VisibleList.Filter.notInstalled: return list.notInstalledCount
                            default: return list.allCount
                            }
                        }
                        isChosen: bar.model && bar.model.filter === index
                        highlights: index === VisibleList.Filter.updates && bar.decisions.highlightsUpdates
                        onClicked: bar.model.filter = index
                    }
                }
            }
        }

        Item { Layout.fillWidth: true }

        SortMenu {
            id: sort
            objectName: "sortMenu"
            Layout.minimumWidth: implicitWidth
            visible: bar.settings && bar.settings.layout === Settings.Layout.grid
            settings: bar.settings
            decisions: bar.decisions
        }

        SearchBox {
            id: search
            objectName: "searchBox"
            Layout.minimumWidth: 220
            model: bar.model
        }
    }
}
