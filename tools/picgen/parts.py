"""Pictures that the train run adds to vehicles: gangway ends and pantographs."""
import math

from pixels import Pic
from palettes import NEUTRAL, BLACK, SHADOW, DARK, GREY, LIGHT, SILVER, WHITE

# Rows of the 124-row train picture that every vehicle shares.
RAIL = 123          # wheels stand on this row
COUPLER = 108       # centre row of couplers and gangway coupling bars
GANGWAY_H = 77      # gangway pictures stand on the bottom row: rows 47..123
GANGWAY_W = 9
GANGWAY_TOP = 124 - GANGWAY_H

GANGWAY_PAL = NEUTRAL[:6] + [(0, 0, 0)] * 2 + [(44, 44, 46), (70, 70, 72), (112, 110, 104), (156, 152, 142),
                                               (214, 176, 60), (120, 84, 48), (86, 92, 100), (250, 250, 246)]
RUBBER, RUBBER_HI, PLATE, PLATE_HI, YELLOW, BROWN, STEEL = 8, 9, 10, 11, 12, 13, 14


def gangway(joined):
    """The gangway at the left end of a vehicle: column 8 meets the body's
    end, column 0 faces the neighbour. A free end shows the folded bellows
    behind a closed end plate and a coupler with its hook; a joined end's
    bellows reach out to column 0 to meet the neighbour's mirrored one."""
    p = Pic(GANGWAY_W, GANGWAY_H, GANGWAY_PAL)
    top, bottom = 2, 56          # bellows rows inside the picture (rows 49..103 of the train)
    first = 0 if joined else 4
    # bellows: folds alternate light and dark, shaded darker towards the bottom
    for x in range(first, GANGWAY_W):
        fold = RUBBER_HI if (x - first) % 2 == 0 else RUBBER
        p.vline(x, top + 1, bottom - 1, fold)
        p.put(x, top, GREY)            # cover strip on top of the bellows
        p.put(x, bottom, SHADOW)
        for y in range(bottom - 8, bottom):
            if p.get(x, y) == RUBBER_HI:
                p.put(x, y, RUBBER)
    if joined:
        # the two halves meet at a steel frame that is half in each picture
        p.vline(0, top, bottom, STEEL)
        p.put(0, top, LIGHT)
    else:
        # end plate of the free gangway: a narrow steel door with a handrail
        p.vline(3, top - 1, bottom, PLATE)
        p.vline(2, top, bottom - 1, PLATE_HI)
        p.put(2, top - 1, LIGHT)
        p.vline(2, top + 14, top + 34, SILVER)
        p.put(1, top + 14, SILVER)
        p.put(1, top + 34, SILVER)
    # coupling at the buffer-beam height (train rows 105..111)
    c = COUPLER - GANGWAY_TOP
    p.rect(4, c - 3, 5, 7, DARK)           # buffer beam stub under the gangway
    p.hline(4, 8, c - 3, GREY)
    if joined:
        p.rect(0, c - 1, 4, 3, GREY)       # coupled: the bar runs through
        p.hline(0, 3, c - 1, SILVER)
        p.hline(0, 3, c + 1, SHADOW)
    else:
        p.rect(1, c - 2, 3, 5, GREY)       # coupler head with its hook hanging down
        p.vline(0, c - 2, c + 2, LIGHT)
        p.hline(1, 3, c - 2, SILVER)
        p.put(1, c + 3, DARK)
        p.put(1, c + 4, GREY)
        p.put(2, c + 4, GREY)
    # the hose under the coupling
    p.put(5, c + 4, RUBBER_HI)
    p.put(4, c + 5, RUBBER_HI)
    p.put(4, c + 6, RUBBER)
    return p


PANTO_PAL = NEUTRAL[:6] + [(0, 0, 0)] * 2 + [(66, 54, 40), (112, 66, 38), (184, 110, 56), (226, 206, 168),
                                             (92, 34, 30), (150, 56, 46), (40, 40, 44), (250, 250, 246)]
CARBON, COPPER, COPPER_HI, PORCELAIN, INS_D, INS, FRAME_D = 8, 9, 10, 11, 12, 13, 14


def _insulator(p, x, bottom, height=4):
    """Stacked insulator sheds standing on the roof at column x."""
    for k in range(height):
        y = bottom - k
        wide = k % 2 == 0
        p.hline(x - (2 if wide else 1), x + (2 if wide else 1), y, INS if wide else INS_D)
    p.put(x - 2, bottom - height + 1, INS)


def _pan_head(p, cx, y, half, horns=True, double=False):
    """Contact strip with its horns; y is its top row."""
    p.hline(cx - half, cx + half, y, COPPER_HI)
    p.hline(cx - half, cx + half, y + 1, CARBON)
    if double:
        p.hline(cx - half + 2, cx + half - 2, y + 2, COPPER)
    if horns:
        for s in (-1, 1):
            x = cx + s * half
            p.put(x + s, y + 1, GREY)
            p.put(x + 2 * s, y + 2, GREY)
            p.put(x + 3 * s, y + 3, DARK)
    p.vline(cx, y + 2, y + 3, GREY)


