#!/usr/bin/python3
"""Writes the fixture files of the firmware download tests: an information
file with four adjoining flash blocks, a write-control program (.sub) and an
application (.mot) in S-records of every data kind. Standard library only;
run it from this folder. The images the tests compare against are made from
these files by srec_cat at test time."""

def rec(kind, addr, data):
    width = {"0": 2, "1": 2, "2": 3, "3": 4, "7": 4, "8": 3, "9": 2}[kind]
    body = bytes([width + len(data) + 1]) + addr.to_bytes(width, "big") + bytes(data)
    return "S%s%s%02X" % (kind, body.hex().upper(), 0xFF - (sum(body) & 0xFF))

def lcg(seed):
    while True:
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        yield seed >> 16 & 0xFF

def write(name, lines):
    with open(name, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))

write("fw.inf", [
    ": Flash loader information of the test amplifier",
    ": chunk size in byte, passed over as a comment",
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

gen = lcg(7)
sub = [rec("0", 0, b"wrctl")]
for a in range(0x20000, 0x20100, 32):
    sub.append(rec("2", a, [next(gen) for _ in range(32)]))
sub.append(rec("8", 0x20000, []))
write("wrctl.sub", sub)

gen = lcg(11)
app = [rec("0", 0, b"app v1")]
# Boot area and program area in S1, a gap, S2 and S3 records, an odd-sized
# tail that ends inside block 3, and an overlap the later record wins.
for a in range(0x0000, 0x0400, 32):
    app.append(rec("1", a, [next(gen) for _ in range(32)]))
for a in range(0x2000, 0x3000, 32):
    app.append(rec("2", a, [next(gen) for _ in range(32)]))
for a in range(0x3800, 0x4A00, 32):
    app.append(rec("3", a, [next(gen) for _ in range(32)]))
app.append(rec("3", 0x4A00, [next(gen) for _ in range(0x37)]))
app.append(rec("1", 0x0010, [0xA5] * 8).lower().replace("s1", "s1", 1))
app.append(rec("9", 0, []))
write("app.mot", app)
