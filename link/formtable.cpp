#include "link/formtable.h"

#include "link/forms.h"
#include "link/globals.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "platform/caught.h"
#include "platform/filesave.h"
#include "platform/hooks.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <map>

namespace sslink {

namespace {

// Every window of the other subsystems the menus, the File menu, help and
// the station change address by name.
constexpr const char* kNames[] = {
    "sysset_frm",        "staset_frm",         "paramet_frm",        "paralist2_frm",
    "parasta_frm",       "parasv_frm",         "prdrumes_frm",       "monidsp_frm",
    "highmoni_frm",      "highsel_frm",        "TjkMoni_frm",        "alarm_frm",
    "alarmhis_frm",      "alarmdsp_frm",       "didodsp_frm",        "funcdsp2_frm",
    "funcdsp_frm",       "rotrea_frm",         "poweron_frm",        "swnum_frm",
    "motinf_frm",        "inertia_frm",        "absdata_frm",        "vcauto_frm",
    "name_frm",          "unitlst_frm",        "autoope_frm",        "jogope_frm",
    "posope_frm",        "motor_frm",          "doout_frm",          "prgope_frm",
    "stepsend_frm",      "graph2_frm",         "graph2Cursor_frm",   "graph2Sel_frm",
    "graph2Trigger_frm", "graph2Print_frm",    "macana_frm",         "manadat_frm",
    "manaope_frm",       "prtmacana_frm",      "tunreal_frm",        "tunman1_frm",
    "tunman2_frm",       "ampprmoni1_frm",     "ampprmoni2_frm",     "ampprmonitrq_frm",
    "ampprwrtflt_frm",   "ampprwrtmn11_frm",   "ampprwrtmn12_frm",   "ampprwrtmn21_frm",
    "ampprwrtmn22_frm",  "ampprwrtrl2_frm",    "fltset_frm",         "chggainset_frm",
    "nfset_frm",         "gainsearchwiz1_frm", "gainsearchwiz2_frm", "bfgainsearch1_frm",
    "bfgainsearch2_frm", "gainsearch_frm",     "gainsearchmsg_frm",  "msimu_frm",
    "msimumot_frm",      "msimusp_frm",        "msimGraph_frm",      "msimGraphPrint_frm",
    "FUNCDEV1_FRM",      "FUNCDEV2_frm",       "DEVCHK_FRM",         "funcdevprint_FRM",
    "devchkprint_frm",   "poszq5k_frm",        "prgope2_frm",        "indadr_frm",
    "prgtest_frm",       "prgope3_frm",        "closedfc_frm",       "closedre_frm",
};

// Controls in which the File menu shows a path, or which it switches.
constexpr const char* kPathLabels[] = {"Label7",      "Label4",  "Label5(1)", "Label2(0)",
                                       "lblFileName", "Label17", "Label2"};
constexpr const char* kPathBoxes[] = {"Text1", "Text2", "Text3", "Text4"};

// Built on first use, so a registration made during static initialisation already finds a map. Map
// nodes do not move, so a pointer from FormTableFind survives later insertions and ends only with
// FormTableReset.
std::map<QString, FormEntry>& Table() {
    static std::map<QString, FormEntry> t;
    return t;
}

// Does nothing while the main window has supplied no such item.
void EnableItem(int array, int index) {
    if (QAction* a = MainMenuItem(array, index))
        a->setEnabled(true);
}

// What closing each window does to the shared state and the menus.
void CloseEffects(const QString& name) {
    SysState& s = Sys();
    // Built once, at the first close; the lambdas keep the SysState seen then, so this relies on
    // Sys() returning the same object every time.
    static const std::map<QString, std::function<void()>> effects = {
        {"tunreal_frm", [&s] { s.TunMode[1] = 0; }},
        {"tunman1_frm", [&s] { s.TunMode[1] = 0; }},
        {"tunman2_frm", [&s] { s.TunMode[1] = 0; }},
        {"alarm_frm", [&s] { s.AlarmWinOpen = false; }},
        {"alarmhis_frm", [&s] { s.AlarmWinOpen = false; }},
        {"rotrea_frm", [] { HelpMenuEnable(1); }},
        {"poweron_frm", [] { HelpMenuEnable(1); }},
        {"swnum_frm", [] { HelpMenuEnable(1); }},
        {"motinf_frm", [] { HelpMenuEnable(1); }},
        {"inertia_frm", [] { HelpMenuEnable(1); }},
        {"absdata_frm", [] { HelpMenuEnable(1); }},
        {"jogope_frm",
         [&s] {
             if (s.AmpType == 12 || s.AmpType == 13)
                 StaFixSelect();
         }},
        {"posope_frm",
         [&s] {
             if (s.AmpType == 12 || s.AmpType == 13)
                 StaFixSelect();
         }},
        {"doout_frm",
         [&s] {
             // The pair of types differs from the two entries above: at type 14 closing doout_frm
             // enables the item but closing jogope_frm does nothing, and at type 13 it is the
             // other way round.
             if (s.AmpType == 12 || s.AmpType == 14)
                 EnableItem(5, 1);
         }},
        {"prgope_frm", [] { EnableItem(8, 1); }},
        {"graph2_frm", [] { EnableItem(8, 0); }},
        {"macana_frm", [] { EnableItem(3, 3); }},
        {"gainsearch_frm", [&s] { s.GsClosed = 1; }},
        {"gainsearchwiz1_frm",
         [&s] {
             // At type 14 the item is left as it stands, not disabled.
             if (s.AmpType != 14)
                 EnableItem(7, 4);
         }},
        {"bfgainsearch1_frm",
         [&s] {
             if (s.AmpType != 14)
                 EnableItem(7, 4);
         }},
        {"bfgainsearch2_frm",
         [&s] {
             if (s.AmpType != 14)
                 EnableItem(7, 4);
         }},
        {"gainsearchmsg_frm",
         [&s] {
             if (s.AmpType != 14)
                 EnableItem(7, 4);
         }},
    };
    // A name without an entry, such as "sysset_frm", closes with no effect.
    if (auto it = effects.find(name); it != effects.end())
        it->second();
}

} // namespace

QStringList& StandInLog();

void FormTableSet(const QString& name, FormEntry entry) {
    // Replacing assigns into the existing node, so a pointer handed out earlier then shows the new
    // entry.
    Table()[name] = std::move(entry);
}

const FormEntry* FormTableFind(const QString& name) {
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}

FormFileOps FormFileOpsOf(QWidget* form) {
    if (auto* standIn = qobject_cast<StandInForm*>(form))
        return standIn->FileOps();
    if (const FormEntry* e = FormTableFind(platform::WindowName(form)))
        return e->File;
    // An unknown window gets three empty functions; a caller must test each before calling it,
    // since an empty std::function throws.
    return {};
}

QStringList FormTableNames() {
    QStringList l;
    for (const char* n : kNames)
        l << QString::fromLatin1(n);
    return l;
}

// Windows already open are not touched, but every FormEntry pointer obtained before is invalid
// afterwards.
void FormTableReset() {
    Table().clear();
    StandInLog().clear();
}

QStringList& StandInLog() {
    static QStringList log;
    return log;
}

void FormShowModal(const QString& name) {
    QWidget* main = MainWindow();
    const FormEntry* e = FormTableFind(name);
    if (!e) {
        StandInLog() << name + QStringLiteral(" Modal");
        return;
    }
    // A QPointer, because the window may be deleted during its load or while the dialog runs; it
    // is tested again before each unload.
    QPointer<QWidget> w = e->Make();
    // Qt::Dialog keeps it a top-level window although it now has a parent; without the flag it
    // would be embedded in the main window.
    w->setParent(main, Qt::Dialog);
    platform::ModalFrame(w);
    platform::WindowLoad(w, name);
    if (!e->Load(w)) {
        if (w)
            platform::WindowUnload(w);
        return;
    }
    // exec() holds the caller until the dialog closes, so Make has to yield a QDialog for this
    // function to wait.
    if (auto* d = qobject_cast<QDialog*>(w.data()))
        d->exec();
    if (w)
        platform::WindowUnload(w);
}

void GateOnForm(QWidget* control, const QString& name) {
    // The condition holds its own copy of the name and searches the table each time it is
    // evaluated, so a window registered later counts from then on.
    platform::Gate(control, QStringLiteral("window ") + name,
                   [name] { return FormTableFind(name) != nullptr; });
}

QWidget* FormShow(const QString& name) {
    if (const FormEntry* e = FormTableFind(name); e && e->Open) {
        e->Open();
        // Open returns nothing, so the window is looked up by name; the result is null if Open
        // left none.
        return platform::WindowFind(name);
    }
    if (const FormEntry* e = FormTableFind(name)) {
        // A load that raises an error takes its window with it, so that a
        // later attempt loads afresh.
        return OpenChild(name, e->Make, [load = e->Load](QWidget* w) {
            // OpenChild cleans up only when the load returns false; an exception would pass it by
            // and leave the window registered as open. The error is rethrown so that the caller
            // still learns of it.
            try {
                return load(w);
            } catch (...) {
                platform::WindowClosed(w);
                w->deleteLater();
                throw;
            }
        });
    }
    return OpenChild(
        name, [name] { return static_cast<QWidget*>(new StandInForm(name)); },
        [](QWidget*) { return true; });
}

StandInForm::StandInForm(const QString& name, QWidget* parent)
    : platform::Form<QWidget>(parent), name_(name) {
    setWindowTitle(name);
    auto* lay = new QVBoxLayout(this);
    // The object names are what matters here, as they let the controls be found by name; the
    // captions start empty.
    for (const char* n : kPathLabels) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(n));
        lay->addWidget(l);
    }
    for (const char* n : kPathBoxes) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(n));
        lay->addWidget(t);
    }
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("Combo1"));
    lay->addWidget(combo);
    // An explicit size makes DesignSize return 320 by 240 instead of the layout's hint; FitFrame
    // may still enlarge the window to that hint.
    resize(320, 240);
}

