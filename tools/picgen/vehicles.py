"""One drawing routine per vehicle kind. Each returns the full 124-row
canvas; `finish` crops it to the vehicle's picture height."""
import math

from palettes import (BLACK, SHADOW, DARK, GREY, LIGHT, SILVER, GLASS, GLASS_HI,
                      L0, L1, L2, L3, ACC, ACC2, ACC3, WHITE)
from parts import RAIL, COUPLER, GANGWAY_W
import toolkit as tk


def electric_loco(w, livery="red", roof_top=36, panto_zones=(), axles=4, wheel=24, gear=None):
    """Swiss mountain locomotive: cabs at both ends with three-part front
    windows, machine-room windows and grilles between, bogies below."""
    p = tk.canvas(w, livery)
    eave = roof_top + 6
    bottom = 101
    x0, x1 = 6, w - 7
    tk.roof(p, x0 + 2, x1 - 2, roof_top, eave, ends=5)
    tk.body(p, x0, x1, eave + 1, bottom, round_top=0)
    # cab ends: slanted fronts with a window each
    cab = 34
    for side, xe in ((-1, x0), (1, x1)):
        fx = xe + (2 if side < 0 else -2)
        inner = xe - side * cab
        tk.window(p, min(fx, fx - side * 18) + (1 if side < 0 else 0), eave + 5, 18, 16, radius=1)
        # cab door with its handrails
        dx = min(inner, inner - side * 15) if side < 0 else inner - 15
        dx = xe + 22 if side < 0 else xe - 22 - 11
        tk.door(p, dx, eave + 5, 11, bottom - eave - 12, win_h=14, handle=False)
        tk.handrail(p, dx - 2, eave + 24, bottom - 8)
        tk.handrail(p, dx + 12, eave + 24, bottom - 8)
        tk.lamp(p, xe + (3 if side < 0 else -5), bottom - 14)
        tk.lamp(p, xe + (3 if side < 0 else -5), eave + 2)
    # machine room: windows above grilles
    mx0, mx1 = x0 + cab + 8, x1 - cab - 8
    n = max(2, (mx1 - mx0) // 30)
    step = (mx1 - mx0) / n
    for k in range(n):
        wx = int(mx0 + k * step + 3)
        tk.window(p, wx, eave + 6, int(step) - 8, 12, radius=1)
        tk.louvres(p, wx, eave + 24, int(step) - 8, 22)
    # a lettering band
    tk.band(p, mx0, mx1, bottom - 14, 1, L3)
    tk.number_plate(p, w // 2 - 10, bottom - 11, 21)
    # roof: main switch, resistor box, roof conductor between the pantographs
    for zx0, zx1 in panto_zones:
        pass
    tk.roof_box(p, w // 2 - 18, roof_top - 5, 36, 5)
    tk.roof_insulator(p, w // 2 - 24, roof_top)
    tk.roof_insulator(p, w // 2 + 24, roof_top)
    tk.roof_line(p, w // 2 - 40, w // 2 + 40, roof_top - 3)
    # frame, bogies, couplers
    tk.underframe(p, x0 + 4, x1 - 4, bottom + 1, 3)
    wb = 30
    for cx in (w * 0.27, w * 0.73):
        tk.bogie(p, cx, wb, wheel, "loco")
    tk.air_tank(p, w // 2 - 20, bottom + 6, 40)
    tk.coupler(p, 0, -1)
    tk.coupler(p, w - 1, 1)
    return p
