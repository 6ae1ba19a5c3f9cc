# Generates resources/files/campfire.mp4: a campfire at night, 320x240, 15 fps, 2.4 s,
# H.264 video in an MP4 file (about 85 KB), no audio. Every moving part (flame turbulence, sway,
# flicker, sparks) repeats exactly once per clip, so the clip loops without a seam.
#
#   python3 tools/assets/gen_campfire.py resources/files/campfire.mp4
#
# Frames are drawn here pixel by pixel (plain Python, no third-party modules), written
# as PNGs to a temporary folder and encoded with GStreamer; needs gst-launch-1.0
# (gstreamer1.0-tools) and the x264 encoder (gstreamer1.0-plugins-ugly). Set
# CAMPFIRE_KEEP_FRAMES=<folder> to keep the PNGs for a look.
import math, os, random, shutil, struct, subprocess, sys, tempfile, zlib

W, H = 320, 240
FPS = 15
FRAMES = 36                      # 2.4 s
QUANTIZER = 18                   # constant quality; lower is sharper and larger
CX, BASE = 160.0, 178.0          # foot of the flame
FLAME_W, FLAME_H = 46.0, 128.0   # half-width at the foot, height

rng = random.Random(7)


# ---- tileable value noise: wraps every NX cells across and NY cells down -----------------

class Noise:
    def __init__(self, cell, nx, ny):
        self.cell, self.nx, self.ny = cell, nx, ny
        self.v = [[rng.random() for _ in range(ny)] for _ in range(nx)]

    def at(self, x, y):
        fx, fy = x / self.cell, y / self.cell
        ix, iy = math.floor(fx), math.floor(fy)
        tx, ty = fx - ix, fy - iy
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        x0, x1 = ix % self.nx, (ix + 1) % self.nx
        y0, y1 = iy % self.ny, (iy + 1) % self.ny
        v = self.v
        a = v[x0][y0] + (v[x1][y0] - v[x0][y0]) * tx
        b = v[x0][y1] + (v[x1][y1] - v[x0][y1]) * tx
        return a + (b - a) * ty


# The noise scrolls upward by a whole number of its periods over the clip.
coarse = Noise(22.0, 16, 8)      # period 176 px down, scrolled once per clip
fine = Noise(9.0, 40, 16)        # period 144 px down, scrolled twice per clip


def turbulence(x, y, phase):
    return (0.65 * coarse.at(x, y + phase * 176.0)
            + 0.35 * fine.at(x + 3.0, y + phase * 288.0))


# ---- colour ramps -------------------------------------------------------------------------

def fire_colour(i):
    """Black body-ish ramp: deep red, orange, yellow, near white."""
    i = max(0.0, min(1.0, i))
    r = min(1.0, i * 2.2)
    g = max(0.0, min(1.0, (i - 0.28) * 1.7))
    b = max(0.0, min(1.0, (i - 0.78) * 3.0))
    return r, g * 0.92, b * 0.75


def lerp3(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(3))


# ---- static layers: sky, ground, logs, stones ---------------------------------------------

SKY_TOP, SKY_LOW = (0.02, 0.03, 0.09), (0.07, 0.06, 0.14)
GROUND_FAR, GROUND_NEAR = (0.07, 0.05, 0.05), (0.11, 0.08, 0.06)
HORIZON = 150.0

background = []                  # unlit colour per pixel
glow_weight = []                 # how much of the fire's light a pixel catches
stars = [(rng.uniform(0, W), rng.uniform(0, HORIZON - 40), rng.uniform(0.3, 0.8)) for _ in range(40)]
for y in range(H):
    row_bg, row_gw = [], []
    for x in range(W):
        if y < HORIZON:
            c = lerp3(SKY_TOP, SKY_LOW, y / HORIZON)
        else:
            c = lerp3(GROUND_FAR, GROUND_NEAR, (y - HORIZON) / (H - HORIZON))
        dx, dy = (x - CX) / 150.0, (y - BASE) / (95.0 if y > HORIZON else 150.0)
        row_bg.append(c)
        row_gw.append(math.exp(-(dx * dx + dy * dy) * 2.2))
    background.append(row_bg)
    glow_weight.append(row_gw)
