"""The gain search's pictures: the Write and Verify button faces of the
search window, the two wizard pictures, and "search.avi", the animation the
search window plays while a search runs (an uncompressed 24-bit AVI, the
kind a plain animation control plays)."""
import struct

from gen_graphpics import bmp

GREY = (200, 200, 200)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
BLUE = (30, 80, 190)
GREEN = (40, 150, 60)
RED = (200, 40, 40)


def button(kind, size=32):
    """Write: an arrow into a box (into the amplifier); Verify: a tick
    beside an equals sign."""
    def px(x, y):
        if kind == "write":
            if 18 <= x <= 28 and y in (8, 24) or x in (18, 28) and 8 <= y <= 24:
                return BLACK  # the amplifier
            if 4 <= x <= 20 and 15 <= y <= 17:
                return BLUE  # shaft of the arrow
            if 14 <= x <= 20 and abs(y - 16) <= (20 - x) // 1 and abs(y - 16) <= 6:
                return BLUE  # head
            return GREY
        # verify
        if 4 <= x <= 14 and y in (12, 18):
            return BLACK
        if 17 <= x <= 21 and y == x - 17 + 18 or 21 <= x <= 28 and y == 22 - (x - 21) * 2:
            return GREEN
        if 17 <= x <= 21 and y == x - 17 + 19 or 21 <= x <= 28 and y == 23 - (x - 21) * 2:
            return GREEN
        return GREY
    return bmp(size, size, px)


def grid_picture(width=160, height=200, mark=None, trace=None):
    """A 21 x 21 grid of gain pairs (kwpc1 across, wsc2 down) with the coarse
    points of the first pass, the points near the best one, and the point
    `mark` (grid indexes 1..21) ringed."""
    left, top, step = 10, 30, 6.5
    coarse = {1, 5, 9, 13, 17, 21}
    best = mark or (13, 9)

    def centre(i, j):
        return left + (i - 1) * step, top + (j - 1) * step

    def px(x, y):
        bx, by = centre(*best)
        if 9 <= (x - bx) ** 2 + (y - by) ** 2 <= 16:
            return RED
        # The nearest grid point decides.
        i = round((x - left) / step) + 1
        j = round((y - top) / step) + 1
        if 1 <= i <= 21 and 1 <= j <= 21:
            cx, cy = centre(i, j)
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if i in coarse and j in coarse and d2 <= 2.5:
                return BLUE
            if abs(i - best[0]) <= 2 and abs(j - best[1]) <= 2 and d2 <= 1.2:
                return GREEN
            if d2 <= 0.3:
                return BLACK
        if trace and trace(x, y):
            return BLUE
        return WHITE
    return bmp(width, height, px)


def positioning_picture(width=160, height=200):
    """Back-and-forth positioning: the speed over time, forward, dwell,
    back, dwell, with the settling marked after each stop."""
    base = height // 2

    def speed(x):
        # One cycle every 80 pixels: ramp up, run, ramp down, dwell.
        t = x % 80
        sign = 1 if (x // 80) % 2 == 0 else -1
        if t < 10:
            v = t * 4
        elif t < 30:
            v = 40
        elif t < 40:
            v = (40 - t) * 4
        else:
            v = 0
        return base - sign * v

    def px(x, y):
        if y == base and x % 4 < 2:
            return BLACK  # zero line
        lo, hi = sorted((speed(x), speed(x + 1)))
        if lo - 1 <= y <= hi + 1:
            return BLUE
        t = x % 80
        if 40 <= t <= 52 and abs(y - base) <= 3:
            return RED  # settling
        return WHITE
    return bmp(width, height, px)


def avi(frames, width, height, micro_per_frame):
    """An uncompressed AVI of 24-bit bottom-up frames (pixel(x, y) -> rgb)."""
    row_len = (width * 3 + 3) & ~3
    frame_len = row_len * height

    def raw(pixel):
        out = bytearray()
        for y in range(height - 1, -1, -1):
            row = bytearray()
            for x in range(width):
                r, g, b = pixel(x, y)
                row += bytes((b, g, r))
            out += row + bytes(row_len - len(row))
        return bytes(out)

    def chunk(fourcc, data):
        pad = b"\0" if len(data) % 2 else b""
        return fourcc + struct.pack("<I", len(data)) + data + pad

    def lst(kind, data):
        return chunk(b"LIST", kind + data)

    avih = struct.pack("<IIIIIIIIII4I", micro_per_frame, frame_len * 1000000 // micro_per_frame,
                       0, 0x10, len(frames), 0, 1, frame_len, width, height, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"DIB ", 0, 0, 0, 0, micro_per_frame,
                       1000000, 0, len(frames), frame_len, 0xFFFFFFFF, 0, 0, 0, width, height)
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, frame_len, 0, 0, 0, 0)
    hdrl = lst(b"hdrl", chunk(b"avih", avih) + lst(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))
    movi_data = b""
    index = b""
    offset = 4
    for f in frames:
        c = chunk(b"00db", raw(f))
        index += b"00db" + struct.pack("<III", 0x10, offset, frame_len)
        offset += len(c)
        movi_data += c
    body = b"AVI " + hdrl + lst(b"movi", movi_data) + chunk(b"idx1", index)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def search_avi():
    """A point sweeping the grid while a search runs: eight frames."""
    width, height, n = 64, 48, 8

    def frame(k):
        px0 = 8 + k * 6

        def pixel(x, y):
            if (x - 4) % 8 == 0 and (y - 4) % 8 == 0:
                return BLACK
            if (x - px0) ** 2 + (y - 24) ** 2 <= 9:
                return RED
            if y == 24 and 4 <= x <= px0:
                return BLUE
            return GREY
        return pixel
    return avi([frame(k) for k in range(n)], width, height, 125000)


GENERATED = {
    "27b04of.bmp": lambda: button("write"),
    "27b05of.bmp": lambda: button("verify"),
    "27g01.bmp": grid_picture,
    "28g01.bmp": positioning_picture,
    "search.avi": search_avi,
}
