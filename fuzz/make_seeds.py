#!/usr/bin/python3
"""Writes the fuzz targets' small seed inputs into fuzz/seeds/NAME/ from the
authored system folder and the tests' fixtures. The seeds are committed;
run this again only when an input layout changes."""
import os
import re

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SYS = os.path.join(TOP, "sysdata")
OUT = os.path.join(TOP, "fuzz", "seeds")
LIMIT = 1500  # bytes of a file kept in a seed


def sysfile(name, limit=LIMIT, lines=None):
    with open(os.path.join(SYS, name), "rb") as f:
        data = f.read()
    if lines is not None:
        data = b"".join(data.splitlines(keepends=True)[:lines])
    if len(data) > limit:
        cut = data.rfind(b"\n", 0, limit)
        data = data[:cut + 1] if cut > 0 else data[:limit]
    return data


def kinds():
    out = []
    with open(os.path.join(SYS, "kindsdsp.dat"), "rb") as f:
        for line in f.read().splitlines():
            if line.strip():
                out.append((int(line[0:2]), int(line[2:4])))
    return out


def write(target, name, data):
    d = os.path.join(OUT, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def kind_index(t, v=0):
    return next(i for i, k in enumerate(kinds()) if k == (t, v))


def disptext_of(t):
    return sysfile("dispchr.idx", 10**6).splitlines()[t - 1].strip().decode()


def idx_name(idx, t, v=0):
    """The file an index file names for type t (the first match)."""
    for line in sysfile(idx, 10**6).splitlines():
        m = re.match(rb"\s*(\d+)\s+(\d+)\s+(\d+)\s+(\S+)", line)
        if m and int(m.group(1)) == t:
            return m.group(4).decode()
    return None


def reply(body):
    """A reply frame: STX, body, ETX and the two-digit sum."""
    b = body + b"\x03"
    return b"\x02" + b + b"%02X" % (sum(b) & 0xFF)


def main():
    ks = [kind_index(t) for t in (1, 5, 10, 14) if any(k[0] == t for k in kinds())]
    # Start-up files: case byte, kind byte, file.
    startup = ["sysfix.dat", "dispchr.idx", "bolatdsp.dat", "autoope.dat", "kindsdsp.dat",
               "clsdisp.dat", "stadisp.dat", "portdsp.dat", "stafix.dat", "paramet.idx",
               "monitor.idx", "dipmap.idx", "alarmmsg.idx", "funcdevi.idx", "syshelp.idx"]
    for c, name in enumerate(startup):
        write("startup", name, bytes([c, ks[c % len(ks)]]) + sysfile(name))
    for k in ks:
        write("cmdtable", "idx%d" % k, bytes([0, k]) + sysfile("command.idx"))
        write("cmdtable", "dat%d" % k, bytes([1, k]) + sysfile("command.dat", 4000))
    for k in ks:
        t = kinds()[k][0]
        write("texts", "disp%d" % k, bytes([0, k]) + sysfile(disptext_of(t), 3000))
        write("texts", "shared%d" % k, bytes([1, k]) + sysfile(disptext_of(t), 3000))
    write("texts", "message", bytes([2, ks[0]]) + sysfile("message.dat", 3000))
    for k in ks:
        for c, name in enumerate(["paragain.dat", "paratun.dat", "paramana.dat", "paramsim.dat"]):
            if os.path.exists(os.path.join(SYS, name)):
                write("grouptables", "%s%d" % (name, k), bytes([c, k]) + sysfile(name))
        write("grouptables", "bitpos%d" % k, bytes([5, k]) + sysfile("bitpos.dat"))
        t = kinds()[k][0]
        pdef = idx_name("paramet.idx", t)
        if pdef and os.path.exists(os.path.join(SYS, pdef)):
            write("grouptables", "def%d" % k, bytes([4, k]) + sysfile(pdef))

    # Replies: routine byte, then the reply or "a|b".
    write("reply", "chk", b"\x00" + b"0|" + reply(b"A10000064"))
    write("reply", "alarm", b"\x01" + reply(b"a"))
    write("reply", "frame", b"\x02" + reply(b"A10000064"))
    write("reply", "decode", b"\x03" + b"31FFFF9C")
    write("reply", "hex", b"\x04" + b"FFFFFF9C")
    write("reply", "range", b"\x05" + b"-1000|-10000~10000")
    write("reply", "write", b"\x07" + b"31|-12.5")
    write("reply", "dev", b"\x08" + b"12|000102")
    write("recv", "good", b"\x16" + reply(b"A10000064"))
    write("recv", "error", b"\x16" + reply(b"B") + reply(b"A10000064"))

    # Files.
    def para(no, name, value, unit, rng):
        rec = bytearray(b" " * 70)
        for at, w, t in ((0, 4, no), (5, 20, name), (26, 12, value), (39, 8, unit), (48, 20, rng)):
            rec[at:at + min(w, len(t))] = t[:w]
        rec[68:70] = b"\r\n"
        return bytes(rec)
    two = para(b"1", b"Gain", b"120", b"rad/s", b"1~2000") + \
        para(b"2", b"Filter", b"0.5", b"ms", b"0.0~10.0")
    write("parafile", "two", two)
    write("paraset", "two", two)  # a station column's file is a parameter file
    kind10 = bytes([kind_index(10)])
    write("testprogram", "two", kind10 + b"TIM(1)\r\nSPN(500)\r\nSTOP\r\nMOV(-200)\r\nSTOP\r\n")
    write("testprogram", "stops", kind10 + b"STOP\r\n" * 16)
    write("prgfile", "file", b"\x00TIMES(2)\r\nSTC 100\r\nSPN 2000\r\nMOV 10000\r\nSTOP\r\n")
    write("prgfile", "editor", b"\x01STC 100\nMOV -500\n")
    def alarm(n, name, value, unit):
        rec = bytearray(b" " * 55)
        for at, t in ((0, n), (4, name), (30, value), (44, unit)):
            rec[at:at + len(t)] = t
        rec[53:55] = b"\r\n"
        return bytes(rec)
    write("alarmfile", "two", alarm(b"1", b"Overcurrent", b"12.5", b"h") +
          alarm(b"2", b"Overload", b"100", b"h"))
    def devrec(no, value):
        return (b"%-3d" % no + b"%-29s" % b"Pin" + b"%-8s" % value + b"%-15s" % b"" +
                b"%-13s" % b"0000-FFFF" + b"\r\n")
    # Device-assignment files: layout byte (0 type 12, 1 type 14), records.
    write("devfile", "type12", b"\x00" + devrec(100, b"A01") + devrec(101, b"C02") +
          devrec(155, b"B03") + devrec(156, b"0101") + devrec(164, b"E04"))
    write("devfile", "type14", b"\x01" + devrec(60, b"0011") + devrec(61, b"0203") +
          devrec(81, b"0405") + devrec(89, b"00A1"))
    # Graph channel tables: table byte (0 signal map, 1 channel file after a
    # two-digit code, 2 scale file), then the bytes.
    write("graphtables", "signals", b"\x00" + sysfile("dif010.dat", 200))
    write("graphtables", "channels", b"\x01" + b"02" + sysfile("anainf2.dat", 300))
    write("graphtables", "scales", b"\x02" + sysfile("graphAna.dat", 300))
    # Analyser result files: form byte, record number (two bytes), records
    # laid over a good file from there.
    def hgfrec(text):
        r = bytearray(b" " * 58)
        r[:len(text)] = text
        r[56:58] = b"\r\n"
        return bytes(r)
    write("hgffile", "head", b"\x00\x00\x00" + hgfrec(b"41424344    300         -2          2.5E-4") +
          hgfrec(b"125.6   1000    1.2E-4  3.6E-4  5000"))
    write("hgffile", "trailer", b"\x01\x03\xbf" + hgfrec(b"            050        0100         0         1"))
    def point(cells):
        widths = (4, 12, 7, 7, 7, 7, 2)
        return b"".join(c.ljust(w)[:w] for c, w in zip(cells, widths)) + b"\r\n"
    write("pointtable", "two", point([b"1", b"10000", b"100", b"10", b"10", b"0", b"0"]) +
          point([b"2", b"-500.5", b"------", b"10", b"10", b"0", b"1"]))
    gdir = os.path.join(TOP, "tests", "graph", "files")
    for name, mode_type in (("small10.gpf", 0 | (3 << 1)), ("small12.gpf", 0 | (5 << 1)),
                            ("small_msim.gpf", 1 | (3 << 1))):
        with open(os.path.join(gdir, name), "rb") as f:
            write("graphfile", name, bytes([mode_type]) + f.read()[:4000])
    rdir = os.path.join(TOP, "tests", "romburn", "data")
    with open(os.path.join(rdir, "fw.inf"), "rb") as f:
        write("romburn_inf", "fw.inf", f.read())
    with open(os.path.join(rdir, "app.mot"), "rb") as f:
        mot = b"".join(f.read().splitlines(keepends=True)[:12])
    with open(os.path.join(rdir, "wrctl.sub"), "rb") as f:
        sub = f.read()
    write("srecord", "records", b"\x00" + mot)
    write("srecord", "app", b"\x01" + mot)
    write("srecord", "wrctl", b"\x02" + sub)


if __name__ == "__main__":
    main()
