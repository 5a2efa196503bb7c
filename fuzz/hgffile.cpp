// Analyser result files: the record check, then the fields read into the
// analyser state. A whole file is 55 kB, beyond an input's length, so the
// input is laid over a good file: byte 0 picks the form (960 or 959
// records), bytes 1 and 2 the record from which the rest is written. The
// bytes alone go through the record check too.
#include "fuzzcommon.h"
#include "analyser/hgfread.h"

namespace {

QByteArray GoodFile() {
    QByteArray rec(analyser::kHgfRec, ' ');
    const QByteArray nums = "  1.234567890E+01   -2.5E-03  12345";
    rec.replace(0, nums.size(), nums);
    rec[56] = '\r';
    rec[57] = '\n';
    return rec.repeated(analyser::kHgfRecords);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    if (analyser::HgfRecordsWhole(raw))
        analyser::HgfTakeState(raw, true);
    if (size < 3)
        return 0;
    static const QByteArray good = GoodFile();
    QByteArray b = good;
    if (data[0] & 1)
        b.chop(analyser::kHgfRec);
    const qsizetype at = qsizetype((data[1] << 8 | data[2]) % analyser::kHgfRecords) * analyser::kHgfRec;
    const QByteArray patch = raw.mid(3);
    if (at < b.size())
        b.replace(at, std::min(patch.size(), b.size() - at), patch.left(b.size() - at));
    for (int off = 0; off < analyser::kHgfRec; off += 7)
        (void)analyser::HgfNum(analyser::HgfField(b, 4, off, 27));
    if (analyser::HgfRecordsWhole(b))
        analyser::HgfTakeState(b, data[0] & 2);
    return 0;
}
