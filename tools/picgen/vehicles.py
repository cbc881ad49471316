"""One drawing routine per vehicle kind.

Every routine draws on the 124-row canvas of the toolkit and returns it;
`toolkit.finish` crops it to the picture height. Wheel positions, roof lines
under pantographs and gangway columns follow docs/vehicles.md. Routines with
running gear take `phase` (degrees, clockwise) so that the animation strips
can be cut from the same drawing turned a step further.
"""
import math

from palettes import (SHADOW, DARK, GREY, LIGHT, SILVER, GLASS, GLASS_HI,
                      L0, L1, L2, L3, ACC, ACC2, ACC3, WHITE,
                      RED, GREEN, BROWN, BLUE, TEAL, COAL, SILVERY, YELLOWS, CREAM, GREYS,
                      PALE, TEAL2, YELLOW2, ORANGE2, RED2, GREEN2, BRASS2)
from parts import RAIL, COUPLER, GANGWAY_W, GANGWAY_TOP
import font
import toolkit as tk
from toolkit import MAIN, SECOND


def lettering(p, x, y, text, size=7, colour=ACC):
    font.draw_text(p, x, y, text, size, [colour])


def cab_end(p, xe, side, top, bottom, window_top, front_w=16, lamps=True):
    """Cab details at one end: the cab side window, the front windscreen
    seen edge-on at the very end, lamps."""
    x = xe + 4 if side < 0 else xe - 4 - front_w
    tk.window(p, x, window_top, front_w, 15, radius=1)
    ex = xe + 1 if side < 0 else xe - 1
    p.vline(ex, window_top, window_top + 14, GLASS_HI)
    p.vline(ex + (1 if side < 0 else -1), window_top, window_top + 14, GLASS)
    if lamps:
        lx = xe + 1 if side < 0 else xe - 3
        tk.lamp(p, lx, bottom - 12)
        tk.lamp(p, lx, top + 3)


def buffer_beam(p, xe, side, top=101, bottom=111, colour=L0):
    """The end frame below the body that carries the coupler."""
    x0, x1 = (xe, xe + 10) if side < 0 else (xe - 10, xe)
    p.rect(x0, top, x1 - x0 + 1, bottom - top + 1, colour)
    p.hline(x0, x1, top, DARK)


# --- electric locomotives ---------------------------------------------------------

