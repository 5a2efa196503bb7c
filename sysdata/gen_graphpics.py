"""The graph window's button pictures: small 24-bit BMP files, each a
glyph on a plain background (chosen / not chosen, running / idle)."""
import struct


def bmp(width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b), y from the top."""
    row_len = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_len - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def glyph(shape, on, size=24):
    fg = (0, 0, 0)
    bg = (120, 220, 120) if on else (200, 200, 200)

    def inside(x, y):
        c = size // 2
        if shape == "up":      # rising edge: low left, high right
            return (y == size - 6 and x < c) or (x == c and 5 <= y <= size - 6) or (y == 5 and x >= c)
        if shape == "down":    # falling edge
            return (y == 5 and x < c) or (x == c and 5 <= y <= size - 6) or (y == size - 6 and x >= c)
        if shape == "start":   # triangle pointing right: wide at the left
            return 6 <= x <= size - 6 and abs(y - c) <= (size - 6 - x) // 2
        if shape == "stop":    # square
            return 6 <= x <= size - 7 and 6 <= y <= size - 7
        if shape == "chainh":  # two vertical bars joined
            return x in (6, size - 7) or (y == c and 6 <= x <= size - 7)
        if shape == "chainv":  # two horizontal bars joined
            return y in (6, size - 7) or (x == c and 6 <= y <= size - 7)
        if shape == "cursor":  # cross
            return x == c or y == c
        return False

    return bmp(size, size, lambda x, y: fg if inside(x, y) else bg)


PICTURES = {
    "GraphUpOn.bmp": ("up", True), "GraphUpOff.bmp": ("up", False),
    "GraphDwnOn.bmp": ("down", True), "GraphDwnOff.bmp": ("down", False),
    "graphStartOn.bmp": ("start", True), "graphStartOff.bmp": ("start", False),
    "graphStopOn.bmp": ("stop", True), "graphStopOff.bmp": ("stop", False),
    "graphChainHOn.bmp": ("chainh", True), "graphChainHOff.bmp": ("chainh", False),
    "graphChainVOn.bmp": ("chainv", True), "graphChainVOff.bmp": ("chainv", False),
    "graphCurOn.bmp": ("cursor", True), "graphCurOff.bmp": ("cursor", False),
}

GENERATED = {name: (lambda s=s, o=o: glyph(s, o)) for name, (s, o) in PICTURES.items()}
