"""A small indexed-colour canvas and the file writers of the picture set.

Every picture is drawn with palette indices (0 is always black) on a
`Pic`, then written as a 4-bit PNG by our own encoder so that the chunk
layout is exactly what the saver's decoder and the tests expect.
"""
import math
import struct
import zlib

from PIL import Image, ImageDraw


class Pic:
    """A w x h picture of palette indices with a palette of at most 16 colours."""

    def __init__(self, w, h, palette):
        assert 1 <= len(palette) <= 16 and tuple(palette[0]) == (0, 0, 0)
        self.w, self.h = w, h
        self.pal = [tuple(c) for c in palette]
        self.px = bytearray(w * h)

    # --- pixels -----------------------------------------------------------
    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y * self.w + x]
        return 0

    def rect(self, x, y, w, h, c):
        """Fills the rectangle with top-left (x, y), size w x h."""
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.w, x + w), min(self.h, y + h)
        if x1 <= x0:
            return
        row = bytes([c]) * (x1 - x0)
        for yy in range(y0, y1):
            self.px[yy * self.w + x0:yy * self.w + x1] = row

    def hline(self, x0, x1, y, c):
        if x1 < x0:
            x0, x1 = x1, x0
        self.rect(x0, y, x1 - x0 + 1, 1, c)

    def vline(self, x, y0, y1, c):
        if y1 < y0:
            y0, y1 = y1, y0
        self.rect(x, y0, 1, y1 - y0 + 1, c)

    def frame(self, x, y, w, h, c):
        self.hline(x, x + w - 1, y, c)
        self.hline(x, x + w - 1, y + h - 1, c)
        self.vline(x, y, y + h - 1, c)
        self.vline(x + w - 1, y, y + h - 1, c)

    def line(self, x0, y0, x1, y1, c):
        """Bresenham line between two integer points, both ends included."""
        x0, y0, x1, y1 = int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1))
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def thick_line(self, x0, y0, x1, y1, c, width=2):
        """A line `width` pixels thick (offset copies of the thin line)."""
        steep = abs(y1 - y0) > abs(x1 - x0)
        for k in range(width):
            o = k - (width - 1) // 2
            if steep:
                self.line(x0 + o, y0, x1 + o, y1, c)
            else:
                self.line(x0, y0 + o, x1, y1 + o, c)

    def disc(self, cx, cy, r, c):
        """Filled circle around a (possibly half-pixel) centre: pixel centres
        within r are set, so circles are symmetric."""
        for y in range(int(math.floor(cy - r)), int(math.ceil(cy + r)) + 1):
            for x in range(int(math.floor(cx - r)), int(math.ceil(cx + r)) + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 0.25:
                    self.put(x, y, c)

    def ring(self, cx, cy, r_out, r_in, c):
        for y in range(int(math.floor(cy - r_out)), int(math.ceil(cy + r_out)) + 1):
            for x in range(int(math.floor(cx - r_out)), int(math.ceil(cx + r_out)) + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if r_in * r_in + 0.25 < d <= r_out * r_out + 0.25:
                    self.put(x, y, c)

    def polygon(self, points, c):
        im = Image.new("L", (self.w, self.h), 0)
        ImageDraw.Draw(im).polygon([tuple(p) for p in points], fill=255)
        self.stamp(im, c)

    def stamp(self, mask, c):
        """Sets colour c wherever the 'L' mask (same size) is non-zero."""
        data = mask.tobytes()
        for i, v in enumerate(data):
            if v:
                self.px[i] = c

    def replace(self, old, new, x=0, y=0, w=None, h=None):
        w = self.w if w is None else w
        h = self.h if h is None else h
        for yy in range(max(0, y), min(self.h, y + h)):
            for xx in range(max(0, x), min(self.w, x + w)):
                if self.px[yy * self.w + xx] == old:
                    self.px[yy * self.w + xx] = new

    # --- whole pictures ---------------------------------------------------
    def crop(self, x, y, w, h):
        out = Pic(w, h, self.pal)
        for yy in range(h):
            for xx in range(w):
                out.px[yy * w + xx] = self.get(x + xx, y + yy)
        return out

    def mirrored(self):
        out = Pic(self.w, self.h, self.pal)
        for y in range(self.h):
            row = self.px[y * self.w:(y + 1) * self.w]
            out.px[y * self.w:(y + 1) * self.w] = row[::-1]
        return out

    def blit(self, src, x, y, keep_black=False):
        """Copies src (same palette indices) at (x, y); with keep_black the
        black pixels of src leave the destination alone."""
        for yy in range(src.h):
            ty = y + yy
            if not 0 <= ty < self.h:
                continue
            for xx in range(src.w):
                tx = x + xx
                if 0 <= tx < self.w:
                    v = src.px[yy * src.w + xx]
                    if v or not keep_black:
                        self.px[ty * self.w + tx] = v

    def to_rgb(self):
        im = Image.frombytes("P", (self.w, self.h), bytes(self.px))
        flat = []
        for c in self.pal:
            flat.extend(c)
        im.putpalette(flat + [0] * (768 - len(flat)))
        return im.convert("RGB")

    def scaled(self, k):
        return self.to_rgb().resize((self.w * k, self.h * k), Image.NEAREST)


def from_rgb(im, palette):
    """Maps an RGB image onto a palette by nearest colour (no dithering)."""
    pic = Pic(im.width, im.height, palette)
    cache = {}
    data = im.convert("RGB").tobytes()
    for i in range(im.width * im.height):
        rgb = data[3 * i:3 * i + 3]
        idx = cache.get(rgb)
        if idx is None:
            r, g, b = rgb
            best, bd = 0, 1 << 30
            for k, (pr, pg, pb) in enumerate(palette):
                d = 3 * (r - pr) ** 2 + 4 * (g - pg) ** 2 + 2 * (b - pb) ** 2
                if d < bd:
                    best, bd = k, d
            idx = cache[rgb] = best
        pic.px[i] = idx
    return pic


# --- file writers ------------------------------------------------------------

def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(pic):
    """4-bit indexed PNG: IHDR, gAMA (1/2.2, colours unchanged), PLTE, IDAT,
    IEND. No transparency and no background chunk: black is drawn opaque."""
    raw = bytearray()
    stride = (pic.w + 1) // 2
    for y in range(pic.h):
        raw.append(0)  # filter: none
        row = pic.px[y * pic.w:(y + 1) * pic.w]
        packed = bytearray(stride)
        for x, v in enumerate(row):
            assert v < len(pic.pal), "pixel index outside the palette"
            if x & 1:
                packed[x >> 1] |= v
            else:
                packed[x >> 1] = v << 4
        raw += packed
    ihdr = struct.pack(">IIBBBBB", pic.w, pic.h, 4, 3, 0, 0, 0)
    plte = b"".join(bytes(c) for c in pic.pal)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr) + _chunk(b"gAMA", struct.pack(">I", 45455))
            + _chunk(b"PLTE", plte) + _chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + _chunk(b"IEND", b""))


