/*
 * Calls routines of two numeric libraries through function pointers looked up by name at run time.
 * Each call goes through Lib, which loads the library into its slot of the shared state when
 * needed, and Entry, which looks the routine up; a failure in either raises RunError before the
 * routine runs. The last two functions clear slots of that state, so a later call loads again.
 */
#include "mainwin/numlibs.h"

#include "link/runerror.h"
#include "platform/sharedlib.h"

#include <QLocale>

#include <cstdint>
#include <memory>

namespace mainwin {

namespace {

constexpr int kErrFileNotFound = 53;
constexpr int kErrNoEntryPoint = 453;

struct NumLibsState {
    std::unique_ptr<platform::SharedLib> anacalc, filtcalc;
    QByteArray anacalcName = "anacalc.dll";
};
NumLibsState& St() {
    static NumLibsState s;
    return s;
}

// The slot changes only after a successful load, so a failed load raises the error now and is
// tried again at the next call.
platform::SharedLib& Lib(std::unique_ptr<platform::SharedLib>& slot, const char* dll) {
    if (!slot || !slot->isLoaded()) {
        auto lib = std::make_unique<platform::SharedLib>();
        if (!lib->load(QString::fromLatin1(dll)))
            throw sslink::RunError(kErrFileNotFound,
                                   QStringLiteral("File not found: %1 (%2)")
                                       .arg(QString::fromLatin1(dll), lib->errorString()));
        slot = std::move(lib);
    }
    return *slot;
}

template <class Fn> Fn Entry(platform::SharedLib& lib, const char* dll, const char* name) {
    Fn fn = lib.resolve<Fn>(name);
    if (!fn)
        throw sslink::RunError(kErrNoEntryPoint,
                               QStringLiteral("Can't find DLL entry point %1 in %2")
                                   .arg(QString::fromLatin1(name), QString::fromLatin1(dll)));
    return fn;
}

using EigFn = int32_t (*)(double*, double*);
using VersionFn = int32_t (*)(double*);

double CallVersion(std::unique_ptr<platform::SharedLib>& slot, const char* dll, const char* name) {
    double v = 0;
    Entry<VersionFn>(Lib(slot, dll), dll, name)(&v);
    return v;
}

} // namespace

void AnacalcLoadTest() {
    // Rows 1, columns 1, value 1.0; the fourth element leaves room for a
    // complex result.
    double in[4] = {1.0, 1.0, 1.0, 0.0};
    double out[4] = {1.0, 1.0, 1.0, 0.0};
    const char* dll = St().anacalcName.constData();
    Entry<EigFn>(Lib(St().anacalc, dll), dll, "eig")(out, in);
}

double LibVersion() {
    const double a = CallVersion(St().anacalc, St().anacalcName.constData(), "versiondll1");
    const double b = CallVersion(St().filtcalc, "filtcalc.dll", "versiondll2");
    return a + b;
}

// Writes five decimals, then drops one trailing zero at most: 1.5 becomes 1.50000 and ends as
// 1.5000, while 1.23456 keeps its fifth decimal.
QString VersionFormat(double v) {
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString s = loc.toString(v, 'f', 5);
    if (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    return s;
}

void NumLibsReset() {
    St() = NumLibsState();
}

void SetAnacalcName(const QString& dllName) {
    // Without this, Lib would go on returning the library loaded under the old name.
    St().anacalc.reset();
    St().anacalcName = dllName.toLatin1();
}

} // namespace mainwin
