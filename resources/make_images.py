#!/usr/bin/env python3
"""Draws the window's picture and the program's icon; run it to remake the files here.

Only the standard library is used, so the images can be remade anywhere: the picture
(three colour filters in dark rims on light grey, a 113 x 65 Windows bitmap, 24 bits),
the icon (.ico with 32x32 in 2 colours, 32x32 and 16x16 in 16 colours, and 20, 24, 40,
48, 64 and 256 pixels in 32-bit colour for higher DPI), and PNG icons and a scalable SVG
icon for the desktop entry.
"""
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Colour of each filter's glass, left to right.
FILTERS = [(242, 128, 24), (250, 214, 38), (206, 28, 30)]
RIM = (38, 36, 40)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def filter_colour(glass, dx, dy, r):
    """Glass lit from the top left, with a rim of dark metal around it."""
    d = math.hypot(dx, dy) / r
    if d > 1.0:
        return None
    if d > 0.80:
        # The rim: a bevel that is lighter towards the light.
        light = max(0.0, (-dx - dy) / (r * 1.5))
        return mix(RIM, (120, 118, 125), light * 0.8)
    # Glass: darker towards the rim, a soft highlight up left.
    colour = mix(glass, tuple(c * 0.65 for c in glass), (d / 0.8) ** 2)
    hx, hy = dx / r + 0.35, dy / r + 0.35
    shine = max(0.0, 1.0 - math.hypot(hx, hy) / 0.35)
    return mix(colour, (255, 255, 245), shine * 0.7)


def render(width, height, centres, radius, ground, seed, noise=6.0, shadow=True):
    """Supersampled RGBA rendering; `ground` None leaves the background transparent."""
    rnd = random.Random(seed)
    sub = 4
    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(sub):
                for sx in range(sub):
                    px = x + (sx + 0.5) / sub
                    py = y + (sy + 0.5) / sub
                    colour, alpha = None, 0.0
                    for (cx, cy), glass in zip(centres, FILTERS):
                        c = filter_colour(glass, px - cx, py - cy, radius)
                        if c is not None:
                            colour, alpha = c, 1.0
                            break
                    if colour is None and ground is not None:
                        # The ground, lit from the top left, with the filters' soft shadows.
                        shade = 1.0 - 0.10 * (px / width + py / height) / 2
                        if shadow:
                            for (cx, cy) in centres:
                                d = math.hypot(px - cx - 2.5, py - cy - 3.0) / radius
                                if d < 1.25:
                                    shade *= 1.0 - 0.35 * min(1.0, (1.25 - d) / 0.3)
                        colour, alpha = tuple(g * shade for g in ground), 1.0
                    if colour is not None:
                        for i in range(3):
                            acc[i] += colour[i]
                        acc[3] += alpha
            n = sub * sub
            if acc[3] > 0:
                rgb = [acc[i] / acc[3] for i in range(3)]
            else:
                rgb = [0, 0, 0]
            if ground is not None:
                grain = rnd.gauss(0, noise)  # film grain makes it look photographed
                rgb = [c + grain for c in rgb]
            row.append(tuple(max(0, min(255, int(round(c)))) for c in rgb) +
                       (int(round(255 * acc[3] / n)),))
        pixels.append(row)
    return pixels


def bmp24(pixels):
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b, _ in row:
            line += bytes((b, g, r))
        body += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 3780, 3780, 0, 0)
    return header + info + bytes(body)


def png(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# Sixteen colours chosen for the filters: rims, two shades of each glass, highlights.
PALETTE16 = [(0, 0, 0), RIM, (90, 88, 95), (242, 128, 24), (170, 85, 15), (250, 214, 38),
             (180, 150, 25), (206, 28, 30), (135, 18, 20), (255, 255, 245), (255, 190, 120),
             (255, 240, 150), (240, 120, 120), (128, 128, 128), (192, 192, 192), (255, 255, 255)]


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour[:3])))


