// The start-up files of the system folder: the settings files, the
// selection lists and the per-type index files.
#include "fuzzcommon.h"
#include "link/stations.h"

using namespace sslink;

namespace {

// Pairs each start-up file name with the call that reads it, and hands the whole table with every
// input to RunSysCase. The Sys() values are fetched when a case runs, not when the table is built.
const std::vector<fuzzing::SysCase>& Cases() {
    // Static, so the captureless lambdas below can name it; a plain local would need a capture.
    static const QString& p = fuzzing::Folder();
    static const std::vector<fuzzing::SysCase> cases = {
        {"sysfix.dat", [] { ReadSysfix(p); }},
        {"dispchr.idx", [] { ReadDispChr(p, Sys().AmpType); }},
        {"bolatdsp.dat", [] { for (int k = 0; k < 8; ++k) ReadBaudText(p, k); }},
        {"autoope.dat", [] { AutoStartWanted(p); }},
        {"kindsdsp.dat", [] { ReadKinds(p); }},
        {"clsdisp.dat", [] { ReadClasses(p); }},
        {"stadisp.dat", [] { ReadStationTexts(p); }},
        {"portdsp.dat", [] { ReadPortNames(p); }},
        {"stafix.dat", [] { StaFixSelect(); }},
        {"paramet.idx", [] { IdxLookupAll(p, Sys().AmpType, Sys().ParaFlag, Sys().ModelVariant, true); }},
        {"monitor.idx", [] { IdxLookupAll(p, Sys().AmpType, 1, Sys().ModelVariant, true); }},
        {"dipmap.idx", [] { IdxLookupAll(p, Sys().AmpType, 0, Sys().ModelVariant, false); }},
        {"alarmmsg.idx", [] { IdxLookupAll(p, Sys().AmpType, 0, Sys().ModelVariant, true); }},
        {"funcdevi.idx", [] { IdxLookupAll(p, Sys().AmpType, 0, Sys().ModelVariant, true); }},
        {"syshelp.idx", [] { IdxLookupAll(p, Sys().AmpType, 0, Sys().ModelVariant, true); }},
    };
    return cases;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    // Builds the table once, ahead of the first input and after Start, so Folder is not asked for
    // here before Start has run.
    Cases();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::RunSysCase(Cases(), data, size);
    return 0;
}
