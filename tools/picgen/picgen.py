#!/usr/bin/python3
"""Generates every picture of Kestrano Vexa from scratch.

    /usr/bin/python3 tools/picgen/picgen.py            # writes all pictures
    /usr/bin/python3 tools/picgen/picgen.py 101 8911   # only these numbers

Output: saver/pictures/<number>.png, docs/pictures.png (contact sheet),
docs/trains.png (the 18 trains composed as the show composes them, moving
right and then moving left),
setup/resources/titel.bmp and the two icon files. The output is committed,
so the build never needs this program. Same input, same bytes: nothing here
is random.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

import branding  # noqa: E402
import parts  # noqa: E402
import pixels  # noqa: E402


def picture_table():
    """number -> function that draws the picture."""
    table = {
        101: lambda: parts.gangway(joined=False),
        102: lambda: parts.gangway(joined=True),
        9101: lambda: branding.corner_logo(tall=False),
        9102: lambda: branding.corner_logo(tall=True),
        10: branding.big_logo,
    }
    for base in parts.PANTOGRAPHS:
        table[base + 1] = (lambda b: lambda: parts.pantograph(b, raised=True))(base)
        table[base + 2] = (lambda b: lambda: parts.pantograph(b, raised=False))(base)
    for n in branding.CATEGORIES:
        table[n] = (lambda k: lambda: branding.category_logo(k))(n)
    import catalogue  # vehicles, strips, plates and previews
    table.update(catalogue.picture_table())
    return table


def write_brand_files():
    pixels.write_bmp4(branding.title_bitmap(), os.path.join(ROOT, "setup", "resources", "titel.bmp"))
    icons = [branding.icon_image(s) for s in (16, 32, 48, 256)]
    pixels.write_ico(icons, os.path.join(ROOT, "saver", "win32", "saver.ico"))
    pixels.write_ico(icons, os.path.join(ROOT, "setup", "resources", "setup.ico"))


def main(argv):
    table = picture_table()
    wanted = [int(a) for a in argv] or sorted(table)
    out = os.path.join(ROOT, "saver", "pictures")
    os.makedirs(out, exist_ok=True)
    os.makedirs(os.path.join(ROOT, "setup", "resources"), exist_ok=True)
    pictures = {}
    for n in wanted:
        pic = table[n]()
        pixels.write_png(pic, os.path.join(out, "%d.png" % n))
        pictures[n] = pic
    if not argv:
        write_brand_files()
        import sheet
        sheet.write_contact_sheet(pictures, os.path.join(ROOT, "docs", "pictures.png"))
        import compose
        compose.write_trains(os.path.join(ROOT, "docs", "trains.png"))
    print("picgen: %d pictures" % len(pictures))


if __name__ == "__main__":
    main(sys.argv[1:])
