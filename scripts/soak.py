#!/usr/bin/env python3
"""Soak: hours of use compressed into minutes of rapid actions.

Run through scripts/soak.sh, which builds the program with AddressSanitizer
and UndefinedBehaviorSanitizer. Every second the program is told to do
something a user does (change song, seek, search, page, log in, join or leave
a room, send a chat line, open pages); every 10 s its resident memory and open
files are sampled. Passes when the program never crashes, prints no sanitizer
report (leaks included, checked when it quits from the tray), keeps its open
files and its memory flat after the first minute.
"""

import argparse
import os
import random
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import figures  # noqa: E402

SANITIZER_REPORT = re.compile(rb"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: ")
KEYWORDS = ["集", "晚风", "夏", "星", "雨", "林栖", "xyz", "<b>", "%", "'"]


class RoomServer(figures.LocalServer):
    def __init__(self, build):
        super().__init__([os.path.join(build, "services/roomserver/mirelo-room"), "--port", "0"],
                         "MIRELO_ROOM_PORT", "room server")
        self.address = f"ws://127.0.0.1:{self.port}"


def actions(program, rng, songs):
    def change_song():
        song = rng.choice(songs)
        program.call("$playlistmanager", "addandplay",
                     [song["songname"], song["songhash"], song["singername"],
                      song["union_cover"], song["album_name"], song["duration"]])

    def next_song():
        program.call("$playlistmanager", rng.choice(["playNext", "playPrevious"]))

    def seek():
        program.call("$playlistmanager", "setposistion", [rng.random()])

    def pause():
        program.call("$playlistmanager", "playstop")

    def search():
        program.call("$complexsearch", "fetchComplexData", [rng.choice(KEYWORDS)])

    def page():
        program.call("$complexsearch", "fetchMore")

    def join_room():
        userid = str(program.get("$userManager", "userid") or "")
        program.call("$websocket", "setUrl", [f"soak{rng.randint(1, 3)}", userid])
        program.call("$websocket", "connectToServer")

    def leave_room():
        program.call("$websocket", "disconnectFromServer")

    def chat():
        program.call("$websocket", "sendChatMessage", [f"第{rng.randint(1, 999)}句"])

    def views():
        program.send({"cmd": "set", "name": "mainWindow", "prop": "lyricsOpened",
                      "value": rng.random() < 0.5})
        program.send({"cmd": "set", "name": "desktopLyrics", "prop": "visible",
                      "value": rng.random() < 0.5})

    def theme():
        program.send({"cmd": "set", "context": "lyricsConfig", "prop": "isDark",
                      "value": rng.random() < 0.5})

    return [change_song, change_song, next_song, seek, seek, pause, search, page,
            join_room, leave_room, chat, views, theme]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(figures.ROOT, "build-sanitize"))
    parser.add_argument("--minutes", type=float, default=5)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)

    with tempfile.TemporaryDirectory() as scratch:
        password = "soak-" + os.urandom(6).hex()
        service = figures.Service(args.build, scratch, ["--demo-password", password])
        rooms = RoomServer(args.build)
        program = figures.Program([os.path.join(args.build, "src/mirelo")], scratch,
                                  {"MIRELO_SERVICE_BASE": service.base,
                                   "MIRELO_ROOM_SERVER": rooms.address})
        samples, failures = [], []
        try:
            program.connect(timeout=120)
            program.wait_for("$recommendation", "topSongsQml", lambda s: s and len(s) >= 20,
                             timeout=120)
            songs = program.get("$recommendation", "topSongsQml")
            program.call("$userManager", "login", ["mirelo", password])
            steps = actions(program, rng, songs)
            start = time.monotonic()
            next_sample = start
            count = 0
            while time.monotonic() - start < args.minutes * 60:
                rng.choice(steps)()
                count += 1
                if program.process.poll() is not None:
                    failures.append(f"the program ended with {program.process.returncode}")
                    break
                now = time.monotonic()
                if now >= next_sample:
                    samples.append((now - start, figures.rss_mib(program.pid),
                                    figures.open_fds(program.pid)))
                    print(f"{samples[-1][0]:6.0f} s  {samples[-1][1]:7.1f} MiB  "
                          f"{samples[-1][2]:4d} files  {count} actions", flush=True)
                    next_sample += 10
                time.sleep(1)
            if not failures:
                program.send({"cmd": "click", "name": "trayQuitAction"})
                code = program.process.wait(120)
                if code != 0:
                    failures.append(f"quitting from the tray ended with {code}")
        finally:
            if program.process.poll() is None:
                program.stop()
            else:
                program.log.close()
            rooms.stop()
            service.stop()
        log = open(program.log_path, "rb").read()
        report = SANITIZER_REPORT.search(log)
        if report:
            failures.append("sanitizer report:\n"
                            + log[max(0, report.start() - 200):report.start() + 4000].decode(errors="replace"))

    settled = [s for s in samples if s[0] >= 60]
    if len(settled) >= 2:
        fd_growth = settled[-1][2] - settled[0][2]
        rss_growth = settled[-1][1] - settled[0][1]
        print(f"after the first minute: open files {fd_growth:+d}, memory {rss_growth:+.1f} MiB "
              f"({100 * rss_growth / settled[0][1]:+.1f} %)")
        if fd_growth > 2:
            failures.append(f"open files grew by {fd_growth}")
        if rss_growth > 0.1 * settled[0][1]:
            failures.append(f"memory grew by {rss_growth:.1f} MiB after the first minute")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
