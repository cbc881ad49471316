"""Our own stroke font for plates and logos.

Each glyph is a few strokes on a grid where capitals are 10 units high
(0 = cap line, 10 = base line, lower case from 3, descenders to 13). The
strokes are rendered four times over-sampled and the coverage is mapped onto
a short colour ramp, so straight stems stay crisp (they are snapped to the
pixel grid) while curves and diagonals get smooth edges.
"""
import math

from PIL import Image, ImageDraw

# Stroke kinds: ("l", x0, y0, x1, y1, ...) a polyline; ("e", cx, cy, rx, ry)
# an ellipse; ("a", cx, cy, rx, ry, from, to) an arc, angles in degrees,
# 0 = right, increasing clockwise on screen.
GLYPHS = {
    "A": (6.2, [("l", 0, 10, 3.1, 0, 6.2, 10), ("l", 1.2, 6.6, 5.0, 6.6)]),
    "B": (5.4, [("l", 2.9, 4.8, 0, 4.8, 0, 0, 2.9, 0), ("a", 2.9, 2.4, 2.2, 2.4, -90, 90),
                ("l", 0, 4.8, 0, 10, 3.1, 10), ("a", 3.1, 7.4, 2.4, 2.6, -90, 90), ("l", 2.9, 4.8, 3.1, 4.8)]),
    "C": (6.0, [("a", 3.3, 5, 3.3, 5, 42, 318)]),
    "D": (6.0, [("l", 2.6, 0, 0, 0, 0, 10, 2.6, 10), ("a", 2.6, 5, 3.4, 5, -90, 90)]),
    "E": (5.0, [("l", 5, 0, 0, 0, 0, 10, 5, 10), ("l", 0, 5, 4.2, 5)]),
    "F": (5.0, [("l", 5, 0, 0, 0, 0, 10), ("l", 0, 5, 4.2, 5)]),
    "G": (6.4, [("a", 3.3, 5, 3.3, 5, 0, 318), ("l", 3.6, 5.4, 6.6, 5.4)]),
    "H": (5.6, [("l", 0, 0, 0, 10), ("l", 5.6, 0, 5.6, 10), ("l", 0, 5, 5.6, 5)]),
    "I": (0, [("l", 0, 0, 0, 10)]),
    "J": (4.2, [("l", 4.2, 0, 4.2, 7.6), ("a", 2.1, 7.6, 2.1, 2.4, 0, 180)]),
    "K": (5.2, [("l", 0, 0, 0, 10), ("l", 5.2, 0, 0, 6.2), ("l", 1.9, 4.0, 5.4, 10)]),
    "L": (4.6, [("l", 0, 0, 0, 10, 4.6, 10)]),
    "M": (7.0, [("l", 0, 10, 0, 0, 3.5, 7, 7, 0, 7, 10)]),
    "N": (5.6, [("l", 0, 10, 0, 0, 5.6, 10, 5.6, 0)]),
    "O": (6.8, [("e", 3.4, 5, 3.4, 5)]),
    "P": (5.2, [("l", 0, 10, 0, 0, 2.8, 0), ("a", 2.8, 2.7, 2.4, 2.7, -90, 90), ("l", 2.8, 5.4, 0, 5.4)]),
    "Q": (6.8, [("e", 3.4, 5, 3.4, 5), ("l", 4.0, 7.2, 6.8, 10.6)]),
    "R": (5.4, [("l", 0, 10, 0, 0, 2.8, 0), ("a", 2.8, 2.7, 2.4, 2.7, -90, 90), ("l", 2.8, 5.4, 0, 5.4),
                ("l", 2.6, 5.4, 5.4, 10)]),
    "S": (5.4, [("a", 2.7, 2.6, 2.5, 2.6, 90, 335), ("a", 2.7, 7.4, 2.7, 2.6, -90, 155)]),
    "T": (6.0, [("l", 0, 0, 6, 0), ("l", 3, 0, 3, 10)]),
    "U": (5.6, [("l", 0, 0, 0, 7.2), ("a", 2.8, 7.2, 2.8, 2.8, 0, 180), ("l", 5.6, 0, 5.6, 7.2)]),
    "V": (6.2, [("l", 0, 0, 3.1, 10, 6.2, 0)]),
    "W": (8.6, [("l", 0, 0, 2.1, 10, 4.3, 2.6, 6.5, 10, 8.6, 0)]),
    "X": (5.8, [("l", 0, 0, 5.8, 10), ("l", 5.8, 0, 0, 10)]),
    "Y": (6.0, [("l", 0, 0, 3, 5.2, 6, 0), ("l", 3, 5.2, 3, 10)]),
    "Z": (5.4, [("l", 0, 0, 5.4, 0, 0, 10, 5.4, 10)]),
    "0": (5.2, [("e", 2.6, 5, 2.6, 5)]),
    "1": (3.0, [("l", 0, 2.2, 3, 0, 3, 10)]),
    "2": (5.2, [("a", 2.5, 2.7, 2.5, 2.7, 190, 385), ("l", 4.8, 3.95, 0, 10, 5.2, 10)]),
    "3": (5.2, [("a", 2.5, 2.6, 2.4, 2.6, 200, 450), ("a", 2.5, 7.5, 2.7, 2.5, -90, 160)]),
    "4": (5.4, [("l", 4, 10, 4, 0, 0, 7, 5.4, 7)]),
    "5": (5.2, [("l", 4.9, 0, 0.7, 0, 0.4, 4.7, 1.3, 4.0), ("a", 2.5, 6.9, 2.7, 3.1, 236, 512)]),
    "6": (5.2, [("e", 2.6, 7.1, 2.6, 2.9), ("a", 5.4, 7.1, 5.4, 7.1, 180, 248)]),
    "7": (5.2, [("l", 0, 0, 5.2, 0, 1.6, 10)]),
    "8": (5.2, [("e", 2.6, 2.5, 2.2, 2.5), ("e", 2.6, 7.4, 2.6, 2.6)]),
    "9": (5.2, [("e", 2.6, 2.9, 2.6, 2.9), ("a", -0.2, 2.9, 5.4, 7.1, 0, 68)]),
    "a": (4.8, [("e", 2.4, 6.5, 2.4, 3.5), ("l", 4.8, 3, 4.8, 10)]),
    "b": (4.8, [("l", 0, 0, 0, 10), ("e", 2.4, 6.5, 2.4, 3.5)]),
    "c": (4.6, [("a", 2.6, 6.5, 2.6, 3.5, 45, 315)]),
    "d": (4.8, [("e", 2.4, 6.5, 2.4, 3.5), ("l", 4.8, 0, 4.8, 10)]),
    "e": (5.0, [("l", 0, 6.4, 5, 6.4), ("a", 2.5, 6.5, 2.5, 3.5, 40, 360)]),
    "f": (3.4, [("l", 1.2, 10, 1.2, 2), ("a", 3.0, 2, 1.8, 2, 180, 300), ("l", 0, 3.3, 3.4, 3.3)]),
    "g": (4.8, [("e", 2.4, 6.5, 2.4, 3.5), ("l", 4.8, 3, 4.8, 11), ("a", 2.4, 11, 2.4, 2, 0, 155)]),
    "h": (4.8, [("l", 0, 0, 0, 10), ("a", 2.4, 5.6, 2.4, 2.6, 180, 360), ("l", 4.8, 5.6, 4.8, 10)]),
    "i": (0, [("l", 0, 3, 0, 10), ("l", 0, 0.6, 0, 0.9)]),
    "j": (1.4, [("l", 1.4, 3, 1.4, 11), ("a", 0, 11, 1.4, 2, 0, 110), ("l", 1.4, 0.6, 1.4, 0.9)]),
    "k": (4.4, [("l", 0, 0, 0, 10), ("l", 4.2, 3, 0, 7.2), ("l", 1.5, 6.1, 4.6, 10)]),
    "l": (1.3, [("l", 0, 0, 0, 8.8), ("a", 1.3, 8.8, 1.3, 1.2, 90, 180)]),
    "m": (7.4, [("l", 0, 3, 0, 10), ("a", 1.85, 5.4, 1.85, 2.4, 180, 360), ("l", 3.7, 5.4, 3.7, 10),
                ("a", 5.55, 5.4, 1.85, 2.4, 180, 360), ("l", 7.4, 5.4, 7.4, 10)]),
    "n": (4.8, [("l", 0, 3, 0, 10), ("a", 2.4, 5.6, 2.4, 2.6, 180, 360), ("l", 4.8, 5.6, 4.8, 10)]),
    "o": (5.0, [("e", 2.5, 6.5, 2.5, 3.5)]),
    "p": (4.8, [("l", 0, 3, 0, 13), ("e", 2.4, 6.5, 2.4, 3.5)]),
    "q": (4.8, [("e", 2.4, 6.5, 2.4, 3.5), ("l", 4.8, 3, 4.8, 13)]),
    "r": (3.4, [("l", 0, 3, 0, 10), ("a", 3.0, 6.2, 3.0, 3.2, 180, 285)]),
    "s": (4.4, [("a", 2.2, 4.8, 2.0, 1.8, 90, 330), ("a", 2.2, 8.2, 2.2, 1.8, -90, 150)]),
    "t": (3.4, [("l", 1.3, 0.8, 1.3, 8.7), ("a", 2.6, 8.7, 1.3, 1.3, 90, 180), ("l", 0, 3.3, 3.4, 3.3)]),
    "u": (4.8, [("l", 0, 3, 0, 7.4), ("a", 2.4, 7.4, 2.4, 2.6, 0, 180), ("l", 4.8, 3, 4.8, 10)]),
    "v": (5.0, [("l", 0, 3, 2.5, 10, 5, 3)]),
    "w": (7.2, [("l", 0, 3, 1.8, 10, 3.6, 4.6, 5.4, 10, 7.2, 3)]),
    "x": (4.8, [("l", 0, 3, 4.8, 10), ("l", 4.8, 3, 0, 10)]),
    "y": (5.0, [("l", 0, 3, 2.6, 10), ("l", 5, 3, 1.4, 13)]),
    "z": (4.6, [("l", 0, 3, 4.6, 3, 0, 10, 4.6, 10)]),
    ".": (0, [("l", 0, 9.8, 0, 10)]),
    ",": (0.6, [("l", 0.6, 9.7, -0.2, 11.6)]),
    "-": (3.2, [("l", 0, 6.2, 3.2, 6.2)]),
    "/": (4.0, [("l", 0, 11, 4, -1)]),
    ":": (0, [("l", 0, 3.6, 0, 3.8), ("l", 0, 9.8, 0, 10)]),
    "(": (2.0, [("a", 5.2, 5, 5.2, 6.6, 130, 230)]),
    ")": (2.0, [("a", -3.2, 5, 5.2, 6.6, -50, 50)]),
    "+": (4.6, [("l", 0, 6, 4.6, 6), ("l", 2.3, 3.7, 2.3, 8.3)]),
    "'": (0, [("l", 0, 0, 0, 2.6)]),
    "&": (6.2, [("a", 2.4, 2.3, 1.9, 2.3, 120, 420), ("l", 2.9, 4.6, 6.2, 10),
                ("a", 2.6, 7.4, 2.6, 2.6, 200, 500)]),
    "#": (5.4, [("l", 1.6, 1.5, 1.2, 10), ("l", 4.2, 1.5, 3.8, 10), ("l", 0, 4.3, 5.4, 4.3), ("l", 0, 7.4, 5.4, 7.4)]),
}
UMLAUT_BASE = {"ä": "a", "ö": "o", "ü": "u", "Ä": "A", "Ö": "O", "Ü": "U"}
SPACE = 3.2
GAP = 2.0  # between glyphs, in units


