import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    title: "Kestu Vezuzudi"
    width: 960
    height: 640
    minimumWidth: 640
    minimumHeight: 420
    visible: true
}
