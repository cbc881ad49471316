"""Composes the 18 trains the way the saver does, from docs/vehicles.md, and
checks the fit: roofs under the pantograph feet, strip frames over the
wheels they animate (frame 0 must equal the still picture). Writes
docs/trains.png (every train moving right, then moving left)."""
import os
import re

from PIL import Image

import catalogue
import parts
import pixels
import plates

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# One realisation of every train definition (first choice wherever the
# definition draws at random); (vehicle, pantograph mode) in list order.
TRAINS = {
    1: (1997, False, [(10310, 7)]),
    2: (1997, False, [(10630, 0), (10185, 7)]),
    3: (1997, False, [(10110, 7), (10201, 0), (10202, 0), (10203, 0), (10204, 0)]),
    4: (1997, False, [(10470, 7), (10601, 0), (10602, 0), (10603, 0), (10604, 0)]),
    5: (1997, False, [(10160, 7), (10211, 0), (10212, 0)]),
    6: (2000, False, [(10130, 7), (10221, 0), (10222, 0), (10231, 0), (10232, 0), (10233, 0)]),
    7: (2000, False, [(10150, 7), (10641, 0), (10641, 0), (10641, 0)]),
    8: (2000, False, [(10310, 3), (10330, 7), (10251, 0), (10252, 0)]),
    9: (2000, False, [(10350, 7), (10261, 0), (10262, 0), (10263, 0), (10264, 0), (10265, 0)]),
    10: (2000, False, [(10320, 7)]),
    11: (2000, False, [(10500, 3)]),
    12: (1997, False, [(12100, 0), (12201, 0), (12202, 0), (12203, 0), (12204, 0)]),
    13: (1997, False, [(30101, 0)]),
    14: (1997, False, [(30102, 0)]),
    15: (1997, False, [(30103, 0)]),
    16: (1997, False, [(30104, 0)]),
    17: (1997, False, [(30105, 0)]),
    18: (1997, True, [(30201, 0), (30202, 0)]),
}
MIRRORS = {10470: 10490}
STRIP_FRAMES = {10169: 16, 10188: 16, 10189: 16, 10475: 4, 10476: 4, 10477: 2, 10478: 2,
                10479: 16, 10499: 16, 20278: 7, 20279: 7}


def _rows(text, heading):
    """Table rows (lists of cells) of the first table after a heading."""
    part = text.split(heading, 1)[1]
    rows, started = [], False
    for line in part.splitlines():
        if line.startswith("|"):
            started = True
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if cells and not set(cells[0]) <= set("-: "):
                rows.append(cells)
        elif started:
            break
    return rows[1:]


def _parts(text):
    return [tuple(int(x) for x in m) for m in re.findall(r"(\d{5}), (\d+), (\d+)", text)]


def read_contract():
    text = open(os.path.join(ROOT, "docs", "vehicles.md"), encoding="utf-8").read()
    cat = {}
    for cells in _rows(text, "## Catalogue vehicles"):
        n = int(cells[0])
        pant = cells[3]
        entry = {"size": cells[2], "gl": 1 if cells[5] == "left" else 0, "gr": 1 if cells[5] == "right" else 0,
                 "mode": int(cells[4]) if cells[4].isdigit() else 1, "parts": _parts(cells[6])}
        m = re.match(r"(\d+), (\d+)", pant)
        if m:
            entry["base"], entry["offset"] = int(m.group(1)), int(m.group(2))
            s = re.search(r"second base (\d+)", pant)
            entry["second"] = int(s.group(1)) if s else 0
            y = re.search(r"from 2000: (\d+), (\d+)", pant)
            entry["from2000"] = (int(y.group(1)), int(y.group(2))) if y else None
        cat[n] = entry
    plain = {}
    for cells in _rows(text, "## Plain vehicles"):
        n = int(cells[0])
        g = cells[3]
        entry = {"size": cells[2], "gl": 1 if g in ("both", "left only") else 0,
                 "gr": 1 if g in ("both", "right only") else 0}
        a = cells[4]
        entry["right"] = _parts(a.split("leftwards")[0]) if "rightwards" in a else []
        entry["left"] = _parts(a.split("leftwards")[1]) if "leftwards" in a else []
        plain[n] = entry
    return cat, plain


def pantograph_offsets(mode, right):
    table = {0: (2, 2), 1: (1, 2) if right else (2, 1), 2: (2, 1) if right else (1, 2),
             3: (1, 1), 4: (1, 2), 5: (2, 1)}
    return table.get(mode, (0, 0))