def bobo_loco(w, h, main, second, style, text="SAB", text_colour=ACC):
    """Bo'Bo' locomotive of the mountain line: cabs at both ends, machine
    room between, two bogies with disc wheels. style: "round" (older),
    "angular", "modern" (large windows in a band)."""
    p = tk.canvas(w, main, second)
    T = 124 - h
    x0, x1 = 5, w - 6
    eave = T + 6
    bottom = 99
    tk.roof(p, x0 + 1, x1 - 1, T, eave, ends=6)
    tk.body(p, x0, x1, eave + 1, bottom, round_top=4 if style == "round" else 1)
    if style == "angular":
        # the cab fronts lean back above the window sill
        for y in range(eave + 1, eave + 14):
            k = (eave + 14 - y) // 3
            p.hline(x0, x0 + k - 1, y, 0)
            p.hline(x1 - k + 1, x1, y, 0)
    if style == "modern":
        tk.band(p, x0 + 1, x1 - 1, bottom - 22, 3, ACC)
        p.hline(x0 + 1, x1 - 1, bottom - 19, ACC3)
    wt = eave + 6
    for side, xe in ((-1, x0), (1, x1)):
        cab_end(p, xe, side, eave, bottom, wt)
        dx = xe + 26 if side < 0 else xe - 26 - 12
        tk.door(p, dx, wt - 1, 12, bottom - wt - 6, win_h=13, handle=False, single=True)
        tk.handrail(p, dx - 2, wt + 18, bottom - 6)
        tk.handrail(p, dx + 13, wt + 18, bottom - 6)
        tk.buffer_beam = None
        buffer_beam(p, xe, side, bottom + 1, 110, L0)
        tk.coupler(p, 0 if side < 0 else w - 1, side)
    mx0, mx1 = x0 + 46, x1 - 46
    if style == "modern":
        n = 4
        step = (mx1 - mx0) / n
        for k in range(n):
            wx = int(mx0 + k * step + 3)
            tk.window(p, wx, wt, int(step) - 7, 20, radius=2)
    elif style == "angular":
        n = 3
        step = (mx1 - mx0) / n
        for k in range(n):
            wx = int(mx0 + k * step + 4)
            ww = int(step) - 8
            tk.window(p, wx + ww // 4, wt, ww // 2, 9, radius=1)
            p.frame(wx, wt + 14, ww, 26, L0)
            for xx in range(wx + 2, wx + ww - 2, 3):
                p.vline(xx, wt + 15, wt + 38, L1)
                p.vline(xx + 1, wt + 15, wt + 38, L3)
    else:
        n = max(2, (mx1 - mx0) // 32)
        step = (mx1 - mx0) / n
        for k in range(n):
            wx = int(mx0 + k * step + 3)
            tk.window(p, wx, wt, int(step) - 8, 11, radius=1)
            tk.louvres(p, wx, wt + 16, int(step) - 8, 20)
    tw = font.text_width(text, 9)
    font.draw_text(p, w // 2 - tw // 2, bottom - 12, text, 9, [text_colour])
    tk.number_plate(p, x0 + 8, bottom - 9, 12)
    tk.number_plate(p, x1 - 20, bottom - 9, 12)
    # roof details between the pantographs: conductor, main switch box
    p.hline(w // 2 - 60, w // 2 + 60, T + 1, LIGHT)
    tk.roof_box(p, w // 2 - 14, T, 28, 4, GREY)
    p.rect(x0 + 4, bottom + 1, x1 - x0 - 8, 3, SHADOW)
    wb = 34
    for cx in (int(w * 0.26), int(w * 0.74)):
        tk.bogie(p, cx, wb, 24, "loco")
    tk.air_tank(p, w // 2 - 24, bottom + 7, 48)
    return p


# --- rod-driven locomotives -----------------------------------------------------

def outside_frame(p, x0, x1, top, h):
    """Outside frame of a rod locomotive: plates lit on top, rivet rows."""
    p.rect(x0, top, x1 - x0 + 1, h, DARK)
    p.hline(x0, x1, top, GREY)
    p.hline(x0, x1, top + h - 1, SHADOW)
    for x in range(x0 + 3, x1 - 2, 6):
        p.put(x, top + 2, GREY)


def rods(p, pins, lit=SILVER, dark=GREY):
    tk.coupling_rod(p, pins, lit, dark)


def jackshaft(p, cx, cy, d, phase, crank):
    """The crank disc of a jackshaft drive, turning with the wheels."""
    r = d / 2.0
    p.disc(cx, cy, r, SHADOW)
    p.disc(cx, cy, r - 1, DARK)
    p.ring(cx, cy, r - 1, r - 2, GREY)
    a = math.radians(phase)
    # a counterweight block opposite the pin
    for k in range(-2, 3):
        t = a + math.pi + k * 0.3
        p.put(int(round(cx + (r - 3) * math.cos(t))), int(round(cy + (r - 3) * math.sin(t))), GREY)
    p.disc(cx, cy, 1.5, LIGHT)
    return cx + crank * math.cos(a), cy + crank * math.sin(a)


def rod_wheel(p, cx, d, phase, crank, face):
    tk.spoked_wheel(p, cx, d, phase, face=face, crank=crank)
    cy = tk.wheel_centre_y(d)
    a = math.radians(phase)
    return cx + crank * math.cos(a), cy + crank * math.sin(a)


def hge34(phase=0.0, carry=0.0):
    """HGe 3/4 rack-and-adhesion locomotive 10160: brown box body, three
    coupled axles with outside rods, a spoked carrying axle at the right."""
    w, h = 290, 88
    p = tk.canvas(w, BROWN, CREAM)
    T = 124 - h
    x0, x1 = 6, w - 7
    eave = T + 6
    bottom = 94
    tk.roof(p, x0 + 1, x1 - 1, T, eave, ends=6)
    tk.body(p, x0, x1, eave + 1, bottom, round_top=3)
    wt = eave + 6
    for side, xe in ((-1, x0), (1, x1)):
        cab_end(p, xe, side, eave, bottom, wt)
        dx = xe + 24 if side < 0 else xe - 24 - 11
        tk.door(p, dx, wt - 1, 11, bottom - wt - 4, win_h=12, handle=False, single=True)
        tk.handrail(p, dx - 2, wt + 16, bottom - 4)
        tk.handrail(p, dx + 12, wt + 16, bottom - 4)
        tk.coupler(p, 0 if side < 0 else w - 1, side)
    for k in range(4):
        wx = 62 + k * 42
        tk.window(p, wx, wt, 16, 10, radius=1)
        tk.louvres(p, wx - 4, wt + 16, 24, 18)
    lettering(p, w // 2 - 12, bottom - 12, "SAB", 8)
    p.hline(w // 2 - 50, w // 2 + 50, T + 1, LIGHT)
    tk.roof_box(p, w // 2 - 12, T, 24, 4)
    # outside frame with the rack gear box between the axles
    fr = 95
    outside_frame(p, x0 + 2, x1 - 2, fr, 7)
    buffer_beam(p, x0, -1, fr, 110, L0)
    buffer_beam(p, x1, 1, fr, 110, L0)
    p.rect(196, 104, 22, 12, SHADOW)          # rack drive housing
    p.hline(196, 217, 104, DARK)
    p.rect(200, 116, 14, 3, DARK)
    # running gear: the strip 10169 covers x 40..189, the carrying wheel x 225..238
    pins = [rod_wheel(p, cx, 22, phase, 7, GREY) for cx in (65, 115, 165)]
    rods(p, pins)
    tk.spoked_wheel(p, 231, 13, carry, spokes=8, face=GREY, counterweight=False)
    p.rect(226, 104, 11, 4, SHADOW)
    return p


def crocodile(phase=0.0):
    """Ge 6/6 crocodile 10185: central box with the cabs, two long low hoods,
    each hood frame with three coupled wheels and a jackshaft."""
    w, h = 380, 87
    p = tk.canvas(w, GREEN, BRASS2)
    T = 124 - h
    # hoods on the two frames
    ht = 70
    for hx0, hx1 in ((6, 120), (259, 373)):
        tk.roof(p, hx0 + 2, hx1 - 2, ht - 3, ht, ends=3, c_top=L3, c_mid=L2, c_low=L1)
        tk.body(p, hx0, hx1, ht + 1, 100, round_top=0)
        for k in range(3):
            lx = hx0 + 12 + k * 26 if hx0 < 100 else hx1 - 12 - 18 - k * 26
            tk.louvres(p, lx, ht + 5, 18, 12)
        p.rect(hx0 + 2, 101, hx1 - hx0 - 3, 4, SHADOW)
        p.hline(hx0 + 2, hx1 - 2, 101, DARK)
    # the central box
    cx0, cx1 = 100, 279
    eave = T + 6
    tk.roof(p, cx0 + 1, cx1 - 1, T, eave, ends=4)
    tk.body(p, cx0, cx1, eave + 1, 100, round_top=2)
    wt = eave + 6
    for side, xe in ((-1, cx0), (1, cx1)):
        cab_end(p, xe, side, eave, 100, wt, lamps=False)
        dx = xe + 24 if side < 0 else xe - 24 - 12
        tk.door(p, dx, wt - 1, 12, 100 - wt - 4, win_h=12, handle=False, single=True)
        tk.handrail(p, dx - 2, wt + 14, 96)
        tk.handrail(p, dx + 13, wt + 14, 96)
    for k in range(3):
        wx = 152 + k * 27
        tk.window(p, wx, wt, 20, 11, radius=1)
        tk.louvres(p, wx, wt + 16, 20, 22)
    lettering(p, 180, 88, "SAB", 8)
    p.hline(125, 255, T + 1, LIGHT)
    # lamps and couplers at the hood ends
    for side, xe in ((-1, 6), (1, 373)):
        tk.lamp(p, xe + (1 if side < 0 else -3), ht + 3)
        tk.lamp(p, xe + (1 if side < 0 else -3), 92)
        buffer_beam(p, xe, side, 101, 110)
        tk.coupler(p, 0 if side < 0 else w - 1, side)
    # running gear: 18 px wheels, 16 px jackshaft discs, rods through all pins
    cy = tk.wheel_centre_y(18)
    left = [rod_wheel(p, x, 18, phase, 6, GREY) for x in (28, 54, 80)]
    left.append(jackshaft(p, 114, cy, 16, phase, 6))
    rods(p, left)
    right = [jackshaft(p, 265, cy, 16, phase, 6)]
    right += [rod_wheel(p, x, 18, phase, 6, GREY) for x in (299, 325, 351)]
    rods(p, right)
    return p


def ge24(phase=0.0, letters=True):
    """Ge 2/4 10470 (1'B1'): cab at the right (its front), long machine room
    on the left, two coupled driving wheels and a jackshaft under the cab,
    small carrying wheels at both ends."""
    w, h = 280, 88
    p = tk.canvas(w, BROWN, CREAM)
    T = 124 - h
    x0, x1 = 6, w - 7
    eave = T + 6
    bottom = 92
    tk.roof(p, x0 + 1, x1 - 1, T, eave, ends=6)
    tk.body(p, x0, x1, eave + 1, bottom, round_top=3)
    wt = eave + 6
    # the cab: two windows, a door, the front lamps
    cab_end(p, x1, 1, eave, bottom, wt)
    tk.window(p, 210, wt, 18, 15, radius=1)
    tk.door(p, 232, wt - 1, 12, bottom - wt - 3, win_h=13, handle=False, single=True)
    tk.handrail(p, 230, wt + 16, bottom - 2)
    tk.handrail(p, 245, wt + 16, bottom - 2)
    p.vline(200, eave + 1, bottom, L0)                  # cab wall
    # the machine room: grilles and small windows; a rear door at the left
    for k in range(5):
        wx = 30 + k * 34
        tk.window(p, wx + 4, wt, 18, 9, radius=1)
        tk.louvres(p, wx, wt + 14, 26, 20)
    tk.door(p, 12, wt - 1, 11, bottom - wt - 3, win_h=11, handle=False, single=True)
    tk.lamp(p, x0 + 1, bottom - 12)
    tk.lamp(p, x0 + 1, eave + 3)
    if letters:
        lettering(p, 120, bottom - 11, "SAB", 8)
    p.hline(40, 240, T + 1, LIGHT)
    tk.roof_box(p, 120, T, 30, 4)
    # frame, carrying wheels (static), driving wheels with jackshaft and rods
    outside_frame(p, x0 + 2, x1 - 2, 93, 6)
    buffer_beam(p, x0, -1, 93, 110)
    buffer_beam(p, x1, 1, 93, 110)
    tk.coupler(p, 0, -1)
    tk.coupler(p, w - 1, 1)
    for cx in (32, 247):
        tk.spoked_wheel(p, cx, 16, 10, spokes=8, face=GREY, counterweight=False)
        p.rect(cx - 4, 104, 9, 4, GREY)
        p.hline(cx - 4, cx + 4, 104, SILVER)
    pins = [rod_wheel(p, cx, 26, phase, 8, GREY) for cx in (95, 145)]
    pins.append(jackshaft(p, 190, tk.wheel_centre_y(26), 18, phase, 8))
    rods(p, pins)
    return p


# --- motor coaches and railcars -------------------------------------------------

def motor_coach(w, h, main, second, kind, gangway_left=False, phase=0.0):
    """Motor coaches of the mountain line. kind: "bde" (baggage room at the
    right, spoked-wheel bogies), "bde_new" (the same rebuilt with new
    windows), "be" and "abde" (cab at the right, gangway end at the left)."""
    p = tk.canvas(w, main, second)
    T = 124 - h
    x0 = GANGWAY_W if gangway_left else 5
    x1 = w - 6
    eave = T + 7
    bottom = 101
    tk.roof(p, x0 + 1, x1 - 1, T, eave, ends=5)
    two_tone = kind in ("bde", "abde")
    tk.body(p, x0, x1, eave + 1, bottom, round_top=2)
    wt = eave + 9
    if two_tone:
        # cream window band above the body colour
        for y in range(eave + 1, wt + 20):
            p.hline(x0 + 1, x1 - 1, y, ACC if y > eave + 1 else WHITE)
        p.hline(x0 + 1, x1 - 1, wt + 20, ACC3)
    # cabs
    cab_ends = [(1, x1)] if gangway_left else [(-1, x0), (1, x1)]
    for side, xe in cab_ends:
        cab_end(p, xe, side, eave, bottom, wt)
        dx = xe + 25 if side < 0 else xe - 25 - 12
        tk.door(p, dx, wt - 2, 12, bottom - wt - 2, win_h=14, handle=False, single=True)
        tk.handrail(p, dx - 2, wt + 20, bottom - 2)
        tk.handrail(p, dx + 13, wt + 20, bottom - 2)
        tk.coupler(p, 0 if side < 0 else w - 1, side)
        buffer_beam(p, xe, side, bottom + 1, 110)
    # passenger doors and windows
    left_room = x0 + (44 if not gangway_left else 8)
    right_room = x1 - 44
    bag = kind in ("bde", "bde_new")
    if bag:
        # baggage room at the right: a wide sliding door and small windows
        bx = right_room - 70
        p.frame(bx + 8, wt - 2, 30, bottom - wt - 1, L0)
        p.vline(bx + 23, wt - 1, bottom - 2, L1)
        tk.window(p, bx + 11, wt + 2, 9, 10, radius=0)
        tk.window(p, bx + 26, wt + 2, 9, 10, radius=0)
        tk.window(p, bx + 46, wt, 14, 9, radius=1)
        right_room = bx
    # entrance door after the gangway end or the cab
    ex = left_room + 2
    tk.door(p, ex, wt - 2, 14, bottom - wt - 2, win_h=14)
    left_room = ex + 20
    n = max(1, (right_room - left_room) // 30)
    step = (right_room - left_room) / n
    for k in range(n):
        wx = int(left_room + k * step + 3)
        ww = int(step) - 7
        if kind == "bde_new":
            tk.window(p, wx, wt, ww, 18, radius=2)
        else:
            tk.window(p, wx, wt, ww, 16, radius=1)
            p.hline(wx, wx + ww - 1, wt + 6, L0 if not two_tone else ACC3)  # drop-light frame
    lettering(p, w // 2 - 10, bottom - 11, "SAB", 8, ACC if not two_tone else L3)
    # roof equipment between the pantograph zones
    p.hline(x0 + 40, x1 - 40, T + 1, LIGHT)
    tk.roof_box(p, w // 2 - 20, T, 40, 4)
    p.rect(x0 + 3, bottom + 1, x1 - x0 - 6, 3, SHADOW)
    if kind in ("bde", "bde_new"):
        # bogies with small spoked wheels 43 apart (strips 20278 / 20279)
        for cx, ph in ((69.5, phase), (329.5, phase + 360.0 / 14)):
            for wx in (cx - 21.5, cx + 21.5):
                tk.spoked_wheel(p, wx, 10, ph, spokes=7, face=LIGHT, rim=GREY, counterweight=False)
            top = 108
            p.rect(int(cx) - 28, top, 57, 4, DARK)
            p.hline(int(cx) - 28, int(cx) + 28, top, GREY)
            p.rect(int(cx) - 6, top + 4, 13, 3, SHADOW)       # bolster between the wheels
            for wx in (cx - 21.5, cx + 21.5):
                p.rect(int(wx) - 3, top + 4, 7, 3, GREY)        # axle boxes above the axle
        tk.air_tank(p, w // 2 - 30, bottom + 6, 60)
    else:
        for cx in (int(w * 0.17), int(w * 0.83)):
            tk.bogie(p, cx, 32, 22, "loco")
        tk.equipment_box(p, w // 2 - 40, bottom + 4, 80, 8)
    return p


def articulated_railcar():
    """ABe 8/12 10500: three sections on four bogies, cabs at both ends."""
    w, h = 900, 89
    p = tk.canvas(w, RED, GREYS)
    T = 124 - h
    eave = T + 6
    bottom = 100
    x0, x1 = 5, w - 6
    tk.roof(p, x0 + 1, x1 - 1, T, eave, ends=7, c_top=ACC, c_mid=ACC2, c_low=ACC3)
    tk.body(p, x0, x1, eave + 1, bottom, round_top=3)
    # section joints: flexible covers at 300 and 600
    joints = (300, 600)
    for j in joints:
        p.rect(j - 3, eave + 1, 6, bottom - eave - 2, SHADOW)
        for y in range(eave + 2, bottom - 1, 2):
            p.hline(j - 2, j + 2, y, DARK)
        p.rect(j - 3, T, 6, eave - T + 1, 0)
        p.hline(j - 3, j + 2, T + 3, DARK)
    wt = eave + 8
    # a dark window band along the whole car, broken by doors and joints
    for side, xe in ((-1, x0), (1, x1)):
        cab_end(p, xe, side, eave, bottom, wt, front_w=18)
        tk.coupler(p, 0 if side < 0 else w - 1, side)
        buffer_beam(p, xe, side, bottom + 1, 110)
    sections = ((x0 + 30, 294), (306, 594), (606, x1 - 30))
    for sx0, sx1 in sections:
        doors = (sx0 + 14, sx1 - 32)
        for d in doors:
            tk.door(p, d, wt - 2, 18, bottom - wt - 1, win_h=18)
        wx = sx0 + 38
        while wx + 24 < sx1 - 36:
            tk.window(p, wx, wt, 24, 19, radius=2)
            wx += 30
    tk.band(p, x0 + 1, x1 - 1, bottom - 10, 2, ACC)
    lettering(p, 440, bottom - 21, "SAB", 8, ACC)
    p.hline(60, 840, T + 1, ACC)
    tk.roof_box(p, 380, T, 60, 4)
    tk.roof_box(p, 200, T, 30, 4)
    tk.roof_box(p, 670, T, 30, 4)
    p.rect(x0 + 3, bottom + 1, x1 - x0 - 6, 3, SHADOW)
    for cx in (60, 300, 600, w - 61):
        tk.bogie(p, cx, 32, 22, "loco")
    return p


# --- coaches -----------------------------------------------------------------------

def door_step(p, x, y, w):
    """Entrance step under a door: two treads on hangers."""
    p.vline(x, y, y + 7, DARK)
    p.vline(x + w - 1, y, y + 7, DARK)
    p.hline(x, x + w - 1, y + 3, GREY)
    p.hline(x, x + w - 1, y + 7, LIGHT)


def brake_cylinder(p, x, y):
    p.rect(x, y, 12, 6, DARK)
    p.hline(x, x + 11, y, GREY)
    p.hline(x + 12, x + 20, y + 3, GREY)      # piston rod to the brake lever


def roof_vents(p, x0, x1, top):
    """Torpedo vents along the roof, drawn into its upper rows."""
    for x in range(x0, x1 - 8, 48):
        p.rect(x, top + 1, 8, 2, GREY)
        p.hline(x + 1, x + 6, top + 1, WHITE)
        p.hline(x, x + 7, top + 3, DARK)



def coach(w, h, main, second, gl, gr, style="sab", first=False, baggage=False, buffet=False,
          bikes=False, cab_left=False, pitch=None, platforms=(True, True), german=False):
    """A passenger coach. gl/gr: gangway at the left/right end (those nine
    columns stay empty for the gangway picture). style: "sab" (classic
    steel coach), "modern" (flush windows in a grey band), "panorama"
    (windows up into the roof), "twotone" (second colour in the window band),
    "platform" (old coach with open end platforms)."""
    p = tk.canvas(w, main, second)
    T = 124 - h
    x0 = GANGWAY_W if gl else 5
    x1 = w - 1 - GANGWAY_W if gr else w - 6
    bottom = 103
    eave = T + 7 if style != "panorama" else T + 4
    roof_c = (SILVER, LIGHT, GREY) if style != "modern" else (ACC, ACC2, ACC3)
    plat = 22 if style == "platform" else 0
    bx0 = x0 + (plat if platforms[0] else 0)
    bx1 = x1 - (plat if platforms[1] else 0)
    tk.roof(p, x0, x1, T, eave, ends=4, c_top=roof_c[0], c_mid=roof_c[1], c_low=roof_c[2])
    tk.body(p, bx0, bx1, eave + 1, bottom, round_top=0)
    wt = eave + 9 if style != "panorama" else eave + 2
    wh = 18 if style != "panorama" else 30
    if style in ("twotone", "modern"):
        c_band = ACC if style == "twotone" else ACC2
        for y in range(eave + 1, wt + wh + 3):
            p.hline(bx0 + 1, bx1 - 1, y, c_band if y > eave + 1 else (WHITE if style == "twotone" else ACC))
        p.hline(bx0 + 1, bx1 - 1, wt + wh + 3, ACC3)
    if first:
        p.hline(bx0 + 1, bx1 - 1, eave + 2, ACC2 if style == "sab" else L3)
    if plat:
        # open platforms: floor, railings, the roof reaching over them, steps
        for side, px0 in ((-1, x0), (1, bx1 + 1)):
            if not platforms[0 if side < 0 else 1]:
                continue
            px1 = px0 + plat - 1
            p.rect(px0, bottom - 2, plat, 3, DARK)
            p.hline(px0, px1, bottom - 2, GREY)
            p.hline(px0, px1, bottom - 22, SILVER)
            for xx in range(px0 + 1, px1, 4):
                p.vline(xx, bottom - 21, bottom - 3, GREY)
            outer = px0 if side < 0 else px1
            p.vline(outer, eave + 1, bottom - 3, SILVER)       # roof stanchion
            step_x = px0 + 6 if side < 0 else px1 - 12
            p.hline(step_x, step_x + 6, bottom + 5, GREY)
            p.hline(step_x, step_x + 6, bottom + 9, GREY)
            # end door of the body
            dx = bx0 - 1 if side < 0 else bx1 - 0
            p.vline(dx, eave + 1, bottom, L0)
    # doors near the ends (not for platform coaches: they are entered from the platforms)
    left, right = bx0 + 4, bx1 - 4
    if cab_left:
        cab_end(p, bx0, -1, eave, bottom, wt)
        tk.coupler(p, 0, -1)
        buffer_beam(p, bx0, -1, bottom + 1, 110)
        left = bx0 + 26
    if style != "platform":
        d_left = left + 2
        d_right = right - 16
        for dx in (d_left, d_right):
            tk.door(p, dx, wt - 3, 14, bottom - wt + 1, win_h=wh - 2)
            door_step(p, dx + 1, bottom + 2, 12)
        left, right = d_left + 20, d_right - 4
    if baggage:
        bw = 64
        bx = right - bw
        p.frame(bx + 4, wt - 3, 32, bottom - wt + 2, L0)
        p.vline(bx + 20, wt - 2, bottom - 2, L1)
        tk.window(p, bx + 7, wt + 1, 10, 9, radius=0)
        tk.window(p, bx + 23, wt + 1, 10, 9, radius=0)
        tk.window(p, bx + 42, wt, 16, 9, radius=1)
        right = bx
    if bikes:
        p.frame(left + 2, wt - 3, 30, bottom - wt + 2, L0)
        p.vline(left + 17, wt - 2, bottom - 2, L1)
        tk.window(p, left + 5, wt, 10, wh - 4, radius=0)
        tk.window(p, left + 20, wt, 10, wh - 4, radius=0)
        # the bicycle sign
        p.ring(left + 8, bottom - 12, 3, 2, WHITE)
        p.ring(left + 18, bottom - 12, 3, 2, WHITE)
        p.line(left + 8, bottom - 12, left + 13, bottom - 17, WHITE)
        p.line(left + 13, bottom - 17, left + 18, bottom - 12, WHITE)
        left += 36
    pitch = pitch or (34 if style == "panorama" else (26 if style == "platform" else 30))
    n = max(1, (right - left) // pitch)
    step = (right - left) / n
    for k in range(n):
        wx = int(left + k * step + 3)
        ww = int(step) - (4 if style in ("panorama", "modern") else 7)
        if buffet and k == n - 1:
            tk.window(p, wx, wt, ww // 2, 9, radius=1)
            tk.window(p, wx + ww // 2 + 2, wt, ww - ww // 2 - 2, 9, radius=1)
            continue
        if style == "panorama":
            # the glass runs up into the roof curve
            tk.window(p, wx, wt, ww, wh, radius=2)
            for y in range(T + 2, wt):
                for xx in range(wx + 1, wx + ww - 1):
                    p.put(xx, y, GLASS if (xx + y) % 11 else GLASS_HI)
            p.hline(wx, wx + ww - 1, T + 1, SILVER)
        else:
            tk.window(p, wx, wt, ww, wh if style != "platform" else 16, radius=1 if style != "modern" else 2)
            if style in ("sab", "twotone", "platform"):
                p.hline(wx, wx + ww - 1, wt + 6, L0 if style != "twotone" else ACC3)
    if first:
        lettering(p, left + 4, bottom - 11, "1", 8, ACC2 if style == "sab" else ACC)
    name = "NKB" if german else "SAB"
    lettering(p, w // 2 - 10, bottom - 11, name, 8, ACC)
    # underframe, bogies or axles, couplers at ends without gangways
    p.rect(x0 + 3, bottom + 1, x1 - x0 - 6, 3, SHADOW)
    p.hline(x0 + 3, x1 - 3, bottom + 1, DARK)
    if german:
        for cx in (int(w * 0.2), int(w * 0.8)):
            tk.bogie(p, cx, 26, 16, "coach")
    else:
        for cx in (int(w * 0.16), int(w * 0.84)):
            tk.bogie(p, cx, 30, 18, "coach")
    tk.equipment_box(p, w // 2 - 30, bottom + 5, 60, 7)
    brake_cylinder(p, w // 2 + 40, bottom + 5)
    roof_vents(p, x0 + 30, x1 - 30, T)
    if not gl and not cab_left:
        (tk.buffers if german else tk.coupler)(p, 0, -1)
        buffer_beam(p, x0, -1, bottom + 1, 110)
    if not gr:
        (tk.buffers if german else tk.coupler)(p, w - 1, 1)
        buffer_beam(p, x1, 1, bottom + 1, 110)
    return p


# --- goods wagons ------------------------------------------------------------------

def wagon_base(p, w, floor, axles=None, bogies=None, wheel=16, german=False):
    """Frame, running gear and couplers of a goods wagon; floor is the
    row of the frame's top."""
    p.rect(4, floor, w - 8, 4, SHADOW)
    p.hline(4, w - 5, floor, DARK)
    for cx in axles or ():
        tk.disc_wheel(p, cx, wheel)
        cy = tk.wheel_centre_y(wheel)
        p.rect(cx - 4, int(cy) - 4, 9, 7, GREY)                      # axle box
        p.hline(cx - 4, cx + 4, int(cy) - 4, SILVER)
        for k in range(3):                                            # leaf spring
            p.hline(cx - 12 + 2 * k, cx + 12 - 2 * k, int(cy) - 6 - k, LIGHT if k == 0 else GREY)
    for cx in bogies or ():
        tk.bogie(p, cx, 26, wheel, "coach")
    if german:
        tk.buffers(p, 0, -1)
        tk.buffers(p, w - 1, 1)
    else:
        tk.coupler(p, 0, -1)
        tk.coupler(p, w - 1, 1)
    for xe, side in ((4, -1), (w - 5, 1)):
        x = xe if side < 0 else xe - 5
        p.rect(x, floor, 6, COUPLER + 4 - floor, L0)


def planks(p, x0, x1, y0, y1, vertical=False):
    for y in range(y0, y1 + 1):
        if vertical:
            for x in range(x0, x1 + 1):
                p.put(x, y, L1 if (x - x0) % 6 == 0 else (L3 if (x - x0) % 6 == 1 else L2))
        else:
            c = L1 if (y - y0) % 5 == 4 else (L3 if (y - y0) % 5 == 0 else L2)
            p.hline(x0, x1, y, c)
    p.hline(x0, x1, y1, L0)


def open_wagon(w, h, main, load, german=False):
    p = tk.canvas(w, main, CREAM)
    T = 124 - h
    floor = 102
    side_top = max(T, 78) if load == "timber" else T + 8
    planks(p, 6, w - 7, side_top, floor - 1)
    for x in range(6, w - 6, 36):                                     # stanchions
        p.rect(x, side_top - 1, 3, floor - side_top + 1, DARK)
        p.vline(x, side_top - 1, floor - 1, GREY)
    if load == "timber":
        # stacked logs: cut ends seen between the stanchions
        for row in range(4):
            y = side_top - 3 - row * 6
            if y - 4 < T:
                break
            for k in range(1 + (w - 30) // 13):
                x = 14 + k * 13 + (row % 2) * 6
                if x + 6 < w - 10:
                    p.disc(x, y, 3.2, ACC3)
                    p.disc(x, y, 2.0, ACC2)
                    p.put(x, y, ACC)
            p.hline(10, w - 11, y + 3, ACC3)
    elif load == "coal":
        # a heap of coal showing above the sides, lumps lit from above
        for x in range(8, w - 8):
            t = (x - 8) / float(w - 17)
            top = T + int(round(5 * (2 * t - 1) ** 2)) + (1 if (x * 7) % 3 == 0 else 0)
            p.vline(x, top, side_top - 1, DARK)
            p.put(x, top, GREY if (x * 5) % 7 < 4 else DARK)
            if (x * 3) % 5 < 2:
                p.put(x, top + 2 + (x % 3), SHADOW)
                p.put(x, top + 3 + (x % 3), GREY)
    lettering(p, 14, floor - 12, "NKB" if german else "SAB", 7, ACC)
    wagon_base(p, w, floor, axles=(int(w * 0.25), int(w * 0.75)), german=german)
    return p


def covered_van(w, h):
    p = tk.canvas(w, BROWN, CREAM)
    T = 124 - h
    floor = 102
    tk.roof(p, 6, w - 7, T, T + 5, ends=3)
    planks(p, 6, w - 7, T + 6, floor - 1, vertical=True)
    p.frame(6, T + 6, w - 12, floor - T - 6, L0)
    dx = w // 2 - 20
    p.rect(dx, T + 9, 40, floor - T - 11, L1)                         # sliding door
    p.frame(dx, T + 9, 40, floor - T - 11, L0)
    p.line(dx, T + 9, dx + 39, floor - 3, L0)
    p.line(dx + 39, T + 9, dx, floor - 3, L0)
    p.hline(dx - 4, dx + 44, T + 8, GREY)                             # door rail
    p.hline(dx - 4, dx + 44, floor - 1, GREY)
    for x in (20, w - 30):
        p.rect(x, T + 12, 10, 6, DARK)                                 # vents
        p.hline(x, x + 9, T + 12, L3)
    lettering(p, 16, floor - 14, "SAB", 7, ACC)
    wagon_base(p, w, floor, axles=(int(w * 0.25), int(w * 0.75)))
    return p


def tank_wagon(w, h):
    p = tk.canvas(w, SILVERY, GREYS)
    T = 124 - h
    floor = 102
    ty0, ty1 = T + 8, floor - 4
    for y in range(ty0, ty1 + 1):
        t = (y - ty0) / float(ty1 - ty0)
        c = L3 if t < 0.15 else (L2 if t < 0.6 else (L1 if t < 0.9 else L0))
        inset = int(round(4 * (1 - math.sqrt(max(0.0, 1 - (2 * t - 1) ** 2)))))
        p.hline(10 + inset, w - 11 - inset, y, c)
    for x in (40, w // 2, w - 41):
        p.vline(x, ty0 + 1, ty1 - 1, L1)                               # tank bands
    p.rect(w // 2 - 9, T + 1, 18, 8, L2)                               # dome
    p.hline(w // 2 - 9, w // 2 + 8, T + 1, L3)
    p.rect(w // 2 - 11, T, 22, 2, DARK)
    p.hline(w // 2 - 11, w // 2 + 10, T, GREY)
    tk.ladder(p, w // 2 + 14, T + 8, floor - 1)
    lettering(p, 20, ty0 + 14, "SAB", 7, SHADOW)
    p.rect(8, floor - 3, w - 16, 3, DARK)                              # cradle
    wagon_base(p, w, floor, axles=(int(w * 0.27), int(w * 0.73)))
    return p


def container_wagon(w, h):
    p = tk.canvas(w, GREEN, GREYS)
    T = 124 - h
    floor = 103
    cx0, cx1 = 14, w - 15
    p.rect(cx0, T, cx1 - cx0 + 1, floor - 2 - T, L2)
    p.hline(cx0, cx1, T, L3)
    p.hline(cx0, cx1, floor - 3, L0)
    for x in range(cx0 + 3, cx1 - 2, 5):                               # corrugation
        p.vline(x, T + 2, floor - 5, L1)
        p.vline(x + 1, T + 2, floor - 5, L3)
    for x in (cx0, cx1 - 3):
        p.rect(x, T, 4, floor - 2 - T, L0)
        p.vline(x + 1, T + 1, floor - 4, L1)
    p.rect(cx0 + 40, T + 20, 60, 14, L0)
    font.draw_text(p, cx0 + 44, T + 23, "Kestrano", 8, [ACC])
    p.rect(6, floor - 2, w - 12, 3, DARK)
    wagon_base(p, w, floor, bogies=(int(w * 0.17), int(w * 0.83)))
    return p


def snowplough(w, h):
    """Snowplough wagon 10630: a cabin on a heavy frame, the wedge plough at
    its right end."""
    p = tk.canvas(w, COAL, YELLOW2)
    T = 124 - h
    floor = 100
    tk.roof(p, 20, 132, T, T + 4, ends=3)
    tk.body(p, 20, 132, T + 5, floor - 1, round_top=0)
    tk.window(p, 30, T + 12, 18, 14, radius=1)
    tk.window(p, 104, T + 12, 18, 14, radius=1)
    tk.door(p, 62, T + 10, 14, floor - T - 12, win_h=12)
    # yellow and black warning stripes on the cabin's lower edge
    for x in range(21, 132):
        p.vline(x, floor - 8, floor - 5, ACC if (x // 6) % 2 else L0)
    # the wedge: sloping from the frame down to the rail at the right
    for y in range(T + 18, RAIL - 1):
        t = (y - (T + 18)) / float(RAIL - 1 - (T + 18))
        xs = int(136 + t * (w - 140))
        p.hline(136, xs, y, L2 if y % 4 else L1)
        p.put(xs, y, ACC)
        p.put(xs - 1, y, ACC2)
    p.line(136, T + 18, w - 4, RAIL - 2, ACC)
    tk.lamp(p, 134, T + 10)
    lettering(p, 26, floor - 20, "SAB", 7, ACC)
    p.rect(4, floor, w - 70, 4, SHADOW)
    for cx in (45, 110):
        tk.disc_wheel(p, cx, 18)
        cy = tk.wheel_centre_y(18)
        p.rect(cx - 4, int(cy) - 4, 9, 7, GREY)
    tk.coupler(p, 0, -1)
    p.rect(4, floor, 6, COUPLER + 4 - floor, L0)
    return p


def car_carrier(w, h):
    """Car-carrier wagon 10641 with a small car on it."""
    p = tk.canvas(w, RED, ((120, 170, 230), (60, 110, 190), (30, 60, 120)))   # the car is blue
    T = 124 - h
    deck = 104
    p.rect(6, deck - 6, w - 12, 6, L1)                                 # low side rails
    p.hline(6, w - 7, deck - 6, L3)
    for x in range(10, w - 10, 30):
        p.vline(x, deck - 5, deck - 1, L0)
    # the car: body, windows, wheels
    cx0, cx1 = w // 2 - 80, w // 2 + 80
    ct = T
    p.polygon([(cx0, deck - 10), (cx0 + 6, deck - 30), (cx0 + 50, deck - 32), (cx0 + 70, ct + 2),
               (cx1 - 40, ct), (cx1 - 16, deck - 30), (cx1, deck - 26), (cx1, deck - 10)], ACC2)
    p.hline(cx0 + 6, cx0 + 50, deck - 30, ACC)
    p.line(cx0 + 50, deck - 32, cx0 + 70, ct + 2, ACC)
    p.hline(cx0 + 70, cx1 - 40, ct, ACC)
    p.rect(cx0 + 2, deck - 16, cx1 - cx0 - 4, 5, ACC3)
    tk.window(p, cx0 + 64, ct + 4, 30, 13, radius=1, frame=ACC3, sill=None)
    tk.window(p, cx0 + 98, ct + 4, 24, 13, radius=1, frame=ACC3, sill=None)
    p.rect(cx0 + 1, deck - 26, 4, 3, WHITE)
    p.rect(cx1 - 4, deck - 24, 4, 3, ACC2)
    for x in (cx0 + 30, cx1 - 30):
        p.disc(x, deck - 8, 7.5, SHADOW)
        p.disc(x, deck - 8, 4, GREY)
        p.disc(x, deck - 8, 1.5, SILVER)
    wagon_base(p, w, deck, bogies=(int(w * 0.15), int(w * 0.85)))
    return p


# --- German narrow gauge -----------------------------------------------------------

def tank_steam_loco(carry=0.0):
    """12100: 1'C tank locomotive, front (chimney) on the right."""
    w, h = 250, 98
    p = tk.canvas(w, COAL, ((214, 60, 48), (170, 30, 28), (208, 168, 72)))
    RED_L, RED_D, BRASS = ACC, ACC2, ACC3
    T = 124 - h
    run = 96                       # running board row
    # boiler with smokebox, dome, sand dome, chimney
    by0, by1 = 52, 86
    for y in range(by0, by1 + 1):
        t = (y - by0) / float(by1 - by0)
        c = L3 if t < 0.12 else (L2 if t < 0.55 else (L1 if t < 0.9 else L0))
        p.hline(100, 226, y, c)
    # smokebox: darker than the boiler, a lit upper edge, its door at the front
    for y in range(by0 - 2, by1 + 1):
        t = (y - by0 + 2) / float(by1 - by0 + 2)
        p.hline(196, 226, y, L2 if t < 0.1 else (L1 if t < 0.7 else L0))
    p.vline(196, by0 - 2, by1, L0)
    p.vline(227, by0, by1 - 1, L2)                                      # door ring
    p.vline(228, by0 + 2, by1 - 3, L1)
    p.put(228, (by0 + by1) // 2, BRASS)
    p.hline(104, 194, by0 + 4, BRASS)                                    # boiler handrail
    # chimney x 200..214 with its flared cap, lit on the left
    p.rect(201, T + 3, 13, by0 - T - 5, L1)
    p.vline(202, T + 3, by0 - 3, L3)
    p.vline(213, T + 3, by0 - 3, L0)
    p.rect(200, T, 15, 3, L2)
    p.hline(200, 214, T, L3)
    p.rect(148, by0 - 12, 18, 12, L1)                                    # steam dome with brass cap
    p.rect(150, by0 - 14, 14, 3, BRASS)
    p.hline(150, 163, by0 - 14, WHITE)
    p.rect(174, by0 - 8, 12, 8, L1)                                      # sand dome
    p.hline(174, 185, by0 - 8, L3)
    p.rect(120, by0 - 6, 4, 6, BRASS)                                    # whistle and safety valve
    p.put(121, by0 - 8, BRASS)
    # side tanks along the boiler
    tk.body(p, 96, 190, 62, 95, round_top=2)
    p.hline(96, 190, 62, L3)
    lettering(p, 120, 74, "99 512", 8, BRASS)
    # the cab at the rear, coal bunker behind it
    tk.roof(p, 20, 96, T + 14, T + 18, ends=3, c_top=L3, c_mid=L2, c_low=L1)
    tk.body(p, 26, 92, T + 19, 95, round_top=0)
    tk.window(p, 36, T + 24, 20, 18, radius=2)
    tk.window(p, 66, T + 24, 16, 18, radius=2)
    p.vline(60, T + 22, 95, L0)
    tk.handrail(p, 94, T + 30, 94, BRASS)
    tk.body(p, 6, 25, 60, 95, round_top=1)                               # bunker
    p.rect(8, 56, 16, 4, SHADOW)
    # running board, frame, buffer beams
    p.rect(4, run, 240, 3, L0)
    p.hline(4, 243, run, L3)
    p.rect(8, run + 3, 230, 9, RED_D)                                    # red frame
    p.hline(8, 237, run + 3, RED_L)
    for xe, side in ((4, -1), (w - 5, 1)):
        x = xe if side < 0 else xe - 7
        p.rect(x, run + 3, 8, 14, RED_L)
        p.hline(x, x + 7, run + 3, WHITE)
        tk.buffers(p, 0 if side < 0 else w - 1, side)
        tk.lamp(p, xe + (1 if side < 0 else -3), run - 6)
    # cylinder with valve chest ahead of the driving wheels
    p.rect(182, 98, 24, 14, L2)
    p.hline(182, 205, 98, L3)
    p.hline(182, 205, 111, L0)
    p.vline(182, 99, 110, L3)
    p.rect(178, 100, 4, 10, L1)
    # driving wheels 20 px, coupled; connecting rod from the crosshead
    pins = [rod_wheel(p, cx, 22, 60.0, 6, RED_L) for cx in (70, 110, 150)]
    rods(p, pins)
    p.thick_line(int(pins[2][0]), int(pins[2][1]), 178, 105, GREY, 2)
    p.line(int(pins[2][0]), int(pins[2][1]) - 1, 178, 104, SILVER)
    # leading carrying wheel 12 px at x = 229; its lower half is animated (10477)
    tk.spoked_wheel(p, 229, 12, carry, spokes=8, face=RED_L, counterweight=False)
    return p


# --- Linara (our own modern narrow-gauge series) -----------------------------

def linara_nose(p, x_end, side, top, bottom, colour_ramp=SECOND):
    """The rounded nose of a Linara cab: a sloping windscreen and a teal
    lower front."""
    hi, main, lo, sh = colour_ramp
    depth = 26
    for y in range(top, bottom + 1):
        t = (y - top) / float(bottom - top)
        # round at the top, vertical lower down
        inset = int(round(depth * (1 - math.sqrt(min(1.0, t * 2.2))))) if t < 0.46 else 0
        if side < 0:
            p.hline(x_end, x_end + inset - 1, y, 0)
        else:
            p.hline(x_end - inset + 1, x_end, y, 0)


def windscreen(p, x_end, side, top, nose_bottom, glass_bottom, width=24):
    """The wrap-round windscreen following the nose curve: dark glass with
    a lit rim along the nose and one reflection streak."""
    for y in range(top + 3, glass_bottom):
        t = (y - top) / float(nose_bottom - top)
        inset = int(round(26 * (1 - math.sqrt(min(1.0, t * 2.2))))) if t < 0.46 else 0
        edge = x_end + inset if side < 0 else x_end - inset
        for k in range(1, width - max(0, inset // 2)):
            x = edge - side * k
            p.put(x, y, GLASS)
        p.put(edge, y, L0)
        p.put(edge - side * (width - max(0, inset // 2)), y, L0)
        streak = (y - top) // 2 + 6
        p.put(edge - side * streak, y, GLASS_HI)
        p.put(edge - side * (streak + 1), y, GLASS_HI)
    p.hline(min(x_end, x_end - side * width), max(x_end, x_end - side * width), glass_bottom, L0)


def linara_car(w, h, kind, cab_left=True, cab_right=True, gl=False, gr=False,
               doors=2, panorama=False, pantograph=False, engine=False, main=TEAL, second=PALE):
    """A Linara vehicle: pale body with a teal skirt and window band, round
    noses, plug doors in the accent colour."""
    p = tk.canvas(w, main, second)
    T = 124 - h
    x0 = GANGWAY_W if gl else 4
    x1 = w - 1 - GANGWAY_W if gr else w - 5
    top = T + (34 if pantograph else 0)
    eave = top + 5
    bottom = 104 if kind != "tram" else 108
    # roof fairing and body
    tk.roof(p, x0 + 2, x1 - 2, top, eave, ends=5, c_top=WHITE, c_mid=ACC, c_low=ACC3)
    tk.body(p, x0, x1, eave + 1, bottom, round_top=0, ramp=(WHITE, ACC, ACC3, ACC3))
    # teal skirt and a teal window band with a thin orange line
    skirt = bottom - 16
    for y in range(skirt, bottom + 1):
        p.hline(x0 + 1, x1 - 1, y, L2 if y < bottom - 1 else (L1 if y == bottom - 1 else L0))
    p.hline(x0 + 1, x1 - 1, skirt, L3)
    wt = eave + 8
    wh = 22 if not panorama else 30
    p.rect(x0 + 1, wt - 2, x1 - x0 - 1, wh + 4, L1)
    p.hline(x0 + 1, x1 - 1, wt + wh + 2, L3)
    p.hline(x0 + 1, x1 - 1, skirt - 3, ACC2)
    # noses
    for side, xe, has in ((-1, x0, cab_left), (1, x1, cab_right)):
        if not has:
            continue
        linara_nose(p, xe, side, top, skirt)
        windscreen(p, xe, side, top, skirt, wt + wh)
        tk.lamp(p, xe + 2 if side < 0 else xe - 4, skirt + 4)
        (tk.coupler)(p, 0 if side < 0 else w - 1, side)
        p.rect(xe if side < 0 else xe - 6, bottom + 1, 7, 10, L0)
    # windows in the band
    left = x0 + (30 if cab_left else 4)
    right = x1 - (30 if cab_right else 4)
    door_xs = []
    if doors:
        span = right - left
        for k in range(doors):
            door_xs.append(int(left + span * (k + 0.5) / doors) - 9)
    x = left + 4
    while x + 20 < right:
        hit = [d for d in door_xs if x + 24 > d - 4 and x < d + 22]
        if hit:
            x = hit[0] + 24
            continue
        ww = min(30, right - x - 4)
        if ww >= 12:
            tk.window(p, x, wt, ww, wh, radius=2, frame=L0, sill=None)
            if panorama:
                for y in range(top + 2, wt - 2):
                    for xx in range(x + 1, x + ww - 1):
                        p.put(xx, y, GLASS if (xx + 2 * y) % 13 else GLASS_HI)
        x += ww + 5
    for d in door_xs:
        p.rect(d, wt - 3, 18, bottom - wt + 1, ACC2)
        p.frame(d, wt - 3, 18, bottom - wt + 1, L0)
        p.vline(d + 9, wt - 2, bottom - 2, L0)
        tk.window(p, d + 2, wt, 6, wh, radius=1, frame=L0, sill=None)
        tk.window(p, d + 11, wt, 6, wh, radius=1, frame=L0, sill=None)
        p.hline(d, d + 17, bottom + 2, GREY)                             # step
    tw = font.text_width("Linara", 9)
    font.draw_text(p, w // 2 - tw // 2, skirt + 4, "Linara", 9, [WHITE])
    # roof equipment: air conditioning, exhaust or cooling
    tk.roof_box(p, w // 2 - 30, top, 60, 3, ACC)
    if engine:
        p.rect(w // 2 + 40, top, 10, 3, DARK)
        p.hline(w // 2 + 40, w // 2 + 49, top, GREY)
    p.rect(x0 + 3, bottom + 1, x1 - x0 - 6, 3, SHADOW)
    return p


LINARA_PALE = ((236, 240, 242), (236, 124, 30), (170, 178, 184))   # body, accent orange, body shadow
LINARA_WHITE_DOORS = ((236, 240, 242), (250, 250, 246), (170, 178, 184))


def linara(kind):
    """The Linara railcars by number."""
    if kind == 30101:
        p = linara_car(300, 100, "car", engine=True, second=LINARA_PALE)
        _bogies(p, (62, 238), 22)
    elif kind == 30103:
        p = linara_car(420, 105, "car", panorama=True, doors=2, second=LINARA_PALE)
        _bogies(p, (70, 350), 22)
    elif kind == 30105:
        p = linara_car(380, 110, "tram", doors=3, second=LINARA_WHITE_DOORS)
        _bogies(p, (60, 320), 18)
    elif kind in (30201, 30202):
        a = kind == 30201
        p = linara_car(360, 105, "car", cab_left=a, cab_right=not a, gl=not a, gr=a, doors=2,
                       second=LINARA_PALE)
        _bogies(p, (66, 294), 22)
    else:
        raise KeyError(kind)
    return p


def _bogies(p, xs, d, modern=True):
    for cx in xs:
        tk.bogie(p, cx, 34, d, "modern" if modern else "loco")


def linara_loco():
    """30102: Linara electric locomotive, teal, single-arm pantograph on its roof."""
    import parts
    from pixels import from_rgb
    w, h = 280, 120
    p = tk.canvas(w, TEAL, LINARA_PALE)
    T = 124 - h
    top = T + 33
    eave = top + 5
    bottom = 100
    tk.roof(p, 6, w - 7, top, eave, ends=5)
    tk.body(p, 4, w - 5, eave + 1, bottom, round_top=0)
    for side, xe in ((-1, 4), (1, w - 5)):
        linara_nose(p, xe, side, top, bottom - 14)
        windscreen(p, xe, side, top, bottom - 14, top + 28)
        tk.lamp(p, xe + 2 if side < 0 else xe - 4, bottom - 10)
        tk.coupler(p, 0 if side < 0 else w - 1, side)
        p.rect(xe if side < 0 else xe - 6, bottom + 1, 7, 10, L0)
        dx = xe + 32 if side < 0 else xe - 32 - 12
        p.rect(dx, eave + 8, 13, bottom - eave - 10, ACC2)
        p.frame(dx, eave + 8, 13, bottom - eave - 10, L0)
        tk.window(p, dx + 2, eave + 11, 9, 12, radius=1, frame=L0, sill=None)
    # pale band with the name, grilles
    p.rect(50, eave + 30, w - 100, 14, ACC)
    p.hline(50, w - 51, eave + 30, WHITE)
    p.hline(50, w - 51, eave + 44, ACC3)
    tw = font.text_width("Linara", 10)
    font.draw_text(p, w // 2 - tw // 2, eave + 32, "Linara", 10, [L0])
    for k in range(4):
        tk.louvres(p, 60 + k * 42, eave + 8, 32, 18)
    p.hline(4, w - 5, bottom - 14, ACC2)
    # the pantograph on the roof, from the pantograph drawing
    pan = parts.single_arm(64, 33, True, modern=True)
    pan_v = from_rgb(pan.to_rgb(), p.pal)
    p.blit(pan_v, 60, T, keep_black=True)
    tk.roof_box(p, 150, top - 3, 50, 3)
    p.rect(8, bottom + 1, w - 16, 3, SHADOW)
    _bogies(p, (70, 210), 24)
    return p


def linara_diesel():
    """30104: Linara diesel-hydraulic locomotive, yellow and teal, centre cab."""
    w, h = 240, 95
    p = tk.canvas(w, YELLOWS, TEAL2)
    T = 124 - h
    bottom = 100
    # centre cab, long hoods on both sides
    cab0, cab1 = 92, 148
    tk.roof(p, cab0, cab1, T, T + 4, ends=3, c_top=ACC, c_mid=ACC2, c_low=ACC3)
    tk.body(p, cab0, cab1, T + 5, bottom, round_top=0)
    tk.window(p, cab0 + 5, T + 10, 20, 18, radius=2)
    tk.window(p, cab1 - 25, T + 10, 20, 18, radius=2)
    for hx0, hx1 in ((6, cab0 - 1), (cab1 + 1, w - 7)):
        tk.roof(p, hx0 + 2, hx1 - 2, 56, 58, ends=3, c_top=L3, c_mid=L2, c_low=L1)
        tk.body(p, hx0, hx1, 59, bottom, round_top=0)
        for k in range(3):
            tk.louvres(p, hx0 + 8 + k * 26, 64, 20, 14)
        p.hline(hx0 + 1, hx1 - 1, 86, ACC)
        p.rect(hx0 + 1, 87, hx1 - hx0 - 1, 6, ACC2)
    p.hline(cab0, cab1, 86, ACC)
    p.rect(cab0, 87, cab1 - cab0 + 1, 6, ACC2)
    tk.lamp(p, 7, 64)
    tk.lamp(p, w - 10, 64)
    p.rect(160, 50, 6, 6, DARK)                                          # exhaust
    p.hline(160, 165, 50, GREY)
    font.draw_text(p, 20, 90, "Linara", 7, [ACC3])
    for side, xe in ((-1, 6), (1, w - 7)):
        tk.coupler(p, 0 if side < 0 else w - 1, side)
        p.rect(xe if side < 0 else xe - 6, bottom + 1, 7, 10, L0)
        tk.handrail(p, xe + (3 if side < 0 else -3), 62, 98, SILVER)
    p.rect(8, bottom + 1, w - 16, 3, SHADOW)
    _bogies(p, (58, 182), 22)
    tk.air_tank(p, 100, 106, 40)
    return p
