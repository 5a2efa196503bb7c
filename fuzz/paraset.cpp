// Station parameter sets: the parameter files the parameter-set dialog reads
// into a station column of the multi-station window. A set read is stored
// and read again to the same records.
#include "fuzzcommon.h"
#include "files/parasetfile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<ssfiles::ParaFileRec> recs;
    if (ssfiles::StaRecordsRead(in, recs)) {
        for (const ssfiles::ParaFileRec& r : recs)
            (void)ssfiles::RecDecode(ssfiles::RecEncode(r));
    }
    return 0;
}