for sx, sy, sb in stars:
    background[int(sy)][int(sx)] = (sb, sb, sb * 1.05)


def capsule(px, py, ax, ay, bx, by):
    """Distance from p to segment ab and the position along it (0..1)."""
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    dx, dy = px - (ax + vx * t), py - (ay + vy * t)
    return math.hypot(dx, dy), t


LOGS = [  # (a, b, radius), back to front
    ((108, 170), (214, 196), 9.0),
    ((212, 168), (104, 197), 9.5),
    ((132, 190), (190, 190), 8.0),
]
STONES = [(CX + 78 * math.cos(a), 204 + 14 * math.sin(a), 11 + 3 * rng.random())
          for a in [math.pi * (0.05 + 0.1 * k) for k in range(10)]]

# Per pixel, back to front: the logs and stones in front of the fire, each as
# (base colour, how much fire light it catches, coverage); edges are soft.
solid = [[[] for _ in range(W)] for _ in range(H)]
for y in range(140, H):
    for x in range(60, 260):
        for (ax, ay), (bx, by), r in LOGS:
            d, t = capsule(x, y, ax, ay, bx, by)
            if d <= r + 0.5:
                grain = 0.85 + 0.15 * math.sin(t * 60.0 + d)
                top = max(0.0, (ay + (by - ay) * t) - y) / r      # upper half catches the light
                bark = (0.20 * grain, 0.11 * grain, 0.06 * grain)
                end = 1.0 if t < 0.02 or t > 0.98 else 0.0       # cut ends glow
                solid[y][x].append((bark, 0.35 + 0.65 * top + end, min(1.0, r + 0.5 - d)))
        for sx, sy, r in STONES:
            if sy <= 200:                                          # only stones in front
                continue
            dx, dy = (x - sx) / r, (y - sy) / (r * 0.62)
            edge = (1.0 - math.sqrt(dx * dx + dy * dy)) * r * 0.62 + 0.5
            if edge > 0.0:
                shade = 0.16 + 0.05 * (1 - dy)
                solid[y][x].append(((shade, shade, shade * 1.08), 0.5 * max(0.0, -dy), min(1.0, edge)))

TONGUES = [  # (offset from the centre, height, width, sway lag)
    (0.0, 1.0, 0.62, 0.0),
    (-20.0, 0.72, 0.5, 2.1),
    (19.0, 0.78, 0.5, 4.0),
    (-34.0, 0.42, 0.34, 1.1),
    (33.0, 0.46, 0.34, 5.2),
]

SPARKS = [(rng.uniform(-30, 30), rng.random(), rng.choice((1, 2)), rng.uniform(5, 14))
          for _ in range(14)]


# ---- one frame ----------------------------------------------------------------------------