FormFileOps StandInForm::FileOps() {
    FormFileOps ops;
    ops.Open = [this](QWidget*, const QString& path) {
        Calls << QStringLiteral("Open ") + path;
        StandInLog() << name_ + QStringLiteral(" Open ") + path;
        // Reads and clears the flag in one step: with FailFile set, this call returns false and
        // the next one true.
        return !std::exchange(FailFile, false);
    };
    ops.Save = [this](QWidget*, const QString& path) {
        Calls << QStringLiteral("Save ") + path;
        StandInLog() << name_ + QStringLiteral(" Save");
        // The fault has to be set before SaveFile runs, since the failure is to arise inside the
        // real save routine.
        if (std::exchange(FailFile, false))
            platform::SetSaveFault({3, ENOSPC, false}); // a disk that fills halfway
        // The file holds just the window name and a line end: "tunreal_frm" gives 13 bytes.
        return platform::SaveFile(path, name_.toLatin1() + "\r\n").Ok();
    };
    ops.Print = [this](QWidget*) {
        Calls << QStringLiteral("Print");
        StandInLog() << name_ + QStringLiteral(" Print");
        // The text moves into the error and is cleared, so only one print fails; the request is
        // logged before the throw.
        if (!PrintError.isEmpty())
            throw RunError(482, std::exchange(PrintError, QString()));
    };
    return ops;
}

void StandInForm::closeEvent(QCloseEvent* e) {
    // CloseEffects calls into station and menu code, and Qt does not support exceptions leaving an
    // event handler, so the whole body runs inside Caught.
    platform::Caught([&] {
        // Returns before CloseEffects: a window that stays open must not change the shared state
        // as if it had closed.
        if (RefuseClose) {
            e->ignore();
            return;
        }
        e->accept();
        CloseEffects(name_);
    });
}

} // namespace sslink
