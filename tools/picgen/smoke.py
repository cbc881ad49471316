"""The smoke plume of the steam locomotive: puffs rise from the chimney and
drift backwards while they grow and fade; four stages that loop."""
import math

from pixels import Pic
from palettes import NEUTRAL

SMOKE_PAL = NEUTRAL[:6] + [(0, 0, 0)] * 2 + [(52, 52, 56), (84, 84, 90), (122, 122, 128), (164, 164, 170),
                                             (204, 204, 208), (232, 232, 234), (40, 40, 44), (250, 250, 246)]
S0, S1, S2, S3, S4, S5 = 14, 8, 9, 10, 11, 12


def puff(p, cx, cy, r, shade):
    """A round puff lit from above-left; shade 0 (dense) .. 2 (thin)."""
    ramp = [(S2, S3, S4), (S1, S2, S3), (S0, S1, S2)][shade]
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                lit = (cx - x) * 0.6 + (cy - y) * 0.8
                c = ramp[2] if lit > r * 0.35 else (ramp[1] if lit > -r * 0.3 else ramp[0])
                p.put(x, y, c)


def plume(drift_left):
    """4 frames of 24 rows, 40 wide; the chimney is under x 25..39 when the
    smoke drifts left, under x 0..14 when it drifts right."""
    w, rows, frames = 40, 24, 4
    out = Pic(w, rows * frames, SMOKE_PAL)
    for k in range(frames):
        f = Pic(w, rows - 1, SMOKE_PAL)
        # puffs along a rising, backward-leaning path; each frame moves them a
        # quarter of the spacing on, so the fourth frame leads into the first
        for i in range(4):
            t = (i + k / float(frames)) / 4.0          # 0 at the chimney, 1 far away
            x = 32 - t * 30
            y = 19 - t * 13 - 2 * math.sin(t * 3.1)
            r = 3.2 + t * 5.0
            shade = 0 if t < 0.35 else (1 if t < 0.7 else 2)
            puff(f, x, y, r, shade)
        # the fresh puff just leaving the chimney
        puff(f, 32, 20 - k * 0.7, 2.6 + k * 0.3, 0)
        if not drift_left:
            f = f.mirrored()
        out.blit(f, 0, k * rows)
    return out
