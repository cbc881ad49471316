"""Drawing toolkit for vehicle side views.

Vehicles are drawn on a 124-row canvas laid out like the saver's train
picture (row 123 is the rail, pantographs start at row 2) and cropped to
their own height afterwards. Light falls from above: upper edges are lit,
lower edges and undersides are in shadow.
"""
import math

from pixels import Pic
from palettes import (LIVERIES, vehicle_palette, BLACK, SHADOW, DARK, GREY, LIGHT, SILVER, GLASS, GLASS_HI,
                      L0, L1, L2, L3, ACC, ACC2, ACC3, WHITE)
from parts import RAIL, COUPLER, GANGWAY_W

CANVAS_H = 124


def canvas(w, main, second):
    """A vehicle canvas whose body colour ramp is `main` (L0..L3) and whose
    second colour ramp is `second` (ACC light, ACC2 mid, ACC3 dark)."""
    return Pic(w, CANVAS_H, vehicle_palette(main, second))


MAIN = (L3, L2, L1, L0)        # body ramps for body(): light, main, dark, shadow
SECOND = (ACC, ACC, ACC2, ACC3)


def wheel_centre_y(d):
    """Centre row of a wheel of diameter d standing on the rail row."""
    return RAIL + 0.5 - d / 2.0


def finish(p, h):
    """The vehicle picture: the bottom h rows; nothing may be drawn above."""
    for y in range(CANVAS_H - h):
        assert not any(p.px[y * p.w:(y + 1) * p.w]), "drawing above the picture's top row %d" % y
    return p.crop(0, CANVAS_H - h, p.w, h)


# --- bodies ------------------------------------------------------------------

def body(p, x0, x1, top, bottom, round_top=2, ramp=(L3, L2, L1, L0)):
    """Side wall from column x0 to x1 (inclusive), rows top..bottom, shaded:
    a lit top edge, the main colour, darker lower rows."""
    hi, main, lo, sh = ramp
    for y in range(top, bottom + 1):
        inset = 0
        if y - top < round_top:
            inset = round_top - (y - top)
        c = main
        if y == top:
            c = hi
        elif y >= bottom - 1:
            c = sh if y == bottom else lo
        p.hline(x0 + inset, x1 - inset, y, c)
    # rounded vertical edges catch less light
    p.vline(x0, top + round_top, bottom, lo)
    p.vline(x1, top + round_top, bottom, lo)


def band(p, x0, x1, y, h, c, edge=None):
    p.rect(x0, y, x1 - x0 + 1, h, c)
    if edge is not None:
        p.hline(x0, x1, y + h, edge)


def roof(p, x0, x1, top, eave, ends=4, c_top=SILVER, c_mid=LIGHT, c_low=GREY):
    """Curved roof: rows top..eave, narrowing at the ends; a gutter line at
    the eave."""
    rows = eave - top + 1
    for i in range(rows):
        y = top + i
        inset = max(0, ends - int(ends * i / max(1, rows - 2)))
        c = c_top if i == 0 else (c_mid if i < rows * 0.5 else c_low)
        p.hline(x0 + inset, x1 - inset, y, c)
    p.hline(x0, x1, eave, DARK)


