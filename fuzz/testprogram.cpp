// Test-program files ("*.pgf"): sixteen programs, each ended by STOP, read
// line by line and checked as the program window's File menu reads them.
#include "fuzzcommon.h"
#include "program/prglang.h"
#include "program/prgstore.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

// Input: byte 0 picks the amplifier kind, the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static QTemporaryDir* dir = new QTemporaryDir; // lives for the whole run
    const QString path = dir->filePath(QStringLiteral("prog.pgf"));
    fuzzing::WriteAll(path, QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
    fuzzing::SelectKind(data[0] % fuzzing::Kinds().size());
    ssprog::Prg().Reset();
    ssprog::CmdTblInit();
    ssprog::PrgClear();
    sslink::Sys().UserFilePath = path;
    ssprog::PgfFileOpen();
    return 0;
}