def _glyph(ch):
    if ch in UMLAUT_BASE:
        base = UMLAUT_BASE[ch]
        w, strokes = GLYPHS[base]
        y = 0.8 if base.islower() else -1.9
        dots = [("l", w * 0.5 - 1.4, y, w * 0.5 - 1.4, y + 0.2), ("l", w * 0.5 + 1.4, y, w * 0.5 + 1.4, y + 0.2)]
        return w, strokes + dots
    return GLYPHS[ch]


def _polyline(stroke):
    kind = stroke[0]
    if kind == "l":
        v = stroke[1:]
        return [(v[i], v[i + 1]) for i in range(0, len(v), 2)], True
    if kind == "e":
        cx, cy, rx, ry = stroke[1:]
        a0, a1 = 0, 360
    else:
        cx, cy, rx, ry, a0, a1 = stroke[1:]
    n = max(8, int(abs(a1 - a0) / 6))
    pts = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts, False


def text_width(text, size, weight=None):
    """Width in pixels of text whose capitals are `size` pixels high."""
    s = size / 10.0
    t = weight or stroke_for(size)
    w = 0.0
    for ch in text:
        if ch == " ":
            w += SPACE * s
        else:
            w += _glyph(ch)[0] * s + t + GAP * s
    return int(math.ceil(w - GAP * s)) if text else 0


