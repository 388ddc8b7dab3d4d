pragma Singleton
import QtQuick

// Text sizes that grow with the desktop's text size: every text of the window gives its
// size through px() or pt(); symbols and the icons' letters keep theirs.
QtObject {
    // Through Colors: a second singleton of this module importing the module would make
    // the two depend on each other.
    readonly property real scale: Colors.textScale

    // A pixel size, in whole pixels as Qt takes them.
    function px(size) {
        return Math.round(size * scale)
    }
    // A point size.
    function pt(size) {
        return size * scale
    }
}
