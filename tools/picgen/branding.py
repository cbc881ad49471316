"""Logos, category logos, the setup program's title bitmap and the icons."""
import math

from PIL import Image

from pixels import Pic
import font

# One palette for all brand pictures: night blue, signal red, brass and white.
BRAND_PAL = [(0, 0, 0), (18, 24, 44), (30, 42, 78), (48, 66, 118), (78, 104, 168), (132, 158, 214),
             (96, 20, 22), (168, 32, 30), (222, 64, 52), (84, 66, 28), (160, 128, 56), (230, 190, 90),
             (70, 70, 76), (130, 132, 140), (196, 198, 204), (252, 252, 250)]
NB0, NB1, NB2, NB3, NB4 = 1, 2, 3, 4, 5
RD0, RD1, RD2 = 6, 7, 8
BR0, BR1, BR2 = 9, 10, 11
G0, G1, G2, WH = 12, 13, 14, 15
WHITE_RAMP = [NB2, G1, G2, WH]      # white text on the night-blue plate
BRASS_RAMP = [BR0, BR1, BR2]
RED_RAMP = [RD0, RD1, RD2]


def rounded_panel(p, x, y, w, h, r, fill, edge, hi):
    """A panel with rounded corners, a lit upper edge and a darker border."""
    for yy in range(h):
        for xx in range(w):
            dx = max(r - xx, xx - (w - 1 - r), 0)
            dy = max(r - yy, yy - (h - 1 - r), 0)
            d = math.hypot(dx, dy)
            if d <= r + 0.3:
                c = fill
                if d > r - 0.9 or xx in (0, w - 1) or yy in (0, h - 1):
                    c = edge
                elif yy == 1 or (dy and d > r - 1.9 and yy < h / 2):
                    c = hi
                p.put(x + xx, y + yy, c)


def emblem(p, x, y, s):
    """Our emblem: a pantograph over a red wheel with a rail, s pixels high."""
    r = s * 0.32
    cx, cy = x + s * 0.5, y + s - r - 2
    p.disc(cx, cy, r, RD1)
    p.ring(cx, cy, r, r - 1.2, RD2)
    for k in range(8):
        t = math.pi * k / 4
        p.line(cx, cy, cx + (r - 1) * math.cos(t), cy + (r - 1) * math.sin(t), RD0)
    p.disc(cx, cy, max(1.5, r * 0.28), G2)
    p.hline(int(x), int(x + s), int(y + s - 1), G2)
    top = y + 1
    head = int(s * 0.42)
    p.hline(int(cx - head), int(cx + head), int(top), BR2)
    knee = cy - r - 2
    p.line(cx - 2, knee, cx - s * 0.28, (top + knee) / 2, G2)
    p.line(cx - s * 0.28, (top + knee) / 2, cx, top + 1, G2)
    p.line(cx + 2, knee, cx + s * 0.28, (top + knee) / 2, G2)
    p.line(cx + s * 0.28, (top + knee) / 2, cx, top + 1, G2)


def corner_logo(tall):
    """9101 (186 x 46) and 9102 (186 x 64): the name plate of the show."""
    h = 64 if tall else 46
    p = Pic(186, h, BRAND_PAL)
    rounded_panel(p, 0, 0, 186, h, 6, NB1, NB3, NB2)
    emblem(p, 8, 7, 32)
    font.draw_text(p, 48, 9, "Kestrano", 12, WHITE_RAMP)
    font.draw_text(p, 48, 25, "VEXA", 13, BRASS_RAMP, weight=3)
    p.hline(112, 176, 37, RD1)
    p.hline(112, 176, 38, RD0)
    if tall:
        p.hline(8, 177, 45, NB3)
        font.draw_text(p, 10, 50, "Schmalspur in H0m", 8, [NB3, G1, G2])
    return p


CATEGORIES = {
    1: ("H0m CH", "Schweizer Bergbahnen", RED_RAMP, "cross"),
    2: ("H0m D", "Dampf auf Schmalspur", BRASS_RAMP, "steam"),
    3: ("Linara", "die neue Schmalspur", [NB3, NB4, NB4 + 0], "wave"),
    4: ("Bergstrecke", "Steigung und Kehren", RED_RAMP, "wheel"),
    5: ("Museumsbahn", "Nostalgie auf Schienen", BRASS_RAMP, "wheel"),
    6: ("Güterverkehr", "Wagen aller Art", [G0, G1, G2], "wheel"),
    7: ("Talbahn", "im Takt durchs Tal", [NB3, NB4, NB4], "wheel"),
}


