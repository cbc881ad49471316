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


# Colour ramps for vehicles: (shadow, dark, main, light) for the body colour
# and (light, mid, dark) for the second colour of two-tone liveries.
RED = ((84, 10, 14), (138, 20, 24), (184, 34, 32), (222, 78, 64))
GREEN = ((16, 52, 30), (28, 84, 46), (44, 118, 64), (96, 164, 104))
BROWN = ((52, 28, 16), (86, 48, 28), (124, 72, 42), (164, 108, 66))
BLUE = ((18, 36, 82), (30, 58, 124), (48, 88, 168), (96, 140, 210))
TEAL = ((14, 70, 84), (22, 104, 120), (36, 142, 156), (110, 196, 204))
COAL = ((18, 18, 22), (36, 36, 42), (56, 56, 64), (92, 92, 104))
SILVERY = ((96, 100, 108), (140, 144, 152), (178, 182, 190), (218, 220, 226))
YELLOWS = ((120, 86, 16), (184, 134, 24), (234, 180, 40), (252, 220, 110))
CREAM = ((240, 228, 192), (208, 192, 150), (158, 140, 100))
GREYS = ((178, 180, 186), (136, 138, 146), (96, 98, 106))
PALE = ((238, 242, 244), (204, 210, 214), (152, 160, 166))
TEAL2 = ((110, 196, 204), (36, 142, 156), (22, 104, 120))
YELLOW2 = ((252, 214, 86), (214, 168, 44), (150, 108, 24))
ORANGE2 = ((255, 170, 70), (236, 124, 30), (170, 80, 20))
RED2 = ((222, 60, 48), (176, 32, 28), (118, 18, 16))
GREEN2 = ((96, 164, 104), (44, 118, 64), (28, 84, 46))
BRASS2 = ((230, 190, 96), (190, 144, 60), (130, 92, 36))


def vehicle_palette(main, second, white=(250, 250, 246)):
    return NEUTRAL + list(main) + list(second) + [white]
