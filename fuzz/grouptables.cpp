// The parameter group tables, the parameter definition file they take
// their ranges from, and the signal bit positions.
#include "fuzzcommon.h"
#include "link/paratbl.h"

using namespace sslink;

namespace {

// The try sits inside both loops, so an index one lookup refuses does not keep the others from
// being asked.
void Entries() {
    for (int i = 0; i < 40; ++i) {
        for (auto f : {GainNo, TunNo, SimNo, AnaNo}) {
            try {
                f(i);
            } catch (const RunError&) {
            }
        }
    }
}

// A RunError from the load skips the lookups; RunSysCase catches it and puts the file back.
void LoadAll() {
    ParaTblLoadAll();
    Entries();
}

const std::vector<fuzzing::SysCase>& Cases() {
    // Byte 0 modulo 6 picks the entry: 10 gives 4, the "@paradef" case. Reordering entries changes
    // what a stored input reaches.
    static const std::vector<fuzzing::SysCase> cases = {
        {"paragain.dat", LoadAll},
        {"paratun.dat", LoadAll},
        {"paramana.dat", LoadAll},
        {"paramsim.dat", LoadAll},
        {"@paradef",
         [] {
             QString min, max;
             for (const char* n : {"0", "1", "17", "99", "x"})
                 ParaDefGet(QString::fromLatin1(n), min, max);
         }},
        {"bitpos.dat",
         [] {
             for (int field = 1; field <= 7; ++field) {
                 try {
                     BitPosField(field);
                 } catch (const RunError&) {
                 }
             }
             try {
                 BitPosRead(0);
             } catch (const RunError&) {
             }
             BitPosGet();
         }},
    };
    return cases;
}

QString NameOf(const QString& file) {
    // The name is read from the state SelectKind has just set, so it must be resolved per run; an
    // empty one ends the run before any file is written.
    return file == QLatin1String("@paradef") ? Sys().ParaDefFile : file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::RunSysCase(Cases(), data, size, NameOf);
    return 0;
}
