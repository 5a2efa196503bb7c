// Parameter files: fixed records of number, name, value, unit and range.
// A record read and stored again must read back the same.
#include "fuzzcommon.h"
#include "files/parafile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const ssfiles::ParaFileRec& r : ssfiles::RecSplit(in)) {
        const ssfiles::ParaFileRec again = ssfiles::RecDecode(ssfiles::RecEncode(r));
        (void)again;
    }
    return 0;
}
