#!/usr/bin/env python3
"""Draws the heroine's placeholder layers, the costume pictures, the database stills and the
calendar pages into content/Otome_2/Texture.

Every layer is a canvas of the same size, so the layers stack without offsets. The pictures are
crude on purpose but tell their values apart: each hair colour has its own colour and each hair
type its own shape, eyes are open discs or a closed arc, mouth shapes differ, every costume has
its own colour and cut. The catalogue's costume pictures show the whole figure in that costume and
the stills their scene, each with its name written on it. The calendar pages are month grids with
the month's number and name and the story's festival days ringed. Only the standard library is used; run
it again after changing a range or a catalogue row:

    python3 tools/art/make_art.py [CONTENT_DIR]
"""
import calendar
import math
import os
import struct
import sys
import zlib

W, H = 160, 240

HAIR = [(150, 150, 150), (70, 45, 30), (235, 200, 90), (240, 140, 180)]
SKIN = [(250, 225, 205), (245, 210, 180), (205, 160, 120)]
IRIS = [(90, 90, 90), (60, 110, 200), (60, 160, 90)]
CLOTH = {
    (0, 0, 0): (90, 120, 200),   # school uniform: blue with a collar
    (1, 1, 0): (240, 240, 255),  # summer dress: white, wide skirt
    (1, 2, 0): (220, 70, 90),    # yukata: red, straight
    (1, 3, 0): (70, 70, 80),     # coat: dark, long
}


