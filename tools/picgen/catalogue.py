"""Picture numbers of the vehicles and their animation strips, as fixed in
docs/vehicles.md, plus the description plates and the preview trains."""
import math

import vehicles as v
import toolkit as tk
import smoke
from palettes import (RED, GREEN, BROWN, BLUE, TEAL, COAL, CREAM, GREYS, PALE, YELLOW2)
from pixels import Pic

DGREEN = ((18, 44, 30), (30, 70, 46), (46, 100, 64), (90, 140, 100))
WHITE_BAND = ((244, 244, 240), (206, 208, 210), (150, 152, 156))
ADVERT = ((240, 240, 236), (200, 204, 210), (140, 146, 156))


def ge24_mirrored():
    """10490: the Ge 2/4 facing left; its lettering still reads left to right."""
    p = v.ge24(letters=False).mirrored()
    v.lettering(p, 279 - 120 - 14, 92 - 11, "SAB", 8)
    return p


# number -> (drawing routine, picture height)
VEHICLES = {
    10110: (lambda: v.bobo_loco(300, 88, RED, CREAM, "round"), 88),
    10130: (lambda: v.bobo_loco(310, 88, RED, CREAM, "angular"), 88),
    10131: (lambda: v.bobo_loco(310, 88, BLUE, ADVERT, "angular", text="Kestrano VEXA", text_colour=15), 88),
    10150: (lambda: v.bobo_loco(320, 89, RED, WHITE_BAND, "modern"), 89),
    10160: (v.hge34, 88),
    10185: (v.crocodile, 87),
    10310: (lambda: v.motor_coach(400, 89, GREEN, CREAM, "bde"), 89),
    10320: (lambda: v.motor_coach(400, 89, RED, CREAM, "bde_new"), 89),
    10330: (lambda: v.motor_coach(380, 87, RED, CREAM, "be", gangway_left=True), 87),
    10350: (lambda: v.motor_coach(410, 88, RED, CREAM, "abde", gangway_left=True), 88),
    10470: (v.ge24, 88),
    10490: (ge24_mirrored, 88),
    10500: (v.articulated_railcar, 89),
    10201: (lambda: v.coach(380, 92, RED, YELLOW2, True, True, "sab", first=True), 92),
    10202: (lambda: v.coach(380, 92, RED, CREAM, True, True, "sab"), 92),
    10203: (lambda: v.coach(380, 92, RED, CREAM, True, True, "sab", pitch=38), 92),
    10204: (lambda: v.coach(380, 92, RED, CREAM, True, True, "sab", baggage=True), 92),
    10211: (lambda: v.coach(300, 90, GREEN, YELLOW2, True, True, "platform", first=True), 90),
    10212: (lambda: v.coach(300, 90, GREEN, CREAM, True, True, "platform"), 90),
    10221: (lambda: v.coach(400, 95, RED, YELLOW2, True, True, "panorama", first=True), 95),
    10222: (lambda: v.coach(400, 95, RED, CREAM, True, True, "panorama"), 95),
    10231: (lambda: v.coach(400, 92, RED, GREYS, True, True, "modern", first=True), 92),
    10232: (lambda: v.coach(400, 92, RED, GREYS, True, True, "modern"), 92),
    10233: (lambda: v.coach(400, 92, RED, GREYS, True, True, "modern", bikes=True), 92),
    10234: (lambda: v.coach(400, 92, RED, GREYS, True, True, "modern", baggage=True), 92),
    10251: (lambda: v.coach(360, 90, GREEN, CREAM, True, True, "twotone"), 90),
    10252: (lambda: v.coach(360, 90, GREEN, CREAM, True, True, "twotone", first=True), 90),
    10261: (lambda: v.coach(390, 90, RED, CREAM, False, True, "twotone", cab_left=True, first=True), 90),
    10262: (lambda: v.coach(380, 92, RED, CREAM, True, True, "twotone", first=True), 92),
    10263: (lambda: v.coach(380, 92, RED, CREAM, True, True, "twotone"), 92),
    10264: (lambda: v.coach(380, 92, RED, CREAM, True, True, "twotone", pitch=38), 92),
    10265: (lambda: v.coach(380, 92, RED, CREAM, True, True, "twotone", buffet=True), 92),
    10601: (lambda: v.open_wagon(220, 60, BROWN, "timber"), 60),
    10602: (lambda: v.covered_van(240, 85), 85),
    10603: (lambda: v.tank_wagon(200, 75), 75),
    10604: (lambda: v.container_wagon(260, 90), 90),
    10630: (lambda: v.snowplough(200, 80), 80),
    10641: (lambda: v.car_carrier(360, 70), 70),
    12100: (v.tank_steam_loco, 98),
    12201: (lambda: v.coach(300, 95, DGREEN, CREAM, True, True, "platform", german=True, first=True), 95),
    12202: (lambda: v.coach(300, 95, DGREEN, CREAM, True, True, "platform", german=True, pitch=32), 95),
    12203: (lambda: v.coach(260, 92, BROWN, CREAM, True, False, "platform", german=True, baggage=True,
                            platforms=(True, False)), 92),
    12204: (lambda: v.open_wagon(180, 60, BROWN, "coal", german=True), 60),
    30101: (lambda: v.linara(30101), 100),
    30102: (v.linara_loco, 120),
    30103: (lambda: v.linara(30103), 105),
    30104: (v.linara_diesel, 95),
    30105: (lambda: v.linara(30105), 110),
    30201: (lambda: v.linara(30201), 105),
    30202: (lambda: v.linara(30202), 105),
}


