#!/usr/bin/env python3
"""Live TV stations on the loopback address, for measuring station changes.

    bench/live-streams.py <cache folder> <port> [stations] [keyframe seconds] [WxH]

Each station is a clip of its own: the top half one flat colour of its own (red, green, blue,
yellow, magenta, cyan, in turn), a white bar that crosses it once a second (the picture moves),
the bottom half a scrolling noise texture (so that pictures cost what a real stream's do). The
clips are made once into the cache folder (raw pictures encoded to H.264 in MPEG-TS by libvlc
itself, keyframes every `keyframe seconds`, 2 by default, 480x272 unless WxH says otherwise)
and then served as live streams,
every station from a clock of its own that started with the server:

    /ts-key/<n>      MPEG-TS joined at the last keyframe: the bytes since it at once, then live
                     (what a server with a keyframe cache does)
    /ts-mid/<n>      MPEG-TS joined where the live edge is, mid-GOP
    /hls/<n>.m3u8    HLS: a sliding playlist of the last three segments, one segment a keyframe
                     interval, and the segments /hls/<n>-<sequence>.ts
    /y4m/<n>.y4m     the raw pictures, joined at the live edge (no decoding to speak of)
    /dead/<n>        answers 404

Station numbers start at 0. The colours are printed as "station <n> rgb <r> <g> <b>" when the
server is ready, followed by "ready".
"""
import ctypes
import os
import random
import socketserver
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler

WIDTH, HEIGHT, FPS, SECONDS = 480, 272, 25, 24
COLOURS = [(220, 30, 30), (30, 200, 30), (40, 40, 230), (230, 220, 30), (220, 40, 220),
           (40, 210, 220)]


def rgb_to_yuv(r, g, b):
    y = 16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256
    u = 128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256
    v = 128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256
    return int(y), int(u), int(v)


def y4m_header():
    return b"YUV4MPEG2 W%d H%d F%d:1 Ip A1:1 C420jpeg\n" % (WIDTH, HEIGHT, FPS)


