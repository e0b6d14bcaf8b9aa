import QtQuick
import QtQuick.Controls
import MireloUi

// The pages' vertical scroll bar: a 10 px rounded handle, shown while the
// content moves, a few pixels in from the right edge.
ScrollBar {
    id: bar

    property int edgeGap: 5
    readonly property int handleWidth: 10
    readonly property int handleRadius: 4

    orientation: Qt.Vertical
    policy: ScrollBar.AsNeeded
    width: handleWidth + edgeGap
    leftPadding: 0
    rightPadding: edgeGap
    topPadding: 0
    bottomPadding: 0

    background: Item {}

    contentItem: Rectangle {
        implicitWidth: bar.handleWidth
        radius: bar.handleRadius
        color: AppTheme.scrollbarColor
        opacity: bar.active && bar.size < 1.0 ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: AppTheme.animFast
            }
        }
    }
}
