/*
 * Binds six routines of a dynamic library to typed function pointers on demand and keeps the
 * library, the pointers and the library name in one shared static. AnaLibGet loads when nothing is
 * loaded and hands out the table; AnaLibReset drops it, so the next call loads again.
 */
#include "analyser/analib.h"

#include "link/runerror.h"
#include "platform/sharedlib.h"

#include <memory>

namespace analyser {

namespace {

struct LibState {
    std::unique_ptr<platform::SharedLib> lib;
    AnaLib fns{};
    QString name = QStringLiteral("anacalc.dll");
};
LibState& St() {
    static LibState s;
    return s;
}

template <class Fn> Fn Bind(platform::SharedLib& lib, const char* symbol) {
    Fn fn = lib.resolve<Fn>(symbol);
    if (!fn)
        throw sslink::RunError(453, QStringLiteral("Can't find DLL entry point %1 in %2")
                                        .arg(QString::fromLatin1(symbol), St().name));
    return fn;
}

} // namespace

const AnaLib& AnaLibGet() {
    LibState& s = St();
    if (!s.lib || !s.lib->isLoaded()) {
        auto lib = std::make_unique<platform::SharedLib>();
        if (!lib->load(s.name))
            throw sslink::RunError(
                sslink::ErrFileNotFound,
                QStringLiteral("File not found: %1 (%2)").arg(s.name, lib->errorString()));
        // Bind can throw, so the table is filled locally and shared only once all six symbols are
        // found; after a failure the next call starts afresh.
        AnaLib f{};
        f.mch_anlz1 = Bind<Anlz1Fn>(*lib, "mch_anlz1");
        f.mch_anlz2 = Bind<Anlz2Fn>(*lib, "mch_anlz2");
        f.mch_anlz3 = Bind<Anlz3Fn>(*lib, "mch_anlz3");
        f.dbode = Bind<DbodeFn>(*lib, "dbode");
        f.divide_freq = Bind<DivideFreqFn>(*lib, "divide_freq");
        f.dbode_cmp = Bind<DbodeCmpFn>(*lib, "dbode_cmp");
        s.fns = f;
        s.lib = std::move(lib);
    }
    return s.fns;
}

// References handed out earlier stay valid, but the pointers behind them are null until the next
// load.
void AnaLibReset(const QString& dllName) {
    St().lib.reset();
    St().fns = {};
    St().name = dllName;
}

} // namespace analyser
