pragma ComponentBehavior: Bound
import QtQuick
import MireloUi

// Placeholder rows shown while the first page of a search loads, with a
// light band sweeping across each row.
Rectangle {
    id: skeleton

    readonly property int rowCount: 8
    readonly property int sweepMs: 1500
    readonly property color bandColor: AppTheme.isDark ? "#15FFFFFF" : "#10FF8A80"
    // Horizontal position of the band as a fraction of the row: -1 .. 1.
    property real sweep

    objectName: "loadingSkeleton"
    color: AppTheme.bgLoadingOverlay

    // Swallows presses and wheel turns meant for the list underneath.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onWheel: function (wheel) {
            wheel.accepted = true
        }
    }

    NumberAnimation on sweep {
        from: -1
        to: 1
        duration: skeleton.sweepMs
        loops: Animation.Infinite
        running: skeleton.visible
    }

    Column {
        x: 20
        y: 30
        width: parent.width - 40
        spacing: 10

        Repeater {
            model: skeleton.rowCount

            Rectangle {
                id: placeholder

                required property int index

                width: parent.width
                height: 56
                radius: AppTheme.radiusSmall
                color: AppTheme.bgCard
                clip: true

                Row {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12

                    Rectangle {
                        width: 40
                        height: 40
                        radius: AppTheme.radiusSmall
                        color: AppTheme.progressTrack
                    }

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        Rectangle {
                            width: 100 + 18 * placeholder.index
                            height: 12
                            radius: AppTheme.radiusTiny
                            color: AppTheme.progressTrack
                        }

                        Rectangle {
                            width: 70 + 12 * placeholder.index
                            height: 10
                            radius: AppTheme.radiusTiny
                            color: AppTheme.progressTrack
                        }
                    }
                }

                Rectangle {
                    x: skeleton.sweep * placeholder.width
                    width: placeholder.width
                    height: placeholder.height
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: "transparent" }
                        GradientStop { position: 0.4; color: "transparent" }
                        GradientStop { position: 0.5; color: skeleton.bandColor }
                        GradientStop { position: 0.6; color: "transparent" }
                        GradientStop { position: 1.0; color: "transparent" }
                    }
                }
            }
        }
    }
}