def window(p, x, y, w, h, radius=1, frame=L0, sill=L3):
    """A window: recessed frame (shadowed above), glass with a reflection."""
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            corner = radius and ((xx in (x, x + w - 1)) and (yy in (y, y + h - 1)))
            if not corner:
                p.put(xx, yy, GLASS)
    p.hline(x + radius, x + w - 1 - radius, y, frame)
    p.vline(x, y + radius, y + h - 1 - radius, frame)
    if sill is not None:
        p.hline(x, x + w - 1, y + h, sill)
    # the reflection: a short diagonal streak in the upper left
    for k in range(min(w, h) // 2):
        p.put(x + 2 + k, y + h - 3 - k - h // 4, GLASS_HI)
        p.put(x + 3 + k, y + h - 3 - k - h // 4, GLASS_HI)


def door(p, x, y, w, h, win_h=None, handle=True, single=False):
    """Door: outline in the shadow colour, a window in its upper half and
    grab handles beside it; a double (folding) door unless single."""
    p.vline(x, y, y + h - 1, L0)
    p.vline(x + w - 1, y, y + h - 1, L0)
    p.hline(x, x + w - 1, y, L0)
    win_h = win_h or max(6, h * 2 // 5)
    if single:
        window(p, x + 2, y + 3, w - 4, win_h, radius=1)
        p.hline(x + w - 4, x + w - 3, y + win_h + 8, SILVER)   # the handle
    else:
        p.vline(x + w // 2, y + 1, y + h - 1, L1)
        half = (w - 3) // 2
        window(p, x + 2, y + 4, half - 1, win_h, radius=0)
        window(p, x + w // 2 + 2, y + 4, half - 1, win_h, radius=0)
    if handle:
        p.vline(x - 2, y + 6, y + h - 6, SILVER)
        p.vline(x + w + 1, y + 6, y + h - 6, SILVER)


def louvres(p, x, y, w, h):
    """Ventilation grille: slats lit on top."""
    p.frame(x, y, w, h, L0)
    for yy in range(y + 1, y + h - 1):
        p.hline(x + 1, x + w - 2, yy, L1 if (yy - y) % 2 else L3)


def lamp(p, x, y, on=True):
    p.rect(x, y, 3, 3, SILVER)
    p.put(x + 1, y + 1, WHITE if on else GREY)
    p.hline(x, x + 2, y + 3, SHADOW)


def handrail(p, x, y0, y1, c=SILVER):
    p.vline(x, y0, y1, c)
    p.put(x - 1, y0, c)
    p.put(x - 1, y1, c)


def ladder(p, x, y0, y1):
    p.vline(x, y0, y1, GREY)
    p.vline(x + 3, y0, y1, GREY)
    for y in range(y0 + 1, y1, 3):
        p.hline(x, x + 3, y, LIGHT)


# --- running gear -----------------------------------------------------------

def disc_wheel(p, cx, d):
    """A wheel as seen under a bogie frame, standing on the rail."""
    r = d / 2.0
    cy = wheel_centre_y(d)
    p.disc(cx, cy, r, SHADOW)
    p.disc(cx, cy, r - 1, DARK)
    p.ring(cx, cy, r - 2.2, r - 3.2, GREY)
    p.disc(cx, cy, max(1.0, r / 4), LIGHT)
    p.put(int(round(cx)), int(round(cy - r / 4)), SILVER)


def spoked_wheel(p, cx, d, angle, spokes=None, rim=GREY, face=ACC, crank=0.0, counterweight=True):
    """Spoked wheel of a steam locomotive or an old vehicle; `angle` turns
    it clockwise (degrees). Returns the crank pin position for the rods."""
    r = d / 2.0
    cy = wheel_centre_y(d)
    spokes = spokes or max(6, int(d * 0.6))
    p.disc(cx, cy, r, SHADOW)                 # tyre
    p.ring(cx, cy, r - 0.6, r - 1.8, rim)      # tyre face, lit
    p.ring(cx, cy, r - 1.8, r - 2.8, face)     # rim
    a0 = math.radians(angle)
    if counterweight and d >= 14:
        for k in range(-3, 4):                 # a crescent opposite the crank
            t = a0 + math.pi + k * 0.22
            for rr in (r - 3.2, r - 4.2):
                p.put(int(round(cx + rr * math.cos(t))), int(round(cy + rr * math.sin(t))), face)
    for k in range(spokes):
        t = a0 + 2 * math.pi * k / spokes
        x1, y1 = cx + (r - 2.5) * math.cos(t), cy + (r - 2.5) * math.sin(t)
        p.line(cx, cy, x1, y1, face)
    p.disc(cx, cy, max(1.0, r * 0.22), face)
    p.put(int(round(cx)), int(round(cy)), SILVER)
    if crank:
        px, py = cx + crank * math.cos(a0), cy + crank * math.sin(a0)
        return px, py
    return cx, cy


def coupling_rod(p, pins, lit=SILVER, dark=GREY):
    """A rod through the crank pins (they move together, so it stays level)."""
    (x0, y0), (x1, y1) = pins[0], pins[-1]
    p.thick_line(int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1)), dark, 2)
    p.line(int(round(x0)), int(round(y0)) - 1, int(round(x1)), int(round(y1)) - 1, lit)
    for (x, y) in pins:
        p.disc(x, y - 0.5, 1.3, LIGHT)
        p.put(int(round(x)), int(round(y - 0.5)), WHITE)


def bogie_frame(p, cx, wb, d, style="loco"):
    """Bogie side frame over two wheels wb apart (axle distance) of
    diameter d; the wheels are drawn first by the caller."""
    cy = wheel_centre_y(d)
    half = wb // 2 + d // 2 + 3
    top = int(cy - 5) if style != "coach" else int(cy - 4)
    x0, x1 = int(cx - half), int(cx + half)
    if style == "modern":
        # a single deep welded frame with a rounded lower edge
        p.rect(x0 + 3, top - 1, x1 - x0 - 5, 6, DARK)
        p.hline(x0 + 3, x1 - 3, top - 1, GREY)
        p.rect(int(cx - 5), top + 4, 11, 4, SHADOW)
    else:
        p.rect(x0, top, x1 - x0 + 1, 4, DARK)
        p.hline(x0, x1, top, GREY)
        p.rect(x0 + 2, top + 4, x1 - x0 - 3, 2, SHADOW)
    for s in (-1, 1):
        ax = int(round(cx + s * wb / 2.0))
        # axle box with its spring above
        p.rect(ax - 3, int(cy) - 3, 7, 6, GREY)
        p.hline(ax - 3, ax + 3, int(cy) - 3, SILVER)
        p.hline(ax - 3, ax + 3, int(cy) + 3, SHADOW)
        if style != "modern":
            for k in range(3):
                p.hline(ax - 2, ax + 2, top - 2 - 2 * k, LIGHT if k % 2 == 0 else GREY)
    # bolster / pivot in the middle
    p.rect(int(cx) - 4, top - 4, 9, 4, SHADOW)
    p.hline(int(cx) - 4, int(cx) + 4, top - 4, GREY)
    return top


def bogie(p, cx, wb, d, style="loco"):
    for s in (-1, 1):
        disc_wheel(p, cx + s * wb / 2.0, d)
    return bogie_frame(p, cx, wb, d, style)


def coupler(p, end_x, side, beam_top=None, beam=L0, hook=True):
    """Buffer beam with the central buffer coupler at a vehicle end without a
    gangway. side -1: left end (coupler points left), +1: right end."""
    y = COUPLER
    bt = beam_top or y - 5
    # the coupler head sticks out 4 pixels beyond the beam
    if side < 0:
        hx = end_x
        p.rect(hx, y - 2, 4, 5, GREY)
        p.hline(hx, hx + 3, y - 2, SILVER)
        p.rect(hx + 4, y - 1, 3, 3, DARK)
    else:
        hx = end_x - 3
        p.rect(hx, y - 2, 4, 5, GREY)
        p.hline(hx, hx + 3, y - 2, SILVER)
        p.rect(hx - 3, y - 1, 3, 3, DARK)
    if hook:
        p.put(hx + (0 if side < 0 else 3), y + 3, DARK)


def buffers(p, end_x, side, y=COUPLER):
    """Side buffers with the screw coupling between them (German style)."""
    if side < 0:
        p.rect(end_x, y - 3, 2, 7, SILVER)
        p.rect(end_x + 2, y - 2, 4, 5, GREY)
        p.vline(end_x, y - 3, y + 3, LIGHT)
    else:
        p.rect(end_x - 1, y - 3, 2, 7, SILVER)
        p.rect(end_x - 5, y - 2, 4, 5, GREY)
        p.vline(end_x, y - 3, y + 3, LIGHT)
    p.put(end_x + (2 if side < 0 else -2), y + 4, DARK)


def underframe(p, x0, x1, top, h=4):
    p.rect(x0, top, x1 - x0 + 1, h, SHADOW)
    p.hline(x0, x1, top, DARK)


def equipment_box(p, x, y, w, h):
    """Box under the floor (batteries, air tanks) between the bogies."""
    p.rect(x, y, w, h, SHADOW)
    p.hline(x, x + w - 1, y, DARK)
    p.vline(x, y, y + h - 1, DARK)


def air_tank(p, x, y, w):
    p.rect(x + 1, y, w - 2, 5, GREY)
    p.hline(x + 1, x + w - 2, y, LIGHT)
    p.hline(x + 1, x + w - 2, y + 4, DARK)
    p.vline(x, y + 1, y + 3, GREY)
    p.vline(x + w - 1, y + 1, y + 3, GREY)


def roof_box(p, x, y, w, h, c=GREY):
    """Roof equipment box standing on the roof with its top at row y."""
    p.rect(x, y, w, h, c)
    p.hline(x, x + w - 1, y, SILVER)
    p.vline(x + w - 1, y + 1, y + h - 1, DARK)


def roof_insulator(p, x, roof_top, h=3):
    for k in range(h):
        p.hline(x - 1, x + 1, roof_top - 1 - k, ACC3 if k % 2 == 0 else L0)


def roof_line(p, x0, x1, y):
    """The roof conductor between pantographs and main switch."""
    p.hline(x0, x1, y, LIGHT)


def number_plate(p, x, y, w, h=5):
    p.rect(x, y, w, h, SILVER)
    p.frame(x, y, w, h, GREY)
    for k in range(x + 2, x + w - 2, 2):
        p.vline(k, y + 1, y + h - 2, SHADOW)
