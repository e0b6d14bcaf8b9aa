pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// The room's chat and activity lines, newest at the bottom. Lines that arrive
// while the page is open slide in; the list follows its end.
ListView {
    id: timeline

    // Lines from this index on arrived recently and may animate in.
    property int animateFrom: 0
    property bool animationsEnabled: false
    property var confirmedIds: ({})

    signal retryRequested(int msgId)

    function scrollToEnd() {
        positionViewAtEnd()
    }

    objectName: "roomTimeline"
    spacing: 6
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    onContentHeightChanged: endTimer.restart()

    // Scrolls once the list has laid out its new lines.
    Timer {
        id: endTimer
        interval: 0
        onTriggered: timeline.scrollToEnd()
    }

    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }

    delegate: Item {
        id: slot

        required property var modelData
        required property int index
        readonly property bool isChat: modelData.type === "chat"

        width: timeline.width
        height: isChat ? chatEntry.height : actionEntry.height

        RoomChatEntry {
            id: chatEntry
            visible: slot.isChat
            line: slot.isChat ? slot.modelData : ({})
            listWidth: timeline.width
            confirmed: slot.modelData._msgId !== undefined
                       && timeline.confirmedIds[slot.modelData._msgId] === true
            onRetryRequested: {
                if (slot.modelData._msgId !== undefined)
                    timeline.retryRequested(Number(slot.modelData._msgId))
            }
        }

        RoomActionEntry {
            id: actionEntry
            visible: !slot.isChat
            line: slot.isChat ? ({}) : slot.modelData
            listWidth: timeline.width
            width: timeline.width
        }

        Component.onCompleted: {
            if (timeline.animationsEnabled && index >= timeline.animateFrom
                    && modelData.status !== "sent")
                entrance.start()
        }

        ParallelAnimation {
            id: entrance
            NumberAnimation {
                target: slot
                property: "x"
                from: -60
                to: 0
                duration: 500
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                target: slot
                property: "opacity"
                from: 0
                to: 1
                duration: 400
                easing.type: Easing.OutCubic
            }
        }
    }
}