def vehicle_picture(n):
    draw, h = VEHICLES[n]
    return tk.finish(draw(), h)


def strip(frames, rows, width, draw_frame):
    """Stacks `frames` frames of `rows` rows (the last one black): frame k is
    draw_frame(k), a Pic of width x (rows - 1)."""
    first = draw_frame(0)
    out = Pic(width, frames * rows, first.pal)
    for k in range(frames):
        f = first if k == 0 else draw_frame(k)
        assert (f.w, f.h) == (width, rows - 1)
        out.blit(f, 0, k * rows)
    return out


def cut(canvas_pic, x, top, width):
    """The part of a vehicle canvas that an animated part covers: x from the
    vehicle's left edge, `top` rows above its bottom edge."""
    return canvas_pic.crop(x, 124 - top, width, top)


def turning(draw, x, top, width, step, mirrored=False):
    """Frame routine for wheels that turn clockwise by `step` degrees per
    frame. A mirrored strip is cut from the unmirrored vehicle turned the
    other way, so that after mirroring it again turns clockwise."""
    def frame(k):
        if mirrored:
            return cut(draw(-step * k), x, top, width).mirrored()
        return cut(draw(step * k), x, top, width)
    return frame


STRIPS = {
    10169: lambda: strip(16, 28, 150, turning(lambda a: v.hge34(phase=a), 40, 27, 150, 22.5)),
    10478: lambda: strip(2, 14, 14, turning(lambda a: v.hge34(carry=a), 225, 13, 14, 22.5)),
    10188: lambda: strip(16, 21, 120, turning(lambda a: v.crocodile(phase=a), 14, 20, 120, 22.5)),
    10189: lambda: strip(16, 21, 120, turning(lambda a: v.crocodile(phase=a), 246, 20, 120, 22.5)),
    10479: lambda: strip(16, 31, 160, turning(lambda a: v.ge24(phase=a), 50, 30, 160, 22.5)),
    10499: lambda: strip(16, 31, 160, turning(lambda a: v.ge24(phase=a), 50, 30, 160, 22.5, mirrored=True)),
    10477: lambda: strip(2, 7, 13, turning(lambda a: v.tank_steam_loco(carry=a), 223, 6, 13, 22.5)),
    20278: lambda: strip(7, 11, 60, turning(
        lambda a: v.motor_coach(400, 89, GREEN, CREAM, "bde", phase=a), 40, 10, 60, 360.0 / 49)),
    20279: lambda: strip(7, 11, 60, turning(
        lambda a: v.motor_coach(400, 89, GREEN, CREAM, "bde", phase=a), 300, 10, 60, 360.0 / 49)),
    10475: lambda: smoke.plume(drift_left=True),
    10476: lambda: smoke.plume(drift_left=False),
}


def picture_table():
    table = {}
    for n in VEHICLES:
        table[n] = (lambda k: lambda: vehicle_picture(k))(n)
    table.update(STRIPS)
    import plates
    import previews
    table.update(plates.picture_table())
    table.update(previews.picture_table())
    return table
