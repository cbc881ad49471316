"""The 16-colour palettes. Vehicle palettes share one layout so that every
drawing routine can name its colours by role; only the livery ramp and the
accents change from one livery to the next."""

BLACK = 0
SHADOW, DARK, GREY, LIGHT, SILVER = 1, 2, 3, 4, 5   # neutral ramp
GLASS, GLASS_HI = 6, 7                              # windows
L0, L1, L2, L3 = 8, 9, 10, 11                       # livery: shadow .. highlight
ACC, ACC2, ACC3 = 12, 13, 14                        # accents (bands, lamps, wood ...)
WHITE = 15

NEUTRAL = [(0, 0, 0), (30, 30, 34), (58, 60, 66), (98, 100, 108), (148, 150, 158), (198, 200, 206),
           (26, 40, 58), (92, 124, 156)]


def livery(l0, l1, l2, l3, acc, acc2, acc3, white=(250, 250, 246)):
    return NEUTRAL + [l0, l1, l2, l3, acc, acc2, acc3, white]


LIVERIES = {
    # Swiss red of the mountain lines; cream lettering, yellow lamps
    "red": livery((84, 10, 14), (138, 20, 24), (184, 34, 32), (222, 78, 64),
                  (236, 222, 184), (252, 214, 86), (112, 76, 44)),
    # classic green of older locomotives and railcars
    "green": livery((16, 52, 30), (28, 84, 46), (44, 118, 64), (96, 164, 104),
                    (236, 222, 184), (252, 214, 86), (112, 76, 44)),
    # blue and cream of a mountain line's coaches
    "blue": livery((18, 36, 82), (30, 58, 124), (48, 88, 168), (96, 140, 210),
                   (236, 226, 196), (252, 214, 86), (112, 76, 44)),
    # steam: black body, red wheels and buffer beams, brass fittings
    "steam": livery((20, 20, 24), (40, 40, 46), (62, 62, 70), (96, 96, 108),
                    (176, 30, 28), (214, 172, 72), (120, 84, 48)),
    # German narrow-gauge coaches: bottle green with brown wood
    "dgreen": livery((18, 44, 30), (30, 70, 46), (46, 100, 64), (90, 140, 100),
                     (228, 214, 170), (210, 168, 70), (120, 84, 48)),
    # German goods wagons: red-brown with grey frames
    "brown": livery((58, 26, 18), (92, 42, 28), (128, 62, 40), (168, 94, 64),
                    (228, 214, 170), (210, 168, 70), (150, 112, 70)),
    # the modern Linara line: pale body, petrol stripe, orange doors
    "linara": livery((14, 70, 84), (22, 104, 120), (36, 142, 156), (110, 196, 204),
                     (242, 130, 34), (255, 204, 90), (226, 230, 232)),
}
