// Display texts and messages: the type's display-text file read by screen
// key and as the shared texts of the start-up, and the message file.
#include "fuzzcommon.h"
#include "link/disptext.h"
#include "link/messages.h"

using namespace sslink;

namespace {

const std::vector<fuzzing::SysCase>& Cases() {
    static const std::vector<fuzzing::SysCase> cases = {
        {"@disptext",
         [] {
             for (const char* key : {"0100", "1000", "2100", "9999"}) {
                 QStringList texts(30);
                 DispTextLoad(texts, QString::fromLatin1(key), QStringLiteral("99"));
             }
         }},
        {"@disptext", [] { ReadSharedTexts(Link().SysPath + Sys().DispTextFile, Sys().AmpType); }},
        {"message.dat",
         [] {
             for (const char* n : {"0039", "0014", "0120", "0001", "9999"})
                 MsgShow(QString::fromLatin1(n), QStringLiteral("53"), 48);
         }},
    };
    return cases;
}

QString NameOf(const QString& file) {
    return file == QLatin1String("@disptext") ? Sys().DispTextFile : file;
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
