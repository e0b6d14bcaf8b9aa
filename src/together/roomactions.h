#pragma once

// Action codes of the room protocol, spoken by the client and the room server.
namespace RoomProtocol {

enum Action {
    CurrentSong = 200,
    Next = 201,
    PlayByHash = 202,
    Pause = 203,
    Resume = 204,
    AddSong = 205,
    RemoveSong = 206,
    MoveUp = 207,
    Playlist = 208,
    SongChanged = 209,
    PlaylistChanged = 210,
    Members = 211,
    MemberList = 212,
    Progress = 213,
    Chat = 300,
    ChatEcho = 301,
    Activity = 302,
};

} // namespace RoomProtocol
