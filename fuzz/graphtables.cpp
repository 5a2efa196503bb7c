// The graph window's channel tables: the signal map files, the analog
// channel file joined with a code the amplifier gave, and the scale file.
// Byte 0 picks the table; for the join, bytes 1 and 2 are the code and the
// rest the channel file; else the rest is the file.
#include "fuzzcommon.h"
#include "graph/graphstate.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArray in(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    std::array<graph::AnaChRec, 256> tbl{};
    try {
        switch (data[0] % 3) {
        case 0:
            (void)graph::SignalTableParse(in, QStringLiteral("map"));
            break;
        case 1:
            graph::AnaChannelJoin(tbl, in.mid(2), in.left(2), 0x11);
            break;
        default:
            graph::AnaScalesParse(tbl, in);
            break;
        }
    } catch (const sslink::RunError&) {
        // A damaged table is refused this way.
    }
    return 0;
}