def ico_image(pixels, palette, bits):
    """One icon image: a DIB with doubled height, its colour table, colours and mask."""
    height, width = len(pixels), len(pixels[0])
    per_byte = 8 // bits
    stride = ((width + per_byte - 1) // per_byte + 3) & ~3
    mask_stride = ((width + 7) // 8 + 3) & ~3
    colours, mask = bytearray(), bytearray()
    for row in reversed(pixels):
        line = bytearray(stride)
        mline = bytearray(mask_stride)
        for x, p in enumerate(row):
            transparent = p[3] < 128
            index = 0 if transparent else nearest(palette, p)
            shift = (per_byte - 1 - x % per_byte) * bits
            line[x // per_byte] |= index << shift
            if transparent:
                mline[x // 8] |= 0x80 >> (x % 8)
        colours += line
        mask += mline
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0,
                       len(colours) + len(mask), 0, 0, len(palette), 0)
    return info + table + bytes(colours) + bytes(mask)


def ico_image32(pixels):
    """One icon image in 32-bit colour with alpha: a DIB with doubled height, then the mask
    for programs that ignore the alpha."""
    height, width = len(pixels), len(pixels[0])
    mask_stride = ((width + 7) // 8 + 3) & ~3
    colours, mask = bytearray(), bytearray()
    for row in reversed(pixels):
        mline = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            colours += bytes((b, g, r, a))
            if a < 128:
                mline[x // 8] |= 0x80 >> (x % 8)
        mask += mline
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                       len(colours) + len(mask), 0, 0, 0, 0)
    return info + bytes(colours) + bytes(mask)


def icon_pixels(size):
    r = size * 0.22
    centres = [(size * 0.27, size * 0.36), (size * 0.73, size * 0.36), (size * 0.5, size * 0.72)]
    return render(size, size, centres, r, None, 0)


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, colours, blob in images:
        # A size of 256 is written as 0; 32-bit images have no colour count.
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours % 256, 0, 1,
                           {2: 1, 16: 4, 0: 32}[colours], len(blob), offset)
        offset += len(blob)
        data += blob
    return out + data


def hex_colour(colour):
    return "#%02x%02x%02x" % tuple(int(round(c)) for c in colour)


def svg(size=64):
    """The icon as vectors: the same discs, rims and highlights as icon_pixels draws."""
    r = size * 0.22
    centres = [(size * 0.27, size * 0.36), (size * 0.73, size * 0.36), (size * 0.5, size * 0.72)]
    lit_rim = mix(RIM, (120, 118, 125), 0.75)
    defs = ['<linearGradient id="rim" x1="0" y1="0" x2="1" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="0.5" stop-color="%s"/>'
            '</linearGradient>' % (hex_colour(lit_rim), hex_colour(RIM)),
            '<radialGradient id="shine"><stop offset="0" stop-color="#fffff5" stop-opacity="0.7"/>'
            '<stop offset="1" stop-color="#fffff5" stop-opacity="0"/></radialGradient>']
    shapes = []
    # The first filter lies on top where discs touch, as in the bitmaps.
    for i, ((cx, cy), glass) in reversed(list(enumerate(zip(centres, FILTERS)))):
        dark = tuple(c * 0.65 for c in glass)
        defs.append('<radialGradient id="glass%d"><stop offset="0" stop-color="%s"/>'
                    '<stop offset="0.5" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
                    '</radialGradient>' % (i, hex_colour(glass), hex_colour(mix(glass, dark, 0.25)),
                                           hex_colour(dark)))
        shapes.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="url(#rim)"/>' % (cx, cy, r))
        shapes.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="url(#glass%d)"/>'
                      % (cx, cy, r * 0.8, i))
        shapes.append('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="url(#shine)"/>'
                      % (cx - 0.35 * r, cy - 0.35 * r, 0.35 * r))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<defs>\n%s\n</defs>\n%s\n</svg>\n'
            % (size, size, size, size, "\n".join(defs), "\n".join(shapes)))


def main():
    picture = render(113, 65, [(20.5, 32.5), (56.5, 32.5), (92.5, 32.5)], 17.0,
                     (206, 206, 210), seed=3)
    with open(os.path.join(HERE, "picture.bmp"), "wb") as f:
        f.write(bmp24(picture))

    i32, i16 = icon_pixels(32), icon_pixels(16)
    two = [(0, 0, 0), (255, 255, 255)]
    # In two colours the filters read as white discs in black rims.
    mono32 = [[(0, 0, 0, p[3]) if sum(p[:3]) < 150 else (255, 255, 255, p[3]) for p in row]
              for row in i32]
    with open(os.path.join(HERE, "lumvex.ico"), "wb") as f:
        # The 32-bit sizes are what Windows picks at 125 % to 200 % and in Explorer's
        # larger views; the 256 px image is stored as PNG, as Windows expects it.
        f.write(ico([(32, 2, ico_image(mono32, two, 1)),
                     (32, 16, ico_image(i32, PALETTE16, 4)),
                     (16, 16, ico_image(i16, PALETTE16, 4))] +
                    [(size, 0, ico_image32(icon_pixels(size))) for size in (20, 24, 40, 48, 64)] +
                    [(256, 0, png(icon_pixels(256)))]))

    for size in (16, 32, 48, 64, 128, 256):
        with open(os.path.join(HERE, "lumvex-%d.png" % size), "wb") as f:
            f.write(png(icon_pixels(size)))
    with open(os.path.join(HERE, "lumvex.svg"), "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
