#pragma once

#include "core/songinfo.h"

#include <QList>
#include <QObject>

#include <functional>

// The user's queue and the room's queue, which of them is active, the current
// song, and the recently played list, with the rules for editing them. Songs
// are told apart by their hash alone. The user's queue and the recent list
// are written to the cache folder as they change.
class PlayQueue : public QObject
{
    Q_OBJECT

public:
    enum Mode { Normal = 0, Together = 1 };

    static constexpr int recentLimit = 300;

    explicit PlayQueue(QObject *parent = nullptr);

    // The playback position (0 to 1) written with the user's queue.
    void setPositionSource(std::function<float()> source) { m_position = std::move(source); }

    Mode mode() const { return m_mode; }
    const QList<SongInfo> &active() const { return m_mode == Together ? m_room : m_user; }
    const QList<SongInfo> &user() const { return m_user; }
    const QList<SongInfo> &room() const { return m_room; }
    const QList<SongInfo> &recent() const { return m_recent; }

    int current() const { return m_current; }
    bool isInside(int index) const { return index >= 0 && index < active().size(); }
    bool hasCurrent() const { return isInside(m_current); }
    SongInfo currentSong() const { return hasCurrent() ? active().at(m_current) : SongInfo(); }
    // First entry of the active list with this hash, or -1.
    int indexOf(const QString &songhash) const;
    int nextIndex() const;
    int previousIndex() const;

    // Emits currentIndexChanged.
    void setCurrent(int index);

    // The stream address or lyric of a song, given to every record of it in
    // either queue, wherever it stands by now; false (and no signal) when no
    // record holds the song any more. Not written to the file by themselves.
    bool setUrl(const QString &songhash, const QString &url);
    bool setLyric(const QString &songhash, const QString &lyric);

    // Appends to the active list; false when the hash is already there.
    bool add(const SongInfo &song);
    // Inserts after the current song of the user's queue, in either mode.
    bool addNext(const SongInfo &song);
    bool remove(int index);
    void clear();

    // The room's queue as the room announces it; in a room the current song
    // stays current at its new row. When the room dropped it, its row stays
    // current (the room plays the song there next), or none past the end.
    void replaceRoom(const QList<SongInfo> &songs);
    // The row of the song in the room's queue, appended when it is not there.
    int appendRoom(const SongInfo &song);

    // Keeps the user's current song and position while the room's queue is
    // active; currentIndexChanged(-1) and currentSongChanged follow.
    void enterRoom();
    // Back to the user's queue; returns the kept index when it still lies
    // inside the queue, else -1 (then the current index is -1 too, announced
    // with currentIndexChanged and currentSongChanged).
    int leaveRoom();

    void save() const;
    // Reads the user's queue; returns the saved position when a current song
    // was restored from the file, else -1.
    float load();
    void addRecent(const SongInfo &song);
    void loadRecent();
    void saveRecent() const;

signals:
    void currentIndexChanged(int index);
    void currentSongChanged();
    void playlistUpdated();
    void togetherplaylistUpdated();
    void recentPlaylistUpdated();
    void urlChanged(const QString &songhash);
    void lyricChanged(const QString &songhash);

private:
    QList<SongInfo> &activeList() { return m_mode == Together ? m_room : m_user; }
    bool setField(QString SongInfo::*field, const QString &songhash, const QString &value);
    void logActive() const;
    float position() const { return m_position ? m_position() : 0.0f; }

    Mode m_mode = Normal;
    QList<SongInfo> m_user;
    QList<SongInfo> m_room;
    QList<SongInfo> m_recent;
    int m_current = -1;
    int m_savedIndex = -1;
    float m_savedPosition = 0;
    std::function<float()> m_position;
};
