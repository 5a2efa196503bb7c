// The command table: the type's block in "command.idx" and the records of
// "command.dat", taken by every kind of group request and by item key.
#include "fuzzcommon.h"
#include "link/cmdtable.h"

using namespace sslink;

namespace {

// Which group and which kind of request a run makes (from the input's first
// byte): one read per run keeps the runs quick.
int selector = 0;

void ReadGroups() {
    int first = 0, last = 0;
    try {
        CmdBlockGet(first, last);
    } catch (const RunError&) {
    }
    const CmdGroupReq hows[] = {
        CmdGroupReq::Rows(),  CmdGroupReq::ToEof(8),   CmdGroupReq::Fixed(5, 5),
        CmdGroupReq::ToNext(), CmdGroupReq::Single(),
        CmdGroupReq::Keys({"2101", "6301", "ZZ99"}),
    };
    const QByteArray groups[] = {"21", "63", "04", "10"};
    std::vector<QByteArray> rows;
    try {
        CmdGroupRead(groups[selector % 4], 40, hows[(selector / 4) % 6], rows);
    } catch (const RunError&) {
    }
    QByteArray cmd, dataNo;
    CmdItemGet(selector & 1 ? QByteArray("2101") : QByteArray("6302"), cmd, dataNo);
}

const std::vector<fuzzing::SysCase>& Cases() {
    static const std::vector<fuzzing::SysCase> cases = {
        {"command.idx", ReadGroups},
        {"command.dat", ReadGroups},
    };
    return cases;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0)
        selector = data[0] / 2;
    fuzzing::RunSysCase(Cases(), data, size);
    return 0;
}
