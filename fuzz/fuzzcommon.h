#pragma once
// What every fuzz target shares: a Qt application object, message boxes
// answered at once, and a private copy of the system folder in which a
// target replaces one file by the fuzzer's bytes for one run.
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "link/settings.h"
#include "platform/clock.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace fuzzing {

// Every box gets its first button, as a user who always presses Enter.
class EnterPresenter : public platform::MessagePresenter {
public:
    int Present(const platform::MessageRequest& m) override {
        return (m.style & 7) == platform::MbYesNoCancel ? platform::IdYes : platform::IdOk;
    }
};

// Time passes exactly as the program waits, at once: a reply check that asks
// the amplifier more, with no line to answer, costs no real time.
class StepClock : public platform::Clock {
public:
    double Now() const override {
        std::lock_guard lk(mu_);
        return now_;
    }
    int RealMs(double seconds) const override {
        std::lock_guard lk(mu_);
        if (seconds > 0)
            now_ += seconds;
        return 0;
    }

private:
    mutable std::mutex mu_;
    mutable double now_ = 5000.0;
};

// Creates the application object (a widget application when `widgets`) and
// installs the presenter and the clock. Call once, from LLVMFuzzerInitialize.
inline void Start(bool widgets = false) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (widgets)
        new QApplication(argc, argv);
    else
        new QCoreApplication(argc, argv);
    static EnterPresenter boxes;
    platform::SetPresenter(&boxes);
    static StepClock clock;
    platform::SetClock(&clock);
}

// The run's copy of the system folder, with a trailing separator.
inline const QString& Folder() {
    static QTemporaryDir* dir = new QTemporaryDir; // lives for the whole run
    static const QString path = [] {
        const QDir src(QStringLiteral(SERVOSTAT_SYSDATA_DIR));
        for (const QString& f : src.entryList({"*.dat", "*.idx"}, QDir::Files))
            QFile::copy(src.filePath(f), dir->filePath(f));
        return dir->path() + '/';
    }();
    return path;
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// The amplifier kinds of the system folder (type, variant).
inline const std::vector<std::pair<int, int>>& Kinds() {
    static const std::vector<std::pair<int, int>> kinds = [] {
        std::vector<std::pair<int, int>> k;
        for (const sslink::KindRec& r : sslink::ReadKinds(Folder()))
            k.emplace_back(r.type, r.variant);
        if (k.empty())
            k.emplace_back(10, 0);
        return k;
    }();
    return kinds;
}

// Sets the program's state as the start-up leaves it for kind `k` (index
// into Kinds()), from the unchanged system folder.
inline void SelectKind(size_t k) {
    static std::map<size_t, sslink::SysState> done;
    auto it = done.find(k);
    if (it == done.end()) {
        sslink::Sys().Reset();
        sslink::Link().Reset();
        sslink::Link().SysPath = Folder();
        const auto [t, v] = Kinds()[k];
        sslink::Sys().AmpType = t;
        sslink::Sys().ModelVariant = v;
        try {
            sslink::IdxLookupAll(Folder(), t, 0, v, true);
            sslink::Sys().DispTextFile = QString::fromLatin1(sslink::ReadDispChr(Folder(), t));
        } catch (const sslink::RunError&) {
        }
        it = done.emplace(k, sslink::Sys()).first;
    }
    sslink::Sys() = it->second;
    sslink::Link().Reset();
    sslink::Link().SysPath = Folder();
}

// One file of the system folder and the reading that takes it in. `file`
// may name a field of the state the kind selected (see FileOf).
struct SysCase {
    QString file;
    std::function<void()> read;
};

// Input: byte 0 picks the case, byte 1 the amplifier kind, the rest is the
// file. The file is put back after the run.
inline void RunSysCase(const std::vector<SysCase>& cases, const uint8_t* data, size_t size,
                       const std::function<QString(const QString&)>& nameOf = {}) {
    if (size < 2)
        return;
    const SysCase& c = cases[data[0] % cases.size()];
    SelectKind(data[1] % Kinds().size());
    const QString name = nameOf ? nameOf(c.file) : c.file;
    if (name.isEmpty())
        return;
    const QString path = Folder() + name;
    static QHash<QString, QByteArray> original;
    if (!original.contains(path))
        original.insert(path, ReadAll(path));
    WriteAll(path, QByteArray(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2)));
    try {
        c.read();
    } catch (const sslink::RunError&) {
        // A damaged file is reported to the caller this way.
    }
    WriteAll(path, original.value(path));
}

} // namespace fuzzing
