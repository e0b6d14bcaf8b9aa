#!/usr/bin/env python3
"""Measures the built player as a user meets it and prints the figures.

Run through scripts/figures.sh, which builds, starts a virtual screen and a
null audio sink. Every run of the program gets fresh folders; the music
service is the local one, on loopback.

  - cold start to the first rendered frame, median of N, next to a minimal
    Qt Quick window started the same way with each renderer (software and
    OpenGL); the ratio is to the window of the renderer the player chose;
  - resident memory 10 s after start, after 20 songs, then 30 s hidden in
    the tray; the minimal windows' memory 10 s after their start;
  - CPU while a song plays with the now-playing page and desktop lyrics shown,
    and the frame times of the render loop meanwhile (95th percentile);
  - time from a click on a search result to the first position update, for a
    song not yet cached and for the same song cached;
  - the same click on a slow link (the service's streams at 256 KB/s): time to
    the first position update of an uncached song, and the buffering pauses
    until its download is complete.
"""

import argparse
import json
import os
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FRAME_LINE = re.compile(rb"frame rendered in (\d+)ms|Frame rendered with .* in (\d+)ms", re.I)
FRAME_PARTS = re.compile(rb"sync=(\d+).*?render=(\d+).*?swap=(\d+)")
SOFTWARE_CHOSEN = re.compile(rb"Software renderer:|using the software renderer")
BUFFERING_LINE = re.compile("缓冲中".encode())
SLOW_LINK_RATE = 256 * 1024
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def open_fds(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


class LocalServer:
    """One of the project's local servers on a free loopback port."""

    def __init__(self, command, port_key, what):
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.process.stdout.readline().decode()
        if not line.startswith(port_key + "="):
            raise RuntimeError(f"the {what} did not start")
        self.port = int(line.split("=")[1])

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class Service(LocalServer):
    def __init__(self, build, scratch, extra=()):
        super().__init__(
            [os.path.join(build, "services/musicservice/mirelo-service"), "--port", "0", "--quiet",
             "--data-dir", os.path.join(scratch, "service"),
             "--catalogue-dir", os.path.join(build, "services/musicservice/demo-catalogue"),
             *extra],
            "MIRELO_SERVICE_PORT", "music service")
        self.base = f"http://127.0.0.1:{self.port}/api"


class Program:
    """The built player in its own folders, driven through its automation socket."""

    def __init__(self, command, scratch, env_extra=None, probe=True):
        self.home = tempfile.mkdtemp(dir=scratch)
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "MIRELO_CACHE_DIR": os.path.join(self.home, "cache"),
            "TMPDIR": self.home,
            "QSG_RENDER_TIMING": "1",
            # The software renderer logs its frame times under this category.
            "QT_LOGGING_RULES": "qt.scenegraph.time.renderloop=true",
        })
        if probe:
            env["MIRELO_AUTOMATION_SOCKET"] = os.path.join(self.home, "probe")
        env.update(env_extra or {})
        self.log_path = os.path.join(self.home, "program.log")
        self.log = open(self.log_path, "wb")
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.pid = self.process.pid
        self.socket = None
        self.buffer = b""

    def first_frame_seconds(self, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open(self.log_path, "rb") as log:
                if FRAME_LINE.search(log.read()):
                    return time.monotonic() - self.started
            if self.process.poll() is not None:
                break
            time.sleep(0.002)
        raise RuntimeError("no frame was rendered:\n" + open(self.log_path, "rb").read()[-2000:].decode(errors="replace"))

    def frame_times_ms(self, since_offset):
        with open(self.log_path, "rb") as log:
            log.seek(since_offset)
            lines = log.read().splitlines()
        times = []
        for line in lines:
            if not FRAME_LINE.search(line):
                continue
            parts = FRAME_PARTS.search(line)
            if parts:
                times.append(sum(int(p) for p in parts.groups()))
            else:
                match = FRAME_LINE.search(line)
                times.append(int(match.group(1) or match.group(2)))
        return times

    def log_size(self):
        self.log.flush()
        return os.path.getsize(self.log_path)

    def connect(self, timeout=30):
        deadline = time.monotonic() + timeout
        path = os.path.join(self.home, "probe")
        while time.monotonic() < deadline:
            try:
                self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.socket.connect(path)
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("the automation socket did not answer")

    def send(self, command):
        self.socket.sendall(json.dumps(command).encode() + b"\n")
        while b"\n" not in self.buffer:
            chunk = self.socket.recv(65536)
            if not chunk:
                raise RuntimeError("the program closed the automation socket")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def get(self, target, prop):
        key = "context" if target.startswith("$") else "name"
        reply = self.send({"cmd": "get", key: target.lstrip("$"), "props": [prop]})
        return reply.get("props", {}).get(prop)

    def call(self, target, method, args=()):
        key = "context" if target.startswith("$") else "name"
        return self.send({"cmd": "call", key: target.lstrip("$"), "method": method,
                          "args": list(args)})

    def wait_for(self, target, prop, predicate, timeout=30, poll=0.05):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.get(target, prop)
            if predicate(value):
                return value
            time.sleep(poll)
        raise RuntimeError(f"{target}.{prop} did not come: {self.get(target, prop)!r}")

    def stop(self):
        if self.socket:
            self.socket.close()
        self.process.kill()
        self.process.wait(10)
        self.log.close()


def play_top_song(program, index):
    song = program.get("$recommendation", "topSongsQml")[index]
    program.call("$playlistmanager", "addandplay",
                 [song["songname"], song["songhash"], song["singername"], song["union_cover"],
                  song["album_name"], song["duration"]])
    program.wait_for("$playlistmanager", "currentSonghash", lambda h: h == song["songhash"])
    program.wait_for("$playlistmanager", "percent", lambda p: p and p > 0, timeout=60, poll=0.02)


BARE_WINDOWS = {"software": {"QT_QUICK_BACKEND": "software"}, "OpenGL": {"QSG_RHI_BACKEND": "opengl"}}


def measure_start(build, scratch, runs):
    """Medians of the first frames: the player's and the bare windows' by renderer."""
    times = {"player": []}
    times.update({name: [] for name in BARE_WINDOWS})
    software = False
    for _ in range(runs):
        for name, env in BARE_WINDOWS.items():
            program = Program([os.path.join(build, "bench/mirelo-minimal-quick")], scratch, env,
                              probe=False)
            try:
                times[name].append(program.first_frame_seconds())
            finally:
                program.stop()
        program = Program([os.path.join(build, "src/mirelo")], scratch, probe=False)
        try:
            times["player"].append(program.first_frame_seconds())
            with open(program.log_path, "rb") as log:
                software = bool(SOFTWARE_CHOSEN.search(log.read()))
        finally:
            program.stop()
    medians = {name: statistics.median(values) for name, values in times.items()}
    medians["renderer"] = "software" if software else "OpenGL"
    return medians


def measure_bare_memory(build, scratch):
    """Resident memory of each bare window 10 s after its start."""
    programs = {name: Program([os.path.join(build, "bench/mirelo-minimal-quick")], scratch, env,
                              probe=False)
                for name, env in BARE_WINDOWS.items()}
    try:
        time.sleep(10)
        return {name: rss_mib(program.pid) for name, program in programs.items()}
    finally:
        for program in programs.values():
            program.stop()


def measure_running(build, scratch, service):
    figures = {}
    program = Program([os.path.join(build, "src/mirelo")], scratch,
                      {"MIRELO_SERVICE_BASE": service.base})
    try:
        program.connect()
        time.sleep(10 - (time.monotonic() - program.started))
        figures["rss_10s"] = rss_mib(program.pid)
        program.wait_for("$recommendation", "topSongsQml", lambda s: s and len(s) >= 20)

        # A song with its lyric: player bar, now-playing page, desktop lyrics.
        play_top_song(program, 0)
        program.send({"cmd": "set", "name": "mainWindow", "prop": "lyricsOpened", "value": True})
        program.send({"cmd": "set", "name": "desktopLyrics", "prop": "visible", "value": True})
        time.sleep(3)
        offset, cpu0, t0 = program.log_size(), cpu_seconds(program.pid), time.monotonic()
        time.sleep(20)
        figures["cpu_playing"] = 100.0 * (cpu_seconds(program.pid) - cpu0) / (time.monotonic() - t0)
        frames = program.frame_times_ms(offset)
        figures["frames"] = len(frames)
        figures["frame_p95"] = (statistics.quantiles(frames, n=20)[18] if len(frames) >= 20
                                else float("nan"))
        program.send({"cmd": "set", "name": "mainWindow", "prop": "lyricsOpened", "value": False})

        # Twenty songs, each until its position moves.
        fds_before = open_fds(program.pid)
        for index in range(1, 21):
            play_top_song(program, index)
        time.sleep(2)
        figures["rss_20_songs"] = rss_mib(program.pid)
        figures["fds_growth"] = open_fds(program.pid) - fds_before

        # Idle: paused, window and lyrics hidden, 30 s later.
        program.call("$playlistmanager", "playstop")
        program.send({"cmd": "set", "name": "desktopLyrics", "prop": "visible", "value": False})
        program.call("mainWindow", "close")
        cpu0, t0 = cpu_seconds(program.pid), time.monotonic()
        time.sleep(30)
        figures["cpu_idle"] = 100.0 * (cpu_seconds(program.pid) - cpu0) / (time.monotonic() - t0)
        figures["rss_idle"] = rss_mib(program.pid)
    finally:
        program.stop()
    return figures


def click_to_position(program, index):
    """Seconds from a click on the index-th result's play button to a moving position."""
    # The row's actions fade in once it is hovered; the time counts from the click.
    deadline = time.monotonic() + 10
    button = None
    while button is None:
        program.send({"cmd": "hover", "name": "resultRow", "index": index})
        for i in range(program.send({"cmd": "get", "name": "playNowButton"}).get("count", 0)):
            reply = program.send({"cmd": "get", "name": "playNowButton", "index": i,
                                  "props": ["opacity"]})
            if reply.get("visible") and reply.get("props", {}).get("opacity") == 1:
                button = i
        if button is None and time.monotonic() > deadline:
            raise RuntimeError(f"the play button of result {index} did not show")
        time.sleep(0.05)
    before = program.get("$playlistmanager", "percent")
    start = time.monotonic()
    program.send({"cmd": "click", "name": "playNowButton", "index": button})
    program.wait_for("$playlistmanager", "percent", lambda p: p is not None and p > 0 and p != before,
                     timeout=60, poll=0.002)
    return time.monotonic() - start


def search_results(program):
    program.connect()
    program.wait_for("mainWindow", "visible", lambda v: v is True)
    program.send({"cmd": "click", "name": "searchField"})
    program.send({"cmd": "type", "name": "searchField", "text": "集", "enter": True})
    program.wait_for("resultList", "count", lambda c: c and c >= 3)


def measure_click(build, scratch, service):
    program = Program([os.path.join(build, "src/mirelo")], scratch,
                      {"MIRELO_SERVICE_BASE": service.base})
    try:
        search_results(program)
        uncached = click_to_position(program, 0)
        program.wait_for("$playlistmanager", "downloadProgress", lambda p: p is not None and p >= 1.0,
                         timeout=60)
        click_to_position(program, 1)
        cached = click_to_position(program, 0)
    finally:
        program.stop()
    return uncached, cached


def measure_slow_link(build, scratch, runs):
    """Click to sound of uncached songs at SLOW_LINK_RATE, and the buffering pauses
    until each download is complete; a fresh service for each run."""
    times, pauses = [], []
    for _ in range(runs):
        service = Service(build, scratch, ["--stream-rate", str(SLOW_LINK_RATE)])
        program = Program([os.path.join(build, "src/mirelo")], scratch,
                          {"MIRELO_SERVICE_BASE": service.base,
                           "QT_LOGGING_RULES": "qt.scenegraph.time.renderloop=true\n"
                                               "mirelo.player.debug=true"})
        try:
            search_results(program)
            times.append(click_to_position(program, 0))
            program.wait_for("$playlistmanager", "downloadProgress",
                             lambda p: p is not None and p >= 1.0, timeout=120, poll=0.2)
            with open(program.log_path, "rb") as log:
                pauses.append(len(BUFFERING_LINE.findall(log.read())))
        finally:
            program.stop()
            service.stop()
    return statistics.median(times), sum(pauses)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.environ.get("MIRELO_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--slow-runs", type=int, default=3)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        start = measure_start(args.build, scratch, args.runs)
        bare_memory = measure_bare_memory(args.build, scratch)
        service = Service(args.build, scratch)
        try:
            running = measure_running(args.build, scratch, service)
            uncached, cached = measure_click(args.build, scratch, service)
        finally:
            service.stop()
        slow, slow_pauses = measure_slow_link(args.build, scratch, args.slow_runs)

    renderer = start["renderer"]
    print(f"cold start to first frame (median of {args.runs}): {start['player'] * 1000:.0f} ms "
          f"({renderer} renderer); minimal Qt Quick window: "
          + ", ".join(f"{start[name] * 1000:.0f} ms {name}" for name in BARE_WINDOWS)
          + f"; ratio to the {renderer} one {start['player'] / start[renderer]:.2f}")
    print(f"resident memory: {running['rss_10s']:.0f} MiB 10 s after start, "
          f"{running['rss_20_songs']:.0f} MiB after 20 songs with lyrics, "
          f"{running['rss_idle']:.0f} MiB after 30 s hidden in the tray; minimal Qt Quick window "
          + ", ".join(f"{bare_memory[name]:.0f} MiB {name}" for name in BARE_WINDOWS))
    print(f"CPU while playing with lyrics, now-playing page and desktop lyrics: "
          f"{running['cpu_playing']:.1f} % of one core; idle in the tray {running['cpu_idle']:.2f} %")
    print(f"render-loop frame time: p95 {running['frame_p95']:.0f} ms over {running['frames']} frames")
    print(f"open files grew by {running['fds_growth']} over 20 songs")
    print(f"click on a search result to the first position update: "
          f"{uncached * 1000:.0f} ms uncached, {cached * 1000:.0f} ms cached")
    print(f"on a {SLOW_LINK_RATE // 1024} KB/s link: {slow * 1000:.0f} ms from the click to the first "
          f"position update of an uncached song (median of {args.slow_runs}), "
          f"{slow_pauses} buffering pauses until the downloads were complete")


if __name__ == "__main__":
    sys.exit(main())
