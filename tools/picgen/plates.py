"""Description plates of the 18 trains: 9001..9018 for screens up to 800
pixels wide and 9021..9038 drawn afresh at the larger size. Each plate
names the train, its railway, the scale and an article number of ours."""
from pixels import Pic
import font

# A dark enamel plate with a brass rim; text in white, brass and red ramps.
PLATE_PAL = [(0, 0, 0), (14, 20, 36), (24, 34, 60), (40, 54, 92), (70, 88, 134),
             (120, 136, 176), (176, 186, 214), (250, 250, 246),
             (82, 62, 26), (150, 118, 52), (214, 176, 92), (244, 220, 150),
             (96, 22, 22), (176, 40, 34), (226, 82, 66), (60, 64, 74)]
BG, BG_HI, BG_EDGE = 2, 3, 1
WHITE_RAMP = [3, 4, 5, 6, 7]
BRASS_RAMP = [3, 8, 9, 10, 11]
GREY_RAMP = [3, 4, 5, 6]

SAB = "Surselva-Alpina-Bahn"
NKB = "Nordquell-Kleinbahn"
LINARA = "Linara Schmalspur"

# train number -> (name, railway, what runs)
TRAINS = {
    1: ("BDe 4/4 Triebwagen", SAB, "grün-creme, Baujahr 1958"),
    2: ("Ge 6/6 Krokodil", SAB, "mit Schneepflug"),
    3: ("Ge 4/4 I Schnellzug", SAB, "mit vier Personenwagen"),
    4: ("Ge 2/4 Güterzug", SAB, "Holz, Kessel, Container"),
    5: ("HGe 3/4 Zahnradlok", SAB, "mit Plattformwagen"),
    6: ("Ge 4/4 II Panoramazug", SAB, "Panorama- und Steuerwagen"),
    7: ("Ge 4/4 III Autozug", SAB, "Autoverlad durch den Tunnel"),
    8: ("BDe 4/4 + Be 4/4", SAB, "Triebwagenzug mit Beiwagen"),
    9: ("ABDe 4/4 Pendelzug", SAB, "mit Steuerwagen ABt"),
    10: ("BDe 4/4 modernisiert", SAB, "rot, umgebaut 1998"),
    11: ("ABe 8/12 Gelenktriebzug", SAB, "dreiteilig, Zweisystem"),
    12: ("Dampfzug 99 512", NKB, "1'C-Tenderlok mit Wagen"),
    13: ("Linara LT 2/4", LINARA, "Dieseltriebwagen"),
    14: ("Linara LE 4/4", LINARA, "Elektrolokomotive"),
    15: ("Linara LTP Panorama", LINARA, "Triebwagen mit Glasdach"),
    16: ("Linara LD 4/4", LINARA, "Diesellok, dieselhydraulisch"),
    17: ("Linara LTS", LINARA, "Stadtbahn-Triebwagen"),
    18: ("Linara LT 4/8", LINARA, "zweiteiliger Triebzug"),
}


def article(n):
    return "Art.-Nr. 47%02d" % n


def panel(p, w, h, r):
    """Rounded plate with a brass rim (lit above) and a dark face."""
    import math
    for y in range(h):
        for x in range(w):
            dx = max(r - x, x - (w - 1 - r), 0)
            dy = max(r - y, y - (h - 1 - r), 0)
            d = math.hypot(dx, dy)
            if d > r + 0.3:
                continue
            edge = d > r - 1.0 or x in (0, w - 1) or y in (0, h - 1)
            inner = d > r - 2.0 or x in (1, w - 2) or y in (1, h - 2)
            if edge:
                p.put(x, y, 9 if y < h // 2 else 8)
            elif inner:
                p.put(x, y, 11 if y < h // 2 else 9)
            else:
                p.put(x, y, BG)
    p.hline(r + 1, w - r - 2, 2, BG_HI)


def fit(text, size, weight, room):
    while size > 6 and font.text_width(text, size, weight) > room:
        size -= 1
    return size


def plate(n, large):
    name, railway, detail = TRAINS[n]
    w, h = (340, 98) if large else (300, 86)
    k = 1.15 if large else 1.0
    p = Pic(w, h, PLATE_PAL)
    panel(p, w, h, 7)
    m = int(12 * k)
    # name line, railway, detail, then scale and article number
    s1 = fit(name, int(round(15 * k)), 2, w - 2 * m)
    font.draw_text(p, m, int(9 * k), name, s1, WHITE_RAMP, weight=2)
    y2 = int(9 * k) + s1 + int(8 * k)
    s2 = fit(railway, int(round(10 * k)), None, w - 2 * m)
    font.draw_text(p, m, y2, railway, s2, BRASS_RAMP)
    y3 = y2 + s2 + int(6 * k)
    s3 = fit(detail, int(round(9 * k)), None, w - 2 * m)
    font.draw_text(p, m, y3, detail, s3, GREY_RAMP)
    yl = h - int(22 * k)
    p.hline(m, w - m - 1, yl, 13)
    p.hline(m, w - m - 1, yl + 1, 12)
    s4 = int(round(9 * k))
    font.draw_text(p, m, yl + int(6 * k), "H0m  1:87", s4, WHITE_RAMP)
    art = article(n)
    font.draw_text(p, w - m - font.text_width(art, s4), yl + int(6 * k), art, s4, BRASS_RAMP)
    return p


def picture_table():
    table = {}
    for n in TRAINS:
        table[9000 + n] = (lambda k: lambda: plate(k, False))(n)
        table[9020 + n] = (lambda k: lambda: plate(k, True))(n)
    return table
