import QtQuick
import MireloUi
import "Formats.js" as Formats

// The one look of a song in a list: number (or the playing mark), cover,
// title and singer, a fixed slot for the actions shown while hovered, album
// and duration. Every column has a fixed place, so nothing moves when the
// actions appear. A page's row sets the texts and puts its buttons in the
// slot; the names of the parts let tests and tools find them.
Rectangle {
    id: row

    property int number: 1
    property string title
    property string singer
    property string cover
    property string album
    property string durationText
    // The playing song: the playing mark instead of the number, accent title.
    property bool current: false
    property bool animate: true
    // The room's side panel and the queue popup: smaller, without album.
    property bool compact: false
    property bool showCover: true
    property bool showAlbum: !compact
    property bool actionsAllowed: true
    // Actions shown without hovering (a short list, the queue popup).
    property bool actionsAlwaysShown: false
    // A click anywhere on the row activates it.
    property bool clickable: false
    property int actionCount: 3
    default property alias actions: actionRow.data
    property alias coverData: coverBox.data

    property string numberName
    property string playingName
    property string initialName
    property string titleName
    property string actionsName
    property string durationName

    readonly property bool hovered: rowHover.hovered
    readonly property bool actionsShown: actionsAllowed && (actionsAlwaysShown || hovered)
    readonly property int padding: compact ? AppTheme.spacingSmall : AppTheme.spacingMedium
    readonly property int coverSize: compact ? 32 : 40
    readonly property int actionSize: compact ? 24 : 28
    readonly property real albumX: Math.round(width * 0.56)
    readonly property real slotRight: (showAlbum ? albumX : durationLabel.x) - padding

    // The row's main action (Enter or a screen reader's press).
    signal activated

    height: compact ? 44 : 56
    radius: AppTheme.radiusSmall
    color: current || hovered ? AppTheme.bgCardHover : "transparent"

    Accessible.role: Accessible.ListItem
    Accessible.name: singer === "" ? title : title + " - " + singer
    Accessible.onPressAction: row.activated()

    HoverHandler {
        id: rowHover
    }

    MouseArea {
        anchors.fill: parent
        visible: row.clickable
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activated()
    }

    Item {
        id: numberBox
        x: row.padding
        width: row.compact ? 24 : 32
        height: parent.height

        Text {
            objectName: row.numberName
            anchors.centerIn: parent
            visible: !row.current
            text: Formats.twoDigits(row.number)
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: row.compact ? 12 : 13
            color: AppTheme.textMuted
        }

        AnimatedImage {
            objectName: row.playingName
            anchors.centerIn: parent
            width: row.compact ? 16 : 20
            height: width
            visible: row.current
            // A hidden or minimised window keeps no animation ticking.
            playing: row.current && row.animate && Window.visibility !== Window.Hidden
                     && Window.visibility !== Window.Minimized
            source: row.current ? "qrc:/image/isplaying.gif" : ""
            fillMode: Image.PreserveAspectFit
        }
    }

    Item {
        id: coverBox
        x: numberBox.x + numberBox.width + AppTheme.spacingSmall
        anchors.verticalCenter: parent.verticalCenter
        width: row.showCover ? row.coverSize : 0
        height: row.coverSize
        visible: row.showCover

        RoundedImage {
            id: coverImage
            anchors.fill: parent
            radius: AppTheme.radiusSmall
            decodeSize: row.coverSize * 2
            placeholderColor: AppTheme.bgCard
            source: row.cover
        }

        Text {
            objectName: row.initialName
            anchors.centerIn: parent
            visible: row.cover === ""
            text: row.title !== "" ? String.fromCodePoint(row.title.codePointAt(0)) : ""
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: row.compact ? 13 : 16
            font.bold: true
            color: AppTheme.accentText
        }

        TintedIcon {
            anchors.centerIn: parent
            visible: row.cover === "" && row.title === ""
            width: row.compact ? 13 : 16
            height: width
            source: "qrc:/image/yinle.png"
            color: AppTheme.accentText
        }
    }

    Column {
        x: coverBox.x + coverBox.width + (row.showCover ? AppTheme.spacingMedium : 0)
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, actionSlot.x - AppTheme.spacingSmall - x)
        spacing: row.compact ? 2 : 4

        Text {
            objectName: row.titleName
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: row.compact ? 12 : 13
            color: row.current ? AppTheme.accentPlaying : AppTheme.textPrimary
        }

        Text {
            width: parent.width
            text: row.singer
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: row.compact ? 10 : 11
            color: AppTheme.textMuted
        }
    }

    // The slot keeps its width whatever the row offers now, so the title's
    // column ends at the same place in every row.
    Item {
        id: actionSlot
        objectName: row.actionsName
        x: row.slotRight - width
        width: row.actionCount * row.actionSize + Math.max(0, row.actionCount - 1) * actionRow.spacing
        height: parent.height
        visible: row.actionsShown

        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: AppTheme.spacingTiny
        }
    }

    Text {
        x: row.albumX
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, durationLabel.x - AppTheme.spacingMedium - x)
        visible: row.showAlbum
        text: row.album
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.textMuted
    }

    Text {
        id: durationLabel
        objectName: row.durationName
        anchors.right: parent.right
        anchors.rightMargin: row.padding
        anchors.verticalCenter: parent.verticalCenter
        width: row.compact ? 40 : 56
        horizontalAlignment: Text.AlignRight
        text: row.durationText
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: row.compact ? 11 : 13
        color: AppTheme.textMuted
    }
}
