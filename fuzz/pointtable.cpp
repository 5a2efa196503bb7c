// Point-table files: fixed records of the positioning points.
#include "fuzzcommon.h"
#include "program/ptbfile.h"

// Hands the raw input to PosFileParse and, only when that accepts it, passes each parsed row to
// PosFileRec; the records are dropped unchecked.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<QStringList> rows;
    if (ssprog::PosFileParse(in, rows)) {
        for (const QStringList& r : rows)
            ssprog::PosFileRec(r);
    }
    return 0;
}
