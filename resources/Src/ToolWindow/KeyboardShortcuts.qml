import QtQuick
import MireloUi
import "../Bottompage/PlayerActions.js" as PlayerActions
import "Shortcuts.js" as Shortcuts

// The keys of the main window. A text field keeps the keys it types and
// moves with, and while a popup is open only the popup's keys act.
Item {
    id: keys

    property PlaylistManager player: null
    property WebSocketClient room: null
    property bool nowPlayingOpen: false

    signal searchRequested
    signal closeRequested
    signal helpRequested
    signal miniPlayerRequested

    Shortcut {
        sequence: Shortcuts.playPause
        onActivated: PlayerActions.togglePlay(keys.player, keys.room)
    }
    Shortcut {
        sequence: Shortcuts.previous
        onActivated: PlayerActions.previous(keys.player)
    }
    Shortcut {
        sequence: Shortcuts.next
        onActivated: PlayerActions.next(keys.player, keys.room)
    }
    Shortcut {
        sequence: Shortcuts.seekBack
        autoRepeat: true
        onActivated: PlayerActions.seekBy(keys.player, -Shortcuts.seekStepMs)
    }
    Shortcut {
        sequence: Shortcuts.seekForward
        autoRepeat: true
        onActivated: PlayerActions.seekBy(keys.player, Shortcuts.seekStepMs)
    }
    Shortcut {
        sequence: Shortcuts.volumeUp
        autoRepeat: true
        onActivated: PlayerActions.changeVolume(keys.player, Shortcuts.volumeStep)
    }
    Shortcut {
        sequence: Shortcuts.volumeDown
        autoRepeat: true
        onActivated: PlayerActions.changeVolume(keys.player, -Shortcuts.volumeStep)
    }
    Shortcut {
        sequence: Shortcuts.mute
        onActivated: PlayerActions.toggleMute(keys.player)
    }
    Shortcut {
        sequence: Shortcuts.search
        onActivated: keys.searchRequested()
    }
    Shortcut {
        sequence: Shortcuts.desktopLyrics
        onActivated: {
            if (Controllers.desktopLyricsWindow)
                Controllers.desktopLyricsWindow.visible = !Controllers.desktopLyricsWindow.visible
        }
    }
    Shortcut {
        sequence: Shortcuts.miniPlayer
        onActivated: keys.miniPlayerRequested()
    }
    Shortcut {
        sequence: Shortcuts.close
        enabled: keys.nowPlayingOpen
        onActivated: keys.closeRequested()
    }
    Shortcut {
        sequences: [Shortcuts.help, "?"]
        onActivated: keys.helpRequested()
    }
}