def write_png(pic, path):
    with open(path, "wb") as f:
        f.write(png_bytes(pic))


def write_bmp4(pic, path):
    """Uncompressed 4-bit Windows bitmap, bottom-up, 16-entry colour table."""
    stride = ((pic.w + 1) // 2 + 3) & ~3
    rows = bytearray()
    for y in range(pic.h - 1, -1, -1):
        packed = bytearray(stride)
        for x in range(pic.w):
            v = pic.px[y * pic.w + x]
            packed[x >> 1] |= v if x & 1 else v << 4
        rows += packed
    pal = list(pic.pal) + [(0, 0, 0)] * (16 - len(pic.pal))
    table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in pal)
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, pic.w, pic.h, 1, 4, 0, len(rows), 2835, 2835, 16, 16)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + table + rows)


def write_ico(images, path):
    """Icon file from RGBA PIL images: 32-bit DIB entries (with an AND mask)
    up to 48 px, a PNG entry for 256 px."""
    entries = []
    for im in images:
        w, h = im.size
        if w >= 256:
            import io
            buf = io.BytesIO()
            im.save(buf, format="PNG", optimize=False)
            data = buf.getvalue()
        else:
            px = im.load()
            xor = bytearray()
            for y in range(h - 1, -1, -1):
                for x in range(w):
                    r, g, b, a = px[x, y]
                    xor += bytes((b, g, r, a))
            mstride = ((w + 31) // 32) * 4
            mask = bytearray()
            for y in range(h - 1, -1, -1):
                row = bytearray(mstride)
                for x in range(w):
                    if px[x, y][3] < 128:
                        row[x >> 3] |= 0x80 >> (x & 7)
                mask += row
            header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
            data = header + bytes(xor) + bytes(mask)
        entries.append((w, h, data))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    blobs = b""
    for w, h, data in entries:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset + len(blobs))
        blobs += data
    with open(path, "wb") as f:
        f.write(out + blobs)
