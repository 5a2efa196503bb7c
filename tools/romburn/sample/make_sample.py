#!/usr/bin/python3
"""Writes the sample files of the firmware download tool: an information
file (sample.inf) with four flash blocks and the user program area, the
write-control program beside it (sample.sub) and a small application to
download (firmware.mot), all in S-records of our own making. The
application's name differs from the information file's: Romburn converts it
to an image named after it in the working folder, beside the write-control
program's image named after the information file, and refuses a download
whose two images would be one file. Standard library only; run it from
this folder. `build/bin/flashsim sample.inf` serves a
simulated flash target with the same blocks."""


def rec(kind, addr, data):
    width = {"0": 2, "1": 2, "2": 3, "8": 3, "9": 2}[kind]
    body = bytes([width + len(data) + 1]) + addr.to_bytes(width, "big") + bytes(data)
    return "S%s%s%02X" % (kind, body.hex().upper(), 0xFF - (sum(body) & 0xFF))


def pattern(seed):
    while True:
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        yield seed >> 16 & 0xFF


def write(name, lines):
    with open(name, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


write("sample.inf", [
    ": Flash loader information of the sample amplifier",
    "Transfer size byte 128",
    "Boot-mode rate baud 9600",
    ": Flash Memory Range BLOCK 1",
    "0", "1FFF",
    ": Flash Memory Range BLOCK 2",
    "2000", "3FFF",
    ": Flash Memory Range BLOCK 3",
    "4000", "7FFF",
    ": Flash Memory Range BLOCK 4",
    "8000", "FFFF",
    ": User Program Area",
    "20000", "207FF",
])

gen = pattern(3)
sub = [rec("0", 0, b"sample wrctl")]
for a in range(0x20000, 0x20100, 32):
    sub.append(rec("2", a, [next(gen) for _ in range(32)]))
sub.append(rec("8", 0x20000, []))
write("sample.sub", sub)

gen = pattern(5)
app = [rec("0", 0, b"sample v1")]
for a in range(0x0000, 0x0800, 32):
    app.append(rec("1", a, [next(gen) for _ in range(32)]))
for a in range(0x2000, 0x2800, 32):
    app.append(rec("2", a, [next(gen) for _ in range(32)]))
app.append(rec("9", 0, []))
write("firmware.mot", app)
