"""The step-feed window's load gauge: three pictures of a bar gauge of
three segments, filled to the load level (low, raised, high). The files
keep the names the window loads ("over1.wmf" ...); their content is a BMP,
which the picture loader recognises by its content."""
from gen_graphpics import bmp

WIDTH, HEIGHT = 72, 40
SEGMENTS = [(0, 150, 0), (230, 170, 0), (210, 0, 0)]  # green, amber, red


def gauge(level):
    seg_w = (WIDTH - 8) // 3

    def pixel(x, y):
        if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1):
            return (0, 0, 0)  # the frame
        i = (x - 4) // seg_w
        inside = 4 <= x < 4 + 3 * seg_w and 6 <= y < HEIGHT - 6
        if not inside:
            return (255, 255, 255)
        left = 4 + i * seg_w
        if x == left or x == left + seg_w - 1 or y in (6, HEIGHT - 7):
            return (0, 0, 0)  # segment outline
        # Each segment is taller than the one before it.
        top = HEIGHT - 7 - (i + 1) * (HEIGHT - 14) // 3
        if y <= top:
            return (255, 255, 255)
        return SEGMENTS[i] if i < level else (235, 235, 235)

    return bmp(WIDTH, HEIGHT, pixel)


GENERATED = {f"over{n}.wmf": (lambda n=n: gauge(n)) for n in (1, 2, 3)}
