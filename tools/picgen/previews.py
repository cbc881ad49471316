"""The small whole trains of the preview window: three trains composed as
the show composes them and reduced to a quarter, 51/53/55 facing left and
52/54/56 facing right."""
from PIL import Image

import compose
import pixels

PREVIEW_TRAINS = {
    51: (3, None),      # Ge 4/4 I with four coaches
    53: (12, None),     # the steam train
    55: ("double", [(30201, 0), (30202, 0), (30201, 0), (30202, 0)]),  # two Linara units
}


def reduce(train):
    """A quarter of the 124-row train picture, mapped onto 16 colours of its
    own with black first (averaging gives the small picture soft edges)."""
    small = train.resize((train.width // 4, 31), Image.BOX)
    q = small.quantize(colors=16, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    flat = q.getpalette()[:48]
    colours = [tuple(flat[i:i + 3]) for i in range(0, 48, 3)]
    darkest = min(range(16), key=lambda i: sum(colours[i]))
    colours.pop(darkest)
    palette = [(0, 0, 0)] + colours
    return pixels.from_rgb(small, palette)


_cache = {}


def preview(number):
    first = number if number % 2 else number - 1
    if first not in _cache:
        c = compose.Composer()
        train, steps = PREVIEW_TRAINS[first]
        if steps:
            compose.TRAINS[train] = (1997, True, steps)
        _cache[first] = (reduce(c.compose(train, right=False)), reduce(c.compose(train, right=True)))
    return _cache[first][0 if number % 2 else 1]


def picture_table():
    return {n: (lambda k: lambda: preview(k))(n) for n in range(51, 57)}
