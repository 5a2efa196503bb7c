// Graph result files of both graph windows and of every amplifier type; a
// file read whole is written again as the window would save it.
#include "fuzzcommon.h"
#include "graph/graphfile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

// Input: byte 0 picks the window (bit 0) and the program's type, the rest is
// the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArray in(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    static const int types[] = {1, 5, 8, 10, 11, 12, 13, 14};
    const int mode = data[0] & 1;
    const int type = types[(data[0] >> 1) % 8];
    const QString id = mode == 0 ? QStringLiteral("GRAPH2_FILE") : QStringLiteral("MSIM_GRAPH_FILE");
    graph::GraphFileData f;
    int number = 0;
    QString detail;
    if (graph::GraphFileParse(in, id, mode, type, f, number, detail) == graph::GraphFileStatus::Ok)
        graph::GraphFileFormat(f, id, mode);
    return 0;
}
