"""The contact sheet: every picture at 1:1 on a dark grey ground (so the
black backgrounds show), labelled with its number, grouped by kind."""
from PIL import Image

import font
from pixels import Pic

GROUND = (44, 46, 52)
LABEL_PAL = [(0, 0, 0), (90, 92, 100), (150, 152, 160), (230, 230, 236)]


def _label(text):
    w = font.text_width(text, 7) + 4
    p = Pic(w, 14, LABEL_PAL)
    font.draw_text(p, 2, 3, text, 7, [1, 2, 3])
    im = p.to_rgb()
    px = im.load()
    for y in range(im.height):
        for x in range(im.width):
            if px[x, y] == (0, 0, 0):
                px[x, y] = GROUND
    return im


def group_of(n):
    """Logos, plates, previews, gangways and pantographs, vehicles, strips."""
    import catalogue
    import parts
    if n <= 10 or n in (9101, 9102):
        return 0
    if 9001 <= n <= 9038:
        return 1
    if 51 <= n <= 56:
        return 2
    if n in (101, 102) or n - 1 in parts.PANTOGRAPHS or n - 2 in parts.PANTOGRAPHS:
        return 3
    if n in catalogue.STRIPS:
        return 5
    return 4


def write_contact_sheet(pictures, path, width=1400):
    groups = {}
    for n in sorted(pictures):
        groups.setdefault(group_of(n), []).append(n)
    placed = []
    y = 8
    for g in sorted(groups):
        x, row_h = 8, 0
        for n in groups[g]:
            im = pictures[n].to_rgb()
            lab = _label(str(n))
            w = max(im.width, lab.width)
            if x + w > width - 8 and x > 8:
                x, y = 8, y + row_h + 10
                row_h = 0
            placed.append((x, y, lab, im))
            x += w + 12
            row_h = max(row_h, im.height + lab.height + 2)
        y += row_h + 24
    sheet = Image.new("RGB", (width, y), GROUND)
    for x, yy, lab, im in placed:
        sheet.paste(lab, (x, yy))
        sheet.paste(im, (x, yy + lab.height + 2))
    sheet.save(path, optimize=True)