class Composer:
    def __init__(self):
        self.cat, self.plain = read_contract()
        self.pics = {}
        self.problems = []

    def picture(self, n):
        if n not in self.pics:
            if n in catalogue.VEHICLES:
                self.pics[n] = catalogue.vehicle_picture(n)
            elif n in (101, 102):
                self.pics[n] = parts.gangway(n == 102)
            elif n in catalogue.STRIPS:
                self.pics[n] = catalogue.STRIPS[n]()
            else:
                base = n - 1 if (n - 1) in parts.PANTOGRAPHS else n - 2
                self.pics[n] = parts.pantograph(base, n == base + 1)
        return self.pics[n]

    def vehicle_image(self, n, mode, year, right):
        """One vehicle with pantographs and gangway ends; returns the RGB
        image, its gangways and its animated parts."""
        pic = self.picture(n)
        w = pic.w
        size = "%d x %d" % (pic.w, pic.h)
        entry = self.cat.get(n) or self.plain.get(n)
        if entry is None:
            self.problems.append("%d: not in the contract" % n)
            entry = {"gl": 0, "gr": 0}
        elif entry["size"] != size and n != 10131:
            self.problems.append("%d: picture is %s, contract says %s" % (n, size, entry["size"]))
        im = Image.new("RGB", (w, 124))
        im.paste(pic.to_rgb(), (0, 124 - pic.h))
        if n in self.cat and "base" in entry:
            base, offset = entry["base"], entry["offset"]
            if entry.get("from2000") and year >= 2000:
                base, offset = entry["from2000"]
            if mode == 7:
                mode = entry["mode"]
            if mode == 6:
                mode = 4
            first, second = pantograph_offsets(mode, right)
            for k, (b, off) in enumerate(((base, first), (entry["second"] or base, second))):
                if not off:
                    continue
                pan = self.picture(b + off)
                x = offset if k == 0 else w - offset - pan.w
                img = pan.to_rgb() if k == 0 else pan.mirrored().to_rgb()
                self.check_roof(n, pic, x, pan.w, 2 + pan.h)
                im.paste(img, (x, 2))
        parts_ = entry.get("parts", []) if n in self.cat else entry.get("right" if right else "left", [])
        return im, entry["gl"], entry["gr"], parts_, pic

    def check_roof(self, n, pic, x, w, roof_row):
        top = 124 - pic.h
        if top != roof_row:
            self.problems.append("%d: roof at train row %d, pantograph ends at %d" % (n, top, roof_row - 1))
            return
        empty = [xx for xx in range(x, x + w) if pic.get(xx, 0) == 0]
        if empty:
            self.problems.append("%d: no roof under the pantograph at x %d..%d" % (n, empty[0], empty[-1]))

    def check_strip(self, n, pic, strip_no, x, top):
        strip = self.picture(strip_no)
        rows = strip.h // STRIP_FRAMES[strip_no] - 1
        if strip_no in (10475, 10476):
            return
        frame = strip.crop(0, 0, strip.w, rows).to_rgb()
        still = pic.crop(x, pic.h - top, strip.w, rows).to_rgb()
        if top != rows:
            self.problems.append("%d: part %d has Top %d but %d rows" % (n, strip_no, top, rows))
        if frame.tobytes() != still.tobytes():
            self.problems.append("%d: frame 0 of %d differs from the still picture" % (n, strip_no))

    def compose(self, number, right, frame=0):
        year, fixed, steps = TRAINS[number]
        vehicles = [(MIRRORS.get(n, n) if not right else n, m) for n, m in steps]
        order = list(reversed(vehicles)) if right and not fixed else vehicles
        built = [self.vehicle_image(n, m, year, right) for n, m in order]
        # joined gangways between neighbours
        gangs = [[gl, gr] for (_, gl, gr, _, _) in built]
        for i in range(len(gangs) - 1):
            if gangs[i][1] and gangs[i + 1][0]:
                gangs[i][1] = gangs[i + 1][0] = 2
        width = sum(b[0].width for b in built) + 1
        train = Image.new("RGB", (width, 124))
        x = 1 if right else 0
        for (im, _, _, prts, pic), (gl, gr), (n, _) in zip(built, gangs, order):
            train.paste(im, (x, 0))
            if gl:
                train.paste(self.picture(100 + gl).to_rgb(), (x, 124 - 77))
            if gr:
                train.paste(self.picture(100 + gr).mirrored().to_rgb(), (x + im.width - 9, 124 - 77))
            for strip_no, px, top in prts:
                self.check_strip(n, pic, strip_no, px, top)
                strip = self.picture(strip_no)
                frames = STRIP_FRAMES[strip_no]
                rows = strip.h // frames
                f = frame % frames
                train.paste(strip.crop(0, f * rows, strip.w, rows - 1).to_rgb(), (x + px, 124 - top))
            x += im.width
        return train


def write_trains(out_path):
    c = Composer()
    images = []
    for right in (True, False):
        for n in TRAINS:
            images.append((n, right, c.compose(n, right)))
    width = max(im.width for _, _, im in images) + 20
    sheet = Image.new("RGB", (width, len(images) * 132 + 8), (36, 38, 44))
    for i, (n, right, im) in enumerate(images):
        sheet.paste(im, (10, 8 + i * 132))
    sheet.save(out_path, optimize=True)
    for p in sorted(set(c.problems)):
        print("compose:", p)
    return c