def _base(p, x0, x1, bottom, ins=(None, None), colours=(GREY, DARK)):
    """Base frame on insulators; returns the row of the frame's top."""
    ft = bottom - 6
    p.rect(x0, ft, x1 - x0 + 1, 2, colours[1])
    p.hline(x0, x1, ft, colours[0])
    for x in ins:
        if x is not None:
            _insulator(p, x, bottom, 4)
    return ft


def diamond(w, h, raised, double=False, heavy=False, dark=False):
    """Diamond pantograph. Raised: the arms open to a rhombus with the
    contact strip on row 0. Lowered: the arms lie folded just above the
    frame."""
    p = Pic(w, h, PANTO_PAL)
    cx = w // 2
    bottom = h - 1
    ft = _base(p, 4, w - 5, bottom, (7, w - 8))
    arm, arm_d = (GREY, DARK) if dark else ((LIGHT, DARK) if heavy else (SILVER, GREY))
    hinge_l, hinge_r = cx - 5, cx + 5
    # springs box in the middle of the frame
    p.rect(cx - 3, ft - 2, 7, 2, GREY)
    p.hline(cx - 3, cx + 3, ft - 2, LIGHT)
    if raised:
        knee_y = int(round(ft - (ft - 3) * 0.55))
        knee_dx = int(w * 0.34)
        if heavy:  # the old heavy type has a braced lower frame
            p.line(hinge_l, ft - 1, cx + knee_dx - 3, knee_y + 2, DARK)
            p.line(hinge_r, ft - 1, cx - knee_dx + 3, knee_y + 2, DARK)
        for s in (-1, 1):
            hx = hinge_l if s < 0 else hinge_r
            kx = cx + s * knee_dx
            # lower arm from the hinge out to the knee, upper arm in to the head
            p.line(hx + s, ft - 1, kx + s, knee_y + 1, arm_d)
            p.line(hx, ft - 1, kx, knee_y, arm)
            p.line(kx - s, knee_y - 1, cx + s * 3, 3, arm_d)
            p.line(kx, knee_y, cx + s * 4, 3, arm)
            p.rect(kx - 1, knee_y - 1, 2, 2, WHITE)
        _pan_head(p, cx, 0, int(w * 0.36), double=double)
    else:
        # folded: a flat rhombus with the head resting on it
        y = ft - 2
        for s in (-1, 1):
            kx = cx + s * int(w * 0.40)
            p.line(cx + s * 5, ft - 1, kx, y, arm_d)
            p.line(kx, y, cx + s * 4, y - 2, arm)
            p.put(kx, y, WHITE)
        _pan_head(p, cx, y - 5, int(w * 0.36), double=double)
    return p


def single_arm(w, h, raised, modern=False, red_base=False):
    """Single-arm pantograph: the hinge at the left of the frame, the lower
    arm rising to the knee on the right, the upper arm folding back to the
    head above the middle."""
    p = Pic(w, h, PANTO_PAL)
    bottom = h - 1
    ft = _base(p, 3, w - 4, bottom, (6, w - 7), (INS, INS_D) if red_base else (GREY, DARK))
    hx = 9
    arm, arm_d = (SILVER, LIGHT) if modern else (LIGHT, GREY)
    # the drive: a cylinder on the frame with its rod
    p.rect(hx - 3, ft - 3, 6, 3, GREY)
    p.hline(hx - 3, hx + 2, ft - 3, SILVER)
    if modern:
        p.rect(w - 18, ft - 2, 10, 2, FRAME_D)
        p.hline(w - 18, w - 9, ft - 2, DARK)
    head_x = w // 2 - 2
    if raised:
        kx, ky = w - 12, ft - int((ft - 2) * 0.48)
        p.thick_line(hx, ft - 3, kx, ky, arm, 2)
        p.line(hx + 2, ft - 3, kx, ky + 2, arm_d)
        p.line(kx, ky, head_x, 4, arm)
        p.line(kx - 2, ky, head_x - 1, 4, arm_d)   # guide rod
        p.disc(kx, ky, 1.2, WHITE)
        _pan_head(p, head_x, 0, int(w * 0.34), double=modern)
    else:
        y = ft - 3
        kx = w - 10
        p.thick_line(hx, y, kx, y - 1, arm, 2)
        p.line(kx, y - 2, head_x, y - 4, arm_d)
        _pan_head(p, head_x, y - 7, int(w * 0.34), double=modern)
    return p


# Pantograph pairs by base number: (kind, width, height, options). The first
# picture of a pair (base + 1) is raised, the second (base + 2) lowered.
PANTOGRAPHS = {
    8910: ("diamond", 48, 33, {"dark": True}),            # small old diamond
    10100: ("diamond", 62, 34, {}),                       # standard diamond
    10140: ("diamond", 56, 34, {"double": True}),         # narrow diamond, two strips
    10180: ("diamond", 72, 35, {"heavy": True}),          # the crocodile's large one
    10940: ("single", 90, 33, {"modern": True}),          # modern single arm, long
    30020: ("single", 64, 35, {"red_base": True}),        # single arm of another make
}


def pantograph(base, raised):
    kind, w, h, opts = PANTOGRAPHS[base]
    if kind == "diamond":
        return diamond(w, h, raised, **opts)
    return single_arm(w, h, raised, **opts)
