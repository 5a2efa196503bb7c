// The firmware information file of the download tool.
#include "fuzzcommon.h"
#include "tools/romburn/common.h"
#include "tools/romburn/sfmt.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir* dir = new QTemporaryDir; // lives for the whole run
    const QString path = dir->filePath(QStringLiteral("fw.inf"));
    fuzzing::WriteAll(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    romburn::RomReset();
    romburn::chkinfFile(path);
    return 0;
}