def stroke_for(size):
    return max(1.0, round(size / 6.5))


OVERSAMPLE = 4


def coverage(text, size, weight=None):
    """Renders text into an 'L' coverage image (0..255), one pixel per
    screen pixel; the base line lies at row 1 + size, leaving room above
    for umlaut dots and below for descenders."""
    s = size / 10.0
    t = weight or stroke_for(size)
    width = text_width(text, size, weight) + 4
    height = int(math.ceil(size * 1.45)) + 4
    k = OVERSAMPLE
    big = Image.new("L", (width * k, height * k), 0)
    draw = ImageDraw.Draw(big)
    top = 2 + int(round(size * 0.2))

    def snap(v):
        return math.floor(v - t / 2 + 0.5) + t / 2

    x = 1.0
    for ch in text:
        if ch == " ":
            x += SPACE * s
            continue
        gw, strokes = _glyph(ch)
        ox = math.floor(x + 0.5)
        for stroke in strokes:
            pts, straight = _polyline(stroke)
            px = []
            for (ux, uy) in pts:
                X, Y = ox + t / 2 + ux * s, top + uy * s
                if straight:
                    X, Y = snap(X - t / 2 + t / 2), snap(Y)
                px.append((X * k, Y * k))
            lw = max(1, int(round(t * k)))
            if len(px) > 1:
                draw.line(px, fill=255, width=lw, joint="curve")
            r = t * k / 2
            for (X, Y) in (px[0], px[-1]):
                if straight and len(px) > 1 and (abs(px[0][0] - px[-1][0]) < 1e-6 or abs(px[0][1] - px[-1][1]) < 1e-6) and not _is_dot(px):
                    # straight stems end square so their ends sit on the grid
                    continue
                draw.ellipse((X - r, Y - r, X + r, Y + r), fill=255)
            if straight and len(px) > 1 and not _is_dot(px):
                _square_ends(draw, px, t * k)
        x += gw * s + t + GAP * s
    return big.resize((width, height), Image.BOX)


