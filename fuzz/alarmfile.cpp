// Alarm-time files: the records of alarm code and time the alarm history
// window saves.
#include "fuzzcommon.h"
#include "files/alarmfile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<ssfiles::AlarmRow> rows;
    if (ssfiles::AlarmFileParse(in, rows)) {
        for (size_t n = 0; n < rows.size(); ++n)
            ssfiles::AlarmRecEncode(int(n), rows[n]);
    }
    return 0;
}