def polygon_spans(pts):
    """The rows a polygon covers, each as (y, left, right) between crossings of its edges."""
    ys = [p[1] for p in pts]
    for y in range(int(min(ys)), int(max(ys)) + 1):
        xs = []
        for i in range(len(pts)):
            (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
            if (y0 <= y < y1) or (y1 <= y < y0):
                xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
        xs.sort()
        for a, b in zip(xs[0::2], xs[1::2]):
            yield y, a, b


def png_bytes(w, h, px):
    """An RGBA picture of w x h pixels, rows top first, as PNG bytes."""
    stride = w * 4
    raw = b"".join(b"\x00" + bytes(px[y * stride:(y + 1) * stride]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self):
        self.px = bytearray(W * H * 4)

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            i = (y * W + x) * 4
            self.px[i:i + 4] = bytes((c[0], c[1], c[2], c[3] if len(c) > 3 else 255))

    def ellipse(self, cx, cy, rx, ry, c):
        for y in range(int(cy - ry), int(cy + ry) + 1):
            for x in range(int(cx - rx), int(cx + rx) + 1):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    self.put(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                self.put(x, y, c)

    def polygon(self, pts, c):
        for y, a, b in polygon_spans(pts):
            for x in range(int(a), int(b) + 1):
                self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=2):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for s in range(steps + 1):
            t = s / steps
            self.ellipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2 + 0.01, width / 2 + 0.01, c)

    def png(self):
        return png_bytes(W, H, self.px)


def darker(c, f=0.7):
    return tuple(int(v * f) for v in c[:3])


def hair_back(color, kind):
    c = Canvas()
    h = HAIR[color % len(HAIR)]
    if kind == 0:    # bob
        c.ellipse(80, 70, 52, 50, h)
    elif kind == 1:  # long and straight
        c.ellipse(80, 65, 50, 45, h)
        c.rect(30, 65, 130, 170, h)
    else:            # twin tails
        c.ellipse(80, 65, 48, 44, h)
        c.ellipse(22, 120, 16, 60, h)
        c.ellipse(138, 120, 16, 60, h)
    return c


def hair_front(color, kind):
    c = Canvas()
    h = HAIR[color % len(HAIR)]
    c.ellipse(80, 45, 46, 26, h)
    if kind == 0:    # straight fringe
        c.rect(36, 40, 124, 58, h)
    elif kind == 1:  # swept to one side
        c.polygon([(34, 40), (126, 40), (126, 50), (40, 75)], h)
    else:            # parted in the middle
        c.polygon([(34, 40), (78, 40), (40, 80)], h)
        c.polygon([(82, 40), (126, 40), (120, 80)], h)
    return c


def body(color):
    c = Canvas()
    s = SKIN[color % len(SKIN)]
    c.ellipse(80, 75, 40, 46, s)          # face
    c.rect(70, 115, 90, 135, s)           # neck
    c.polygon([(40, 140), (120, 140), (130, 230), (30, 230)], s)
    return c


def eye(color, kind):
    c = Canvas()
    iris = IRIS[color % len(IRIS)]
    if kind == 102:  # closed: two arcs
        for cx in (62, 98):
            for a in range(0, 181, 6):
                r = math.radians(a)
                c.ellipse(cx + 10 * math.cos(r), 80 + 4 * math.sin(r), 1.5, 1.5, (40, 30, 30))
        return c
    for cx in (62, 98):
        if kind == 2:  # special: sparkling stars
            pts = []
            for i in range(10):
                r = 11 if i % 2 == 0 else 5
                a = math.radians(-90 + 36 * i)
                pts.append((cx + r * math.cos(a), 80 + r * math.sin(a)))
            c.polygon(pts, (250, 210, 60))
        else:
            big = 1.0 if kind == 0 else 1.3
            c.ellipse(cx, 80, 9 * big, 10 * big, (255, 255, 255))
            c.ellipse(cx, 81, 6 * big, 7 * big, iris)
            c.ellipse(cx + 2, 78, 2, 2, (255, 255, 255))
    return c


def brows(kind):
    c = Canvas()
    col = (60, 40, 30)
    for cx, d in ((62, -1), (98, 1)):
        if kind == 0:
            c.line(cx - 9, 64, cx + 9, 64, col, 2)
        elif kind == 1:
            c.line(cx - 9, 64 + 2 * d, cx + 9, 64 - 2 * d, col, 3)
        else:
            c.line(cx - 9, 62 - 2 * d, cx + 9, 62 + 2 * d, col, 4)
    return c


def mouth(kind):
    c = Canvas()
    red = (190, 60, 70)
    if kind == 2:     # open
        c.ellipse(80, 100, 9, 7, red)
    elif kind == 5:   # half open
        c.ellipse(80, 100, 8, 3.5, red)
    elif kind == 10:  # surprised: a round O
        c.ellipse(80, 101, 6, 8, red)
        c.ellipse(80, 101, 3, 5, (90, 20, 30))
    elif kind == 1:   # closed: a straight line
        c.line(72, 100, 88, 100, red, 2)
    else:             # resting smile
        for x in range(70, 91):
            c.ellipse(x, 99 + ((x - 80) / 10) ** 2 * -3 + 3, 1.2, 1.2, red)
    return c


def cloth(timing, select, number):
    c = Canvas()
    col = CLOTH.get((timing, select, number), (120, 200, 120))
    if (timing, select) == (0, 0):
        c.polygon([(40, 140), (120, 140), (126, 230), (34, 230)], col)
        c.polygon([(60, 140), (100, 140), (80, 165)], (255, 255, 255))
    elif select == 1:
        c.rect(50, 140, 110, 180, col)
        c.polygon([(50, 180), (110, 180), (150, 235), (10, 235)], col)
    elif select == 2:
        c.rect(38, 140, 122, 235, col)
        c.polygon([(70, 140), (90, 140), (80, 200)], (250, 230, 230))
        c.rect(38, 185, 122, 197, (250, 200, 60))
    else:
        c.rect(30, 138, 130, 238, col)
        c.rect(78, 138, 82, 238, darker(col))
    return c


def shine(kind):
    c = Canvas()
    if kind >= 1:
        for cx in (55, 105):
            c.ellipse(cx, 97, 9, 4, (255, 120, 140, 150))
    return c


def write(root, rel, picture):
    """A Canvas or a Picture as root/rel.png."""
    path = os.path.join(root, rel + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(picture.png())


# A 5x7 dot font for the names written on the catalogue pictures.
FONT = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111", "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111", "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 11001 10101 10011 10001 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010", "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 01010 00100 00100 00100 00100", "Z": "11111 00001 00010 00100 01000 10000 11111",
    "0": "01110 10001 10011 10101 11001 10001 01110", "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00010 00100 01000 11111", "3": "11110 00001 00001 01110 00001 00001 11110",
    "4": "00010 00110 01010 10010 11111 00010 00010", "5": "11111 10000 11110 00001 00001 10001 01110",
    "6": "00110 01000 10000 11110 10001 10001 01110", "7": "11111 00001 00010 00100 01000 01000 01000",
    "8": "01110 10001 10001 01110 10001 10001 01110", "9": "01110 10001 10001 01111 00001 00010 01100",
    "-": "00000 00000 00000 11111 00000 00000 00000", " ": "00000 00000 00000 00000 00000 00000 00000",
}


class Picture:
    """A canvas of any size that fills whole rows at once, for the large catalogue pictures."""

    def __init__(self, w, h, background=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(self.rgba(background)) * (w * h))

    @staticmethod
    def rgba(c):
        return (c[0], c[1], c[2], c[3] if len(c) > 3 else 255)

    def span(self, y, x0, x1, c):
        y, x0, x1 = int(y), max(0, int(x0)), min(self.w, int(x1))
        if 0 <= y < self.h and x0 < x1:
            i = (y * self.w + x0) * 4
            self.px[i:i + (x1 - x0) * 4] = bytes(self.rgba(c)) * (x1 - x0)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(int(y0), int(y1)):
            self.span(y, x0, x1, c)

    def ellipse(self, cx, cy, rx, ry, c):
        for y in range(int(cy - ry), int(cy + ry) + 1):
            t = 1.0 - ((y - cy) / ry) ** 2
            if t >= 0:
                half = rx * math.sqrt(t)
                self.span(y, cx - half, cx + half + 1, c)

    def polygon(self, pts, c):
        for y, a, b in polygon_spans(pts):
            self.span(y, a, b + 1, c)

    def text(self, x, y, words, dot, c):
        for ch in words.upper():
            rows = FONT.get(ch, FONT[" "]).split()
            for r, bits in enumerate(rows):
                for k, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + k * dot, y + r * dot, x + (k + 1) * dot, y + (r + 1) * dot, c)
            x += 6 * dot

    def centred_text(self, y, words, dot, c):
        self.text((self.w - len(words) * 6 * dot + dot) // 2, y, words, dot, c)

    def png(self):
        return png_bytes(self.w, self.h, self.px)


# The catalogue's costumes: file name, the name written on the picture, the cut and its colours.
COSTUMES = [
    ("costume_summer_dress", "SUMMER DRESS", "dress", (245, 245, 255), (150, 200, 240)),
    ("costume_yukata", "YUKATA", "yukata", (220, 70, 90), (250, 200, 60)),
    ("costume_swimsuit", "SWIMSUIT", "swimsuit", (40, 150, 220), (255, 255, 255)),
    ("costume_uniform", "SCHOOL UNIFORM", "uniform", (40, 50, 110), (255, 255, 255)),
    ("costume_evening_gown", "EVENING GOWN", "gown", (30, 40, 120), (200, 200, 230)),
]
COSTUME_W, COSTUME_H = 1010, 2048  # the detail screen cuts the pictures at this size


def costume(name, cut, main, trim):
    p = Picture(COSTUME_W, COSTUME_H, (250, 240, 235))
    skin, hair = SKIN[0], HAIR[1]
    cx = COSTUME_W // 2
    # The figure: hair behind, head, neck, arms and legs; the costume covers what it covers.
    p.ellipse(cx, 330, 230, 240, hair)
    p.rect(cx - 230, 330, cx + 230, 760, hair)
    p.ellipse(cx, 360, 175, 200, skin)
    p.rect(cx - 50, 540, cx + 50, 640, skin)
    p.polygon([(cx - 230, 650), (cx - 280, 1150), (cx - 220, 1160), (cx - 160, 700)], skin)
    p.polygon([(cx + 230, 650), (cx + 280, 1150), (cx + 220, 1160), (cx + 160, 700)], skin)
    p.rect(cx - 130, 1200, cx - 40, 1800, skin)
    p.rect(cx + 40, 1200, cx + 130, 1800, skin)
    p.ellipse(cx - 70, 375, 22, 30, (60, 40, 30))
    p.ellipse(cx + 70, 375, 22, 30, (60, 40, 30))
    p.ellipse(cx, 470, 40, 14, (190, 60, 70))
    if cut == "dress":
        p.polygon([(cx - 170, 640), (cx + 170, 640), (cx + 150, 1000), (cx - 150, 1000)], main)
        p.polygon([(cx - 150, 1000), (cx + 150, 1000), (cx + 380, 1450), (cx - 380, 1450)], main)
        p.rect(cx - 160, 980, cx + 160, 1020, trim)
    elif cut == "yukata":
        p.polygon([(cx - 220, 640), (cx + 220, 640), (cx + 200, 1820), (cx - 200, 1820)], main)
        p.polygon([(cx - 60, 640), (cx + 60, 640), (cx, 900)], (250, 230, 230))
        p.rect(cx - 210, 950, cx + 210, 1060, trim)
        for fx, fy in ((cx - 120, 1250), (cx + 100, 1450), (cx - 60, 1650)):
            p.ellipse(fx, fy, 45, 45, (250, 230, 240))
    elif cut == "swimsuit":
        p.polygon([(cx - 160, 660), (cx + 160, 660), (cx + 150, 1230), (cx - 150, 1230)], main)
        p.rect(cx - 160, 820, cx + 160, 850, trim)
        p.rect(cx - 170, 880, cx + 170, 1120, skin)
    elif cut == "uniform":
        p.polygon([(cx - 200, 640), (cx + 200, 640), (cx + 190, 1040), (cx - 190, 1040)], main)
        p.polygon([(cx - 150, 640), (cx + 150, 640), (cx, 820)], trim)
        p.polygon([(cx - 40, 780), (cx + 40, 780), (cx, 900)], (220, 40, 50))
        p.polygon([(cx - 190, 1040), (cx + 190, 1040), (cx + 260, 1330), (cx - 260, 1330)], (70, 70, 90))
        p.rect(cx - 130, 1650, cx + 130, 1800, (255, 255, 255))
    else:  # gown
        p.polygon([(cx - 150, 660), (cx + 150, 660), (cx + 130, 1000), (cx - 130, 1000)], main)
        p.polygon([(cx - 130, 1000), (cx + 130, 1000), (cx + 300, 1880), (cx - 300, 1880)], main)
        for sy in range(700, 1850, 90):
            p.ellipse(cx + ((sy // 90) % 5 - 2) * 50, sy, 10, 10, trim)
    p.rect(0, 1890, COSTUME_W, COSTUME_H, (60, 50, 70))
    p.centred_text(1935, name, 12, (255, 255, 255))
    return p


# The database stills: file name, the name written on it, the scene.
STILLS = [
    ("Still001", "FIRST MEETING", "rain"),
    ("Still002", "SUMMER FESTIVAL", "fireworks"),
    ("Still003", "PROMISE BY THE SEA", "sea"),
    ("Still004", "THE LAST GIFT", "gift"),
]
STILL_W, STILL_H = 640, 400


def still(name, scene):
    if scene == "rain":
        p = Picture(STILL_W, STILL_H, (110, 120, 140))
        for i in range(40):
            x, y = (i * 97) % STILL_W, (i * 53) % 300
            p.polygon([(x, y), (x + 3, y), (x - 12, y + 40), (x - 15, y + 40)], (200, 210, 230))
        p.ellipse(320, 230, 150, 60, (40, 60, 120))  # an umbrella shared by two
        p.rect(316, 230, 324, 330, (60, 50, 40))
    elif scene == "fireworks":
        p = Picture(STILL_W, STILL_H, (20, 20, 60))
        for fx, fy, col in ((180, 110, (250, 120, 140)), (420, 90, (250, 220, 90)), (520, 200, (140, 220, 250))):
            for a in range(0, 360, 20):
                r = math.radians(a)
                p.ellipse(fx + 70 * math.cos(r), fy + 70 * math.sin(r), 6, 6, col)
            p.ellipse(fx, fy, 10, 10, col)
    elif scene == "sea":
        p = Picture(STILL_W, STILL_H, (250, 170, 110))
        p.ellipse(320, 200, 70, 70, (250, 90, 60))
        p.rect(0, 200, STILL_W, 280, (60, 110, 170))
        p.rect(0, 280, STILL_W, STILL_H, (235, 215, 160))
    else:
        p = Picture(STILL_W, STILL_H, (240, 230, 215))
        p.rect(230, 150, 410, 300, (200, 60, 80))
        p.rect(310, 150, 330, 300, (250, 220, 90))
        p.rect(230, 215, 410, 235, (250, 220, 90))
        p.ellipse(295, 135, 30, 18, (250, 220, 90))
        p.ellipse(345, 135, 30, 18, (250, 220, 90))
    p.rect(0, 340, STILL_W, STILL_H, (0, 0, 0, 170))
    p.centred_text(352, name, 5, (255, 255, 255))
    return p


def catalogue_art(content):
    texture = os.path.join(content, "Otome_2", "Texture")
    for file, name, cut, main, trim in COSTUMES:
        write(texture, f"CharaAvater/Cloth/Catalog/{file}", costume(name, cut, main, trim))
    for file, name, scene in STILLS:
        write(texture, f"Still/{file}", still(name, scene))


# The story's summer: July and August of this year, with the days the story marks.
CALENDAR_YEAR = 2026
MONTHS = {
    7: ("JUL", (80, 165, 230), (20,)),      # summer festival
    8: ("AUG", (240, 150, 60), (1, 15)),    # school visit, evening party
}


def calendar_page(month):
    name, accent, marked = MONTHS[month]
    p = Picture(320, 400, (250, 247, 238))
    p.rect(0, 0, 320, 80, accent)
    p.text(20, 12, str(month), 8, (255, 255, 255))
    p.text(120, 26, name, 4, (255, 255, 255))
    first, days = calendar.monthrange(CALENDAR_YEAR, month)
    column0 = (first + 1) % 7  # weeks start on Sunday
    cell_w, cell_h, top = 44, 48, 100
    for d in range(1, days + 1):
        slot = column0 + d - 1
        x = 6 + (slot % 7) * cell_w
        y = top + (slot // 7) * cell_h
        weekend = slot % 7 in (0, 6)
        p.rect(x + 1, y + 1, x + cell_w - 1, y + cell_h - 1, (255, 255, 255))
        if d in marked:
            p.ellipse(x + cell_w / 2, y + cell_h / 2, 19, 19, accent)
            p.ellipse(x + cell_w / 2, y + cell_h / 2, 16, 16, (255, 255, 255))
        label = str(d)
        p.text(x + cell_w / 2 - len(label) * 6 + 1, y + cell_h / 2 - 7, label, 2,
               (200, 60, 60) if weekend else (60, 60, 70))
    return p


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    # Values 0 to 3 cover the sheet's defaults, the questionnaire's answers and the demo.
    for root, prefix in ((os.path.join(content, "Otome_2", "Texture", "CharaAvater"), ""),
                         (os.path.join(content, "Otome_2", "Texture", "SimpleAvater"), "Simple_")):
        simple = prefix != ""
        for col in range(4):
            for kind in range(3):
                write(root, f"HairBack/{prefix}hair_b_{col:03}{kind:03}", hair_back(col, kind))
                write(root, f"HairFront/{prefix}hair_f_{col:03}{kind:03}", hair_front(col, kind))
        for col in range(3):
            write(root, f"Body/{prefix}Body{col:03}", body(col))
            write(root, f"Brows/{prefix}Brows{col:03}", brows(col))
            for kind in range(4 if simple else 3):
                write(root, f"Eye/{prefix}Eye{col:03}{kind:03}", eye(col, kind))
        for kind in ((0, 1, 2, 3) if simple else (0, 1, 2, 5, 10)):
            write(root, f"Mouth/{prefix}Mouth{kind:03}", mouth(kind))
        if simple:
            # The screens' clothes type is 1; the questionnaire's style picks the cut.
            for style in range(4):
                write(root, f"Cloth/Simple_Cloth{1:03}{style:03}", cloth(1, style, 0) if style else cloth(0, 0, 0))
        else:
            write(root, "Eye/Eye000102", eye(0, 102))
            # Every pairing of the numbers, as a story may set them one at a time.
            for t in range(2):
                for s in range(4):
                    write(root, f"Cloth/clothes{t:02}{s:02}00", cloth(t, s, 0))
            for kind in range(2):
                write(root, f"Shine/Shine{kind}", shine(kind))
    catalogue_art(content)
    for month in MONTHS:
        write(os.path.join(content, "Otome_2", "Texture"), f"Calendar/Calendar{month:02}", calendar_page(month))


if __name__ == "__main__":
    main()
