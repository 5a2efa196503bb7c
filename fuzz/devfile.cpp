// Device-assignment files ("*.prd"): 70-byte records of the pin, automatic-ON
// and option parameters, read into a copy of the assignment tables.
// Byte 0 picks the amplifier type (and the variant whose parameter numbers
// apply); the rest is the file.
#include "fuzzcommon.h"
#include "devassign/devtables.h"
#include "files/devfile.h"

namespace {

struct Layout {
    int type;
    int variant;
};
constexpr Layout kLayouts[] = {{12, 0}, {14, 0}, {14, 2}};

const devassign::DevState& Tables(size_t k) {
    static std::map<size_t, devassign::DevState> done;
    auto it = done.find(k);
    if (it == done.end()) {
        devassign::Dev().Reset();
        try {
            devassign::FuncDevParaLoad(fuzzing::Folder(), kLayouts[k].type, kLayouts[k].variant);
        } catch (const sslink::RunError&) {
        }
        it = done.emplace(k, devassign::Dev()).first;
    }
    return it->second;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t k = data[0] % std::size(kLayouts);
    devassign::Dev() = Tables(k);
    QStringList texts;
    for (int i = 0; i < 40; ++i)
        texts << QStringLiteral("S%1").arg(i);
    const QByteArray in(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    devassign::DevState copy = devassign::Dev();
    try {
        ssfiles::DevFileDecode(kLayouts[k].type, in, texts, copy);
    } catch (const sslink::RunError&) {
        // A damaged file is refused this way.
    }
    return 0;
}
