import QtQuick
import MireloUi

// The listen-together entry: the room page while connected or coming back
// after a dropped connection, otherwise the join page. Every switch creates
// the page anew.
Loader {
    id: switcher

    // The client's Reconnecting state.
    readonly property int reconnectingState: 3
    readonly property bool roomConnected: Controllers.websocket !== null
                                          && (Controllers.websocket.connected === true
                                              || Controllers.websocket.connectionState === reconnectingState)

    objectName: "musictogether"
    width: parent ? parent.width : 10
    height: parent ? parent.height : 10
    sourceComponent: roomConnected ? roomPage : joinPage

    Component {
        id: joinPage
        Add_room_window {}
    }

    Component {
        id: roomPage
        Togethermusicmain {}
    }
}