def frame(n):
    phase = n / FRAMES                           # 0..1 over the clip
    ang = 2 * math.pi * phase
    flicker = 0.85 + 0.09 * math.sin(ang * 3) + 0.06 * math.sin(ang * 7 + 1.3)
    sway = 5.0 * math.sin(ang * 2) + 2.0 * math.sin(ang * 5 + 0.7)

    img = [[None] * W for _ in range(H)]
    for y in range(H):
        bg_row, gw_row, out = background[y], glow_weight[y], img[y]
        for x in range(W):
            c = bg_row[x]
            g = gw_row[x] * flicker
            out[x] = [c[0] + g * 0.55, c[1] + g * 0.22, c[2] + g * 0.05]

    # Flame: a few tongues, each a teardrop whose edge is eaten away by the rising
    # turbulence; the hottest tongue wins at each pixel.
    top = int(BASE - FLAME_H - 10)
    for y in range(top, int(BASE) + 8):
        for x in range(int(CX - FLAME_W - 30), int(CX + FLAME_W + 30)):
            turb = turbulence(x, y, phase)
            wob = (turbulence(x + 70.0, y + 40.0, phase) - 0.5) * 22.0
            heat = 0.0
            for off, height, width, lag in TONGUES:
                v = (BASE - y) / (FLAME_H * height)      # 0 at the foot, 1 at the tip
                if v < -0.06 or v > 1.0:
                    continue
                vv = max(v, 0.0)
                half = FLAME_W * width * (1.0 - vv) ** 0.8 * min(1.0, (vv + 0.12) * 3.0)
                bend = (sway * vv * vv + 7.0 * vv * math.sin(ang * 3 + lag + vv * 4.0)
                        + wob * vv)
                u = abs(x - CX - off - bend) / (half + 1e-3)
                body = 1.0 - u * (0.6 + 0.9 * turb)          # >0 inside the tongue
                h = body * 1.4 - vv * (0.45 + 0.9 * turb) + (turb - 0.5) * 0.4
                if vv > 0.3:
                    h *= flicker
                heat = max(heat, h)
            if heat <= 0.0:
                continue
            r, gg, b = fire_colour(heat)
            a = min(1.0, heat * 3.0)
            px = img[y][x]
            px[0] = px[0] * (1 - a) + r * a
            px[1] = px[1] * (1 - a) + gg * a
            px[2] = px[2] * (1 - a) + b * a

    # Coals at the foot, then the logs and stones in front of them.
    for y in range(int(BASE) - 4, int(BASE) + 26):
        for x in range(110, 212):
            dx, dy = (x - CX) / 48.0, (y - BASE - 10) / 12.0
            d = dx * dx + dy * dy
            if d < 1.0:
                k = (1.0 - d) * (0.7 + 0.3 * fine.at(x * 2.0, y * 2.0 + phase * 144.0))
                px = img[y][x]
                px[0] = max(px[0], 0.95 * k)
                px[1] = max(px[1], 0.35 * k * k)
                px[2] = max(px[2], 0.05 * k)
    for y in range(140, H):
        for x in range(60, 260):
            px = img[y][x]
            for (br, bgc, bb), lit, a in solid[y][x]:
                l = lit * flicker
                px[0] = px[0] * (1 - a) + (br + l * 0.45) * a
                px[1] = px[1] * (1 - a) + (bgc + l * 0.18) * a
                px[2] = px[2] * (1 - a) + (bb + l * 0.05) * a

    # Sparks rise a whole number of times per clip.
    for dx0, ph, laps, drift in SPARKS:
        p = (phase * laps + ph) % 1.0
        sy = BASE - 30 - p * 150.0
        sx = CX + dx0 + drift * math.sin(ang * laps + ph * 6.0) + dx0 * p
        bright = (1.0 - p) ** 1.5
        for yy in range(int(sy) - 1, int(sy) + 2):
            for xx in range(int(sx) - 1, int(sx) + 2):
                if 0 <= xx < W and 0 <= yy < H:
                    w = bright * math.exp(-((xx - sx) ** 2 + (yy - sy) ** 2) * 1.2)
                    px = img[yy][xx]
                    px[0] += w
                    px[1] += w * 0.6
                    px[2] += w * 0.15
    return img


# ---- output -------------------------------------------------------------------------------

def write_png(path, img):
    raw = bytearray()
    for row in img:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((min(255, max(0, int(r * 255 + 0.5))),
                          min(255, max(0, int(g * 255 + 0.5))),
                          min(255, max(0, int(b * 255 + 0.5)))))

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_campfire.py OUTPUT.mp4")
    out = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        for n in range(FRAMES):
            write_png(os.path.join(tmp, "frame%03d.png" % n), frame(n))
        keep = os.environ.get("CAMPFIRE_KEEP_FRAMES")
        if keep:
            shutil.copytree(tmp, keep, dirs_exist_ok=True)
        subprocess.run([
            "gst-launch-1.0", "-q",
            "multifilesrc", "location=" + os.path.join(tmp, "frame%03d.png"), "index=0",
            "stop-index=%d" % (FRAMES - 1), "caps=image/png,framerate=%d/1" % FPS, "!",
            "pngdec", "!", "videoconvert", "!", "video/x-raw,format=I420", "!",
            "x264enc", "pass=qual", "quantizer=%d" % QUANTIZER, "key-int-max=%d" % FPS,
            "bframes=0", "speed-preset=slower", "!", "video/x-h264,profile=main", "!",
            "mp4mux", "faststart=true", "!", "filesink", "location=" + out,
        ], check=True)


main()
