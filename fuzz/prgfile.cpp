// Program files: the lines of a file checked and translated as the file
// reading does, with the command rows of the authored table.
#include "fuzzcommon.h"
#include "files/prgfile.h"

namespace {

std::array<QByteArray, ssfiles::kPrgOpeRows> Rows() {
    std::array<QByteArray, ssfiles::kPrgOpeRows> r{};
    r[2] = "A0 10";
    r[3] = "A0 11";
    r[5] = "A0 12";
    return r;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    fuzzing::SelectKind(0);
    return 0;
}

// Input: byte 0 picks file or editor rules, the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArray in(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    static const auto rows = Rows();
    if (data[0] & 1) {
        QString text = QString::fromLatin1(in);
        ssfiles::PrgCompile(ssfiles::PrgTextLines(text), ssfiles::PrgSource::Editor, rows);
    } else {
        ssfiles::PrgCompile(ssfiles::PrgFileLines(in), ssfiles::PrgSource::File, rows);
    }
    return 0;
}