def category_logo(n):
    title, sub, ramp, mark = CATEGORIES[n]
    w, h = 276, 104
    p = Pic(w, h, BRAND_PAL)
    rounded_panel(p, 0, 0, w, h, 10, NB1, NB3, NB2)
    if mark == "cross":
        p.rect(14, 22, 44, 44, RD1)
        p.frame(14, 22, 44, 44, RD2)
        p.rect(32, 29, 8, 30, WH)
        p.rect(21, 40, 30, 8, WH)
    elif mark == "steam":
        for k, (dx, dy, r) in enumerate(((18, 44, 9), (30, 34, 11), (44, 26, 9), (52, 40, 8))):
            p.disc(12 + dx, dy, r, G1 if k % 2 else G2)
        p.rect(24, 50, 12, 16, NB0)
        p.frame(24, 50, 12, 16, G1)
        p.rect(20, 64, 20, 3, BR1)
    elif mark == "wave":
        for k in range(3):
            for x in range(10, 66):
                y = 44 + k * 9 + 5 * math.sin((x + k * 7) / 8.0)
                p.put(x, int(y), [NB4, WH, BR2][k])
                p.put(x, int(y) + 1, [NB3, G2, BR1][k])
    else:
        emblem(p, 14, 18, 48)
    room = w - 74 - 12
    size = 20
    while font.text_width(title, size, 3) > room:
        size -= 1
    tw = font.text_width(title, size, 3)
    font.draw_text(p, 74 + (room - tw) // 2, 22 + (20 - size) // 2, title, size, WHITE_RAMP, weight=3)
    p.hline(74, w - 12, 52, ramp[-1])
    p.hline(74, w - 12, 53, ramp[0])
    sw = font.text_width(sub, 10)
    font.draw_text(p, 74 + max(0, (room - sw) // 2), 62, sub, 10, [NB3, G1, G2])
    font.draw_text(p, w - 12 - font.text_width("Kestrano VEXA", 8), 84, "Kestrano VEXA", 8, BRASS_RAMP)
    return p


def big_logo():
    """Logo 10: the product's own logo for every fifth logo phase."""
    w, h = 280, 120
    p = Pic(w, h, BRAND_PAL)
    rounded_panel(p, 0, 0, w, h, 12, NB1, NB3, NB2)
    emblem(p, 16, 20, 64)
    font.draw_text(p, 96, 22, "Kestrano", 22, WHITE_RAMP, weight=3)
    font.draw_text(p, 96, 56, "VEXA", 26, BRASS_RAMP, weight=4)
    p.hline(16, w - 17, 94, RD1)
    p.hline(16, w - 17, 95, RD0)
    font.draw_text(p, 16, 101, "Schmalspurbahnen in H0m", 9, [NB3, G1, G2])
    return p


def title_bitmap():
    """The setup program's title picture, 153 x 113."""
    p = Pic(153, 113, BRAND_PAL)
    rounded_panel(p, 0, 0, 153, 113, 8, NB1, NB3, NB2)
    emblem(p, 8, 10, 50)
    font.draw_text(p, 64, 18, "Kestrano", 12, WHITE_RAMP)
    font.draw_text(p, 64, 38, "VEXA", 16, BRASS_RAMP, weight=3)
    p.hline(10, 142, 68, RD1)
    p.hline(10, 142, 69, RD0)
    font.draw_text(p, 10, 76, "Modellbahn-", 9, [NB3, G1, G2])
    font.draw_text(p, 10, 91, "Bildschirmschoner", 9, [NB3, G1, G2])
    return p


def icon_image(size):
    """Icon artwork at one size: a red wheel under a pantograph on a round
    night-blue badge, as RGBA."""
    p = Pic(size, size, BRAND_PAL)
    r = size / 2.0 - 0.5
    p.disc(r, r, r, NB3)
    p.disc(r, r, r - max(1, size / 24.0), NB1)
    if size >= 32:
        emblem(p, size * 0.18, size * 0.16, int(size * 0.64))
    else:
        p.disc(r, r + 1, size * 0.3, RD1)
        p.disc(r, r + 1, size * 0.1, G2)
        p.hline(int(size * 0.25), int(size * 0.75), int(size * 0.17), BR2)
        p.line(r, size * 0.2, r - size * 0.18, size * 0.4, G2)
        p.line(r, size * 0.2, r + size * 0.18, size * 0.4, G2)
    im = p.to_rgb().convert("RGBA")
    px = im.load()
    for y in range(size):
        for x in range(size):
            if (x - r) ** 2 + (y - r) ** 2 > (r + 0.5) ** 2:
                px[x, y] = (0, 0, 0, 0)
    return im