def _is_dot(px):
    (x0, y0), (x1, y1) = px[0], px[-1]
    return len(px) == 2 and abs(x1 - x0) + abs(y1 - y0) < OVERSAMPLE * 1.5


def _square_ends(draw, px, lw):
    """Squares off the ends of axis-parallel segments and rounds the others."""
    for (a, b) in ((px[0], px[1]), (px[-1], px[-2])):
        (x0, y0), (x1, y1) = a, b
        h = lw / 2
        if abs(y1 - y0) < 1e-6:  # horizontal: extend half a stroke along x
            d = -1 if x1 > x0 else 1
            draw.rectangle((min(x0, x0 + d * h), y0 - h, max(x0, x0 + d * h) - 1, y0 + h - 1), fill=255)
        elif abs(x1 - x0) < 1e-6:
            pass  # vertical stems end flat on the cap and base lines
        else:
            draw.ellipse((x0 - h, y0 - h, x0 + h, y0 + h), fill=255)


def draw_text(pic, x, y, text, size, ramp, weight=None):
    """Draws text with its cap line at row y (top-left at x). ramp lists the
    palette indices from faint to full colour; pixels with no coverage are
    left alone."""
    cov = coverage(text, size, weight)
    top = 2 + int(round(size * 0.2))
    data = cov.tobytes()
    n = len(ramp)
    for yy in range(cov.height):
        for xx in range(cov.width):
            v = data[yy * cov.width + xx]
            level = int(v * n / 256.0 + 0.35)
            if level > 0:
                pic.put(x - 1 + xx, y - top + yy, ramp[min(level, n) - 1])
    return text_width(text, size, weight)