def y4m_frame(station, index, noise):
    """One picture: FRAME, then the Y, U and V planes."""
    y, u, v = rgb_to_yuv(*COLOURS[station % len(COLOURS)])
    half = HEIGHT // 2
    bar_x = (index * WIDTH // FPS) % WIDTH
    bar = 16
    top_row = bytearray([y]) * WIDTH
    top_row[bar_x:bar_x + bar] = b"\xeb" * len(top_row[bar_x:bar_x + bar])
    shift = (index * 4) % len(noise)
    rows = [bytes(top_row)] * half
    for r in range(HEIGHT - half):
        start = (shift + r * WIDTH * 3) % (len(noise) - WIDTH)
        rows.append(noise[start:start + WIDTH])
    cw, ch = WIDTH // 2, HEIGHT // 2
    u_plane = bytes([u]) * (cw * (ch // 2)) + bytes([128]) * (cw * (ch - ch // 2))
    v_plane = bytes([v]) * (cw * (ch // 2)) + bytes([128]) * (cw * (ch - ch // 2))
    return b"FRAME\n" + b"".join(rows) + u_plane + v_plane


def make_noise():
    rnd = random.Random(7)
    return bytes(rnd.randrange(40, 200) for _ in range(WIDTH * HEIGHT * 2))


def encode(raw, ts, keyint):
    """raw pictures -> H.264 in MPEG-TS through libvlc's own encoder."""
    vlc = ctypes.CDLL("libvlc.so.5")
    vlc.libvlc_new.restype = ctypes.c_void_p
    vlc.libvlc_new.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_char_p)]
    vlc.libvlc_media_new_path.restype = ctypes.c_void_p
    vlc.libvlc_media_new_path.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    vlc.libvlc_media_add_option.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    vlc.libvlc_media_player_new_from_media.restype = ctypes.c_void_p
    vlc.libvlc_media_player_new_from_media.argtypes = [ctypes.c_void_p]
    for name in ("play", "release", "get_state"):
        getattr(vlc, "libvlc_media_player_" + name).argtypes = [ctypes.c_void_p]
    args = [b"-I", b"dummy", b"--no-audio", b"--aout=adummy", b"--quiet",
            b"--sout-x264-keyint=%d" % keyint, b"--sout-x264-min-keyint=%d" % keyint,
            b"--sout-x264-scenecut=-1", b"--sout-x264-bframes=2"]
    instance = vlc.libvlc_new(len(args), (ctypes.c_char_p * len(args))(*args))
    media = vlc.libvlc_media_new_path(instance, raw.encode())
    sout = (":sout=#transcode{vcodec=h264,venc=x264{preset=veryfast},vb=1500,acodec=none}"
            ":std{access=file,mux=ts,dst=%s}" % ts)
    vlc.libvlc_media_add_option(media, sout.encode())
    player = vlc.libvlc_media_player_new_from_media(media)
    vlc.libvlc_media_player_play(player)
    deadline = time.time() + 120
    while vlc.libvlc_media_player_get_state(player) not in (6, 7) and time.time() < deadline:
        time.sleep(0.1)
    vlc.libvlc_media_player_release(player)


class Clip:
    """A TS file cut into packets, with each packet's time and the keyframes' packets."""

    def __init__(self, path):
        data = open(path, "rb").read()
        self.packets = [data[i:i + 188] for i in range(0, len(data) - 187, 188)]
        self.times = []
        self.keys = []
        first, last = None, 0.0
        for index, p in enumerate(self.packets):
            pts = self._pts(p)
            if pts is not None:
                first = pts if first is None else first
                last = (pts - first) / 90000.0
            self.times.append(last)
            if self._starts_keyframe(p):
                self.keys.append(index)
        self.duration = SECONDS
        # the program tables go in front of every join
        self.tables = [p for p in self.packets[:8] if self._pid(p) in (0, 0x42, 0x1000, 0x20, 0x64) and
                       not self._pusi_video(p)][:2]

    @staticmethod
    def _pid(p):
        return ((p[1] & 0x1F) << 8) | p[2]

    def _pusi_video(self, p):
        return bool(p[1] & 0x40) and self._payload(p)[:3] == b"\x00\x00\x01" and \
            0xE0 <= self._payload(p)[3] <= 0xEF

    @staticmethod
    def _payload(p):
        if p[3] & 0x20:
            return p[5 + p[4]:]
        return p[4:]

    def _starts_keyframe(self, p):
        """A picture whose access unit carries the sequence parameters (x264 puts them in
        front of every IDR picture)."""
        if not self._pusi_video(p):
            return False
        pes = self._payload(p)
        body = pes[9 + pes[8]:] if len(pes) > 9 else b""
        at = body.find(b"\x00\x00\x01")
        while at >= 0 and at + 3 < len(body):
            if body[at + 3] & 0x1F in (5, 7):
                return True
            if body[at + 3] & 0x1F == 1:
                return False
            at = body.find(b"\x00\x00\x01", at + 3)
        return False

    def _pts(self, p):
        if not self._pusi_video(p):
            return None
        pes = self._payload(p)
        if len(pes) < 14 or not pes[7] & 0x80:
            return None
        return self._timestamp(pes[9:14])

    @staticmethod
    def _timestamp(b):
        return ((b[0] >> 1) & 7) << 30 | b[1] << 22 | (b[2] >> 1) << 15 | b[3] << 7 | b[4] >> 1

    @staticmethod
    def _put_timestamp(out, at, value):
        out[at] = (out[at] & 0xF0) | ((value >> 29) & 0x0E) | 1
        out[at + 1] = (value >> 22) & 0xFF
        out[at + 2] = ((value >> 14) & 0xFE) | 1
        out[at + 3] = (value >> 7) & 0xFF
        out[at + 4] = ((value << 1) & 0xFE) | 1

    def shifted(self, index, loop):
        """Packet `index` as it goes out in loop `loop` of the clip: its clock reference and
        time stamps moved on by the loops before, so that the station's clock runs on as a live
        channel's does instead of jumping back at every loop."""
        p = self.packets[index]
        if loop == 0:
            return p
        offset = loop * SECONDS * 90000
        out = bytearray(p)
        if p[3] & 0x20 and p[4] >= 7 and p[5] & 0x10:
            base = p[6] << 25 | p[7] << 17 | p[8] << 9 | p[9] << 1 | p[10] >> 7
            base = (base + offset) % (1 << 33)
            for i, shift in enumerate((25, 17, 9, 1)):
                out[6 + i] = base >> shift & 0xFF
            out[10] = (base & 1) << 7 | (p[10] & 0x7F)
        if p[1] & 0x40:
            start = 4 + (1 + p[4] if p[3] & 0x20 else 0)
            pes = p[start:]
            if len(pes) >= 19 and pes[:3] == b"\x00\x00\x01" and 0xC0 <= pes[3] <= 0xEF:
                flags = pes[7] >> 6
                for at in ((9,) if flags == 2 else (9, 14) if flags == 3 else ()):
                    value = (self._timestamp(pes[at:at + 5]) + offset) % (1 << 33)
                    self._put_timestamp(out, start + at, value)
        return bytes(out)

    def index_at(self, seconds):
        lo, hi = 0, len(self.times) - 1
        while lo < hi:
            mid = (lo + hi) // 2
            if self.times[mid] < seconds:
                lo = mid + 1
            else:
                hi = mid
        return lo

    def key_before(self, index):
        best = self.keys[0]
        for k in self.keys:
            if k <= index:
                best = k
        return best

    def key_times(self):
        return [self.times[k] for k in self.keys]


class Stations:
    def __init__(self, folder, count, keyseconds):
        os.makedirs(folder, exist_ok=True)
        self.noise = make_noise()
        self.clips = []
        self.start = time.monotonic()
        for n in range(count):
            ts = os.path.join(folder, "station-%d-k%s-%dx%d.ts" % (n, keyseconds, WIDTH, HEIGHT))
            if not os.path.exists(ts):
                raw = os.path.join(folder, "station-%d.y4m" % n)
                with open(raw, "wb") as out:
                    out.write(y4m_header())
                    for i in range(FPS * SECONDS):
                        out.write(y4m_frame(n, i, self.noise))
                encode(raw, ts + ".part", int(FPS * keyseconds))
                os.rename(ts + ".part", ts)
                os.remove(raw)
            self.clips.append(Clip(ts))

    def now(self):
        return (time.monotonic() - self.start) % SECONDS

    def loop(self):
        return int((time.monotonic() - self.start) // SECONDS)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    stations = None

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        try:
            if parts[0] in ("ts-key", "ts-mid"):
                return self.live_ts(int(parts[1]), parts[0] == "ts-key")
            if parts[0] == "hls":
                return self.hls(parts[1])
            if parts[0] == "y4m":
                return self.y4m(int(parts[1].split(".")[0]))
        except (BrokenPipeError, ConnectionResetError):
            return
        except (ValueError, IndexError):
            pass
        self.send_error(404)

    def head(self, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()

    def live_ts(self, n, at_key):
        clip = self.stations.clips[n]
        self.head("video/mp2t")
        loop, here = self.stations.loop(), self.stations.now()
        index = clip.index_at(here)
        if at_key:
            index = clip.key_before(index)
            self.wfile.write(b"".join(clip.tables))
        # packet i of loop L is due at start + L * SECONDS + its time: the bytes before the
        # live edge (from the keyframe on) go at once
        base = self.stations.start + loop * SECONDS
        while True:
            due = base + clip.times[index]
            wait = due - time.monotonic()
            if wait > 0.004:
                self.wfile.flush()
                time.sleep(wait)
            self.wfile.write(clip.shifted(index, loop))
            index += 1
            if index >= len(clip.packets):
                index, base, loop = 0, base + SECONDS, loop + 1

    def hls(self, name):
        clip = self.stations.clips[int(name.split("-")[0].split(".")[0])]
        keys = clip.key_times() + [SECONDS]
        if name.endswith(".m3u8"):
            loop, here = self.stations.loop(), self.stations.now()
            done = [i for i in range(len(keys) - 1) if keys[i + 1] <= here]
            # the last three whole segments, counting over the loops
            sequences = [loop * (len(keys) - 1) + i for i in done][-3:]
            if len(sequences) < 3 and loop > 0:
                prev = [(loop - 1) * (len(keys) - 1) + i for i in range(len(keys) - 1)]
                sequences = (prev + sequences)[-3:]
            text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:%d\n" % (
                int(max(b - a for a, b in zip(keys, keys[1:])) + 0.999))
            text += "#EXT-X-MEDIA-SEQUENCE:%d\n" % (sequences[0] if sequences else 0)
            for s in sequences:
                i = s % (len(keys) - 1)
                text += "#EXTINF:%.3f,\n%s-%d.ts\n" % (keys[i + 1] - keys[i], name.split(".")[0], s)
            body = text.encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/vnd.apple.mpegurl")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        n, sequence = name[:-3].split("-")
        i = int(sequence) % (len(keys) - 1)
        first = clip.keys[i]
        last = clip.keys[i + 1] if i + 1 < len(clip.keys) else len(clip.packets)
        loop = int(sequence) // (len(keys) - 1)
        body = b"".join(clip.tables) + b"".join(clip.shifted(k, loop) for k in range(first, last))
        self.send_response(200)
        self.send_header("Content-Type", "video/mp2t")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def y4m(self, n):
        self.head("video/x-yuv4mpeg")
        self.wfile.write(y4m_header())
        start = time.monotonic()
        frame = int(self.stations.now() * FPS)
        sent = 0
        while True:
            self.wfile.write(y4m_frame(n, frame + sent, self.stations.noise))
            sent += 1
            wait = start + sent / FPS - time.monotonic()
            if wait > 0:
                time.sleep(wait)


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 6
    keyseconds = sys.argv[4] if len(sys.argv) > 4 else "2"
    if len(sys.argv) > 5:
        global WIDTH, HEIGHT
        WIDTH, HEIGHT = (int(v) for v in sys.argv[5].split("x"))
    Handler.stations = Stations(folder, count, float(keyseconds))
    server = Server(("127.0.0.1", port), Handler)
    for n in range(count):
        print("station %d rgb %d %d %d" % ((n,) + COLOURS[n % len(COLOURS)]))
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
