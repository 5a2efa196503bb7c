#include "mainwin/filemenu.h"

#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/printjob.h"
#include "link/runerror.h"
#include "mainwin/help.h"
#include "mainwin/mdimain.h"
#include "platform/filedialog.h"
#include "platform/windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <memory>

namespace mainwin {

namespace {

constexpr int kFilemenuStyleExclamation = 48;
constexpr int kFilemenuErrInternal = 51;

// File type and actions by window.
struct FileRow {
    const char* form;
    const char* ext;   // "" = no filter and no default extension
    const char* label; // control that shows the path ("" = none)
    bool labelOnSave;  // the save shows the path there as well
    const char* owner; // window that holds the label and the routines ("" = the active one)
    bool lockCombo;    // the page's selector is off while its routine runs
};
constexpr FileRow kRows[] = {
    {"paramet_frm", "prm", "Label7", true, "", false},
    {"prgope_frm", "prg", "Label4", true, "", false},
    {"alarmdsp_frm", "amo", "Label5(1)", true, "", false},
    {"macana_frm", "hgf", "Label2(0)", false, "", false},
    {"bfgainsearch1_frm", "hgf", "Text1", false, "", false},
    {"graph2_frm", "gpf", "lblFileName", false, "", false},
    {"msimu_frm", "prm", "", false, "", false},
    {"msimumot_frm", "hgf", "Text2", false, "", false},
    {"msimGraph_frm", "", "", false, "", false},
    {"parasta_frm", "", "", false, "", false},
    {"FUNCDEV1_FRM", "prd", "Label17", true, "FUNCDEV2_frm", false},
    {"FUNCDEV2_frm", "prd", "Label17", true, "FUNCDEV2_frm", false},
    {"poszq5k_frm", "ptb", "Label2", true, "", true},
    {"prgope2_frm", "pgf", "Label2", true, "", false},
};

const FileRow* RowOf(const QString& form) {
    for (const FileRow& r : kRows)
        if (form == QLatin1String(r.form))
            return &r;
    return nullptr;
}

QString FilterOf(const QString& ext) {
    if (ext.isEmpty())
        return QString();
    return QStringLiteral("*.%1|*.%1|All File|*.*").arg(ext);
}

QString ControlText(QWidget* form, const char* name) {
    QWidget* c = form ? form->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    if (auto* l = qobject_cast<QLabel*>(c))
        return l->text();
    if (auto* t = qobject_cast<QLineEdit*>(c))
        return t->text();
    return QString();
}

void SetControlText(QWidget* form, const char* name, const QString& text) {
    if (!form || !*name)
        return;
    QWidget* c = form->findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* l = qobject_cast<QLabel*>(c))
        l->setText(text);
    else if (auto* t = qobject_cast<QLineEdit*>(c))
        t->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(c))
        b->setText(text);
}

void EnableControl(QWidget* form, const char* name, bool on) {
    if (QWidget* c = form ? form->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr)
        c->setEnabled(on);
}

// Keeps the point table's selector off while its routine runs, whatever
// way the routine ends.
class ComboLock {
  public:
    ComboLock(QWidget* form, bool on) : form_(on ? form : nullptr) {
        EnableControl(form_, "Combo1", false);
    }
    ~ComboLock() { EnableControl(form_, "Combo1", true); }

  private:
    QPointer<QWidget> form_;
};

// What a read or a save changes before its routine runs (the path, the
// window's file label, the graph's previous label), put back unless the
// routine took the file, whichever way it ended.
class FileStateKeep {
  public:
    FileStateKeep(QWidget* owner, const char* label)
        : owner_(owner), label_(label), path_(sslink::Sys().UserFilePath),
          graphPrev_(sslink::Sys().GraphPrevFile),
          text_(*label ? ControlText(owner, label) : QString()) {}
    ~FileStateKeep() {
        if (taken_)
            return;
        sslink::Sys().UserFilePath = path_;
        sslink::Sys().GraphPrevFile = graphPrev_;
        SetControlText(owner_, label_, text_);
    }
    FileStateKeep(const FileStateKeep&) = delete;
    FileStateKeep& operator=(const FileStateKeep&) = delete;
    void Taken() { taken_ = true; }
    // The label's text before the routine ran.
    const QString& LabelBefore() const { return text_; }

  private:
    QPointer<QWidget> owner_;
    const char* label_;
    QString path_, graphPrev_, text_;
    bool taken_ = false;
};

// The window's file label names the file once its routine has taken it
// (not while a failure is reported), unless the routine wrote the label
// itself.
void LabelAfter(QWidget* owner, const char* label, const FileStateKeep& keep, const QString& path) {
    if (*label && ControlText(owner, label) == keep.LabelBefore())
        SetControlText(owner, label, path);
}

void GridSwitch(QWidget* form, const QString& grid) {
    sslink::FileMenuEnable(1);
    if (FileMenuHooksGet().FileMenuByGrid)
        FileMenuHooksGet().FileMenuByGrid(form, grid);
}

platform::FileDialogRequest DialogFor(const FileRow& row, bool save) {
    platform::FileDialogRequest r;
    r.save = save;
    QString ext = QString::fromLatin1(row.ext);
    if (ext == QLatin1String("prm") && row.form == QLatin1String("paramet_frm")) {
        const int type = sslink::Sys().AmpType;
        if (type == 12 || type == 13)
            ext = QStringLiteral("pri");
    }
    r.filter = FilterOf(ext);
    r.defaultExt = ext;
    if (save) {
        r.replaceOk = sslink::AskReplace;
        r.refused = sslink::SaveNameRefused;
    }
    r.hideReadOnly = !save;
    return r;
}

void Open(QWidget* active, const QString& name, const FileRow& row) {
    sslink::SysState& s = sslink::Sys();
    if (name == QLatin1String("parasta_frm")) {
        s.ParaSvMode = 0;
        sslink::FormShowModal(QStringLiteral("parasv_frm"));
        GridSwitch(active, QStringLiteral("MSFlexGrid1"));
        return;
    }
    if (name == QLatin1String("msimGraph_frm"))
        return; // a result graph is not read from a file
    const QString path = platform::FileDialogShow(DialogFor(row, false));
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        // The name the person chose, as "0234" names a file on its own line.
        sslink::MsgShow("0131", QStringLiteral("\r\n") + path, kFilemenuStyleExclamation);
        return;
    }
    QPointer<QWidget> owner =
        *row.owner ? platform::WindowFind(QString::fromLatin1(row.owner)) : active;
    // Flags and switches follow only a read that succeeded: a failed one
    // leaves the window and the shared state as they were, the file name it
    // shows (and prints) and the path a later save would take included.
    FileStateKeep keep(owner, row.label);
    s.UserFilePath = path;
    if (name == QLatin1String("graph2_frm"))
        s.GraphPrevFile = ControlText(owner, "lblFileName");
    const sslink::FormFileOps ops = sslink::FormFileOpsOf(owner);
    bool ok = false;
    {
        ComboLock lock(owner, row.lockCombo);
        if (ops.Open)
            ok = ops.Open(owner, path);
    }
    if (!ok)
        return;
    keep.Taken();
    LabelAfter(owner, row.label, keep, path);
    if (name == QLatin1String("paramet_frm") || name == QLatin1String("poszq5k_frm")) {
        GridSwitch(owner, QStringLiteral("Grid1"));
    } else if (name == QLatin1String("macana_frm")) {
        s.AnaFileFlag = 1;
        s.AnaShownFlag = 1;
        EnableControl(owner, "Text3", true);
        EnableControl(owner, "Text4", true);
    } else if (name == QLatin1String("msimumot_frm")) {
        s.AnaFileFlag = 1;
    } else if (name == QLatin1String("prgope2_frm")) {
        s.PrgRefreshReq[1] = true;
    }
}

bool HasWriter(const QString& name) {
    static const QStringList writers = {"paramet_frm",  "prgope_frm",  "alarmdsp_frm",
                                        "macana_frm",   "graph2_frm",  "FUNCDEV1_FRM",
                                        "FUNCDEV2_frm", "poszq5k_frm", "prgope2_frm"};
    return writers.contains(name);
}

bool HasPrinter(const QString& name) {
    static const QStringList printers = {"paramet_frm",  "prgope_frm",    "alarmdsp_frm",
                                         "graph2_frm",   "msimGraph_frm", "FUNCDEV1_FRM",
                                         "FUNCDEV2_frm", "poszq5k_frm",   "prgope2_frm"};
    return printers.contains(name);
}

void Save(QWidget* active, const QString& name, const FileRow& row) {
    sslink::SysState& s = sslink::Sys();
    if (name == QLatin1String("parasta_frm")) {
        s.ParaSvMode = 1;
        sslink::FormShowModal(QStringLiteral("parasv_frm"));
        return;
    }
    // Without a writer there is nothing to save and no file to put at risk.
    if (!HasWriter(name))
        return;
    const QString path = platform::FileDialogShow(DialogFor(row, true));
    if (path.isEmpty())
        return;
    QPointer<QWidget> owner =
        *row.owner ? platform::WindowFind(QString::fromLatin1(row.owner)) : active;
    const sslink::FormFileOps ops = sslink::FormFileOpsOf(owner);
    if (!ops.Save)
        return;
    // A save that failed or was refused names no file it did not write,
    // neither on screen nor as the path a later save would take.
    FileStateKeep keep(owner, row.label);
    s.UserFilePath = path;
    // The writer saves through the one save routine: the old file is
    // replaced only by a whole new one (it is not deleted first), and the
    // writer reports its own failures.
    ComboLock lock(owner, row.lockCombo);
    if (!ops.Save(owner, path))
        return;
    keep.Taken();
    if (row.labelOnSave)
        LabelAfter(owner, row.label, keep, path);
}

// The analyser result on its print layout, which is made, loaded (and so
// drawn), printed and destroyed without ever being shown.
void AnalyserPrint() {
    const sslink::SysState& s = sslink::Sys();
    if (s.AnaMagd[0] == 0 && s.AnaPhad[0] == 0 && s.AnaWd[0] == 0) {
        QApplication::beep(); // no result to print
        return;
    }
    const sslink::FormEntry* e = sslink::FormTableFind(QStringLiteral("prtmacana_frm"));
    if (!e || !e->Make)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!sslink::PrintTarget(printer, MainForm()))
        return;
    std::unique_ptr<QWidget> layout(e->Make());
    layout->setObjectName(QStringLiteral("prtmacana_frm"));
    if (e->Load && !e->Load(layout.get()))
        return; // its texts could not be loaded: it has said so
    QPainter painter;
    sslink::PrintBegin(painter, printer);
    sslink::PrintWidget(painter, printer, *layout);
    sslink::PrintEnd(painter);
}

void Print(QWidget* active, const QString& name, const FileRow& row) {
    if (name == QLatin1String("parasta_frm")) {
        sslink::FormShowModal(QStringLiteral("prdrumes_frm"));
        return;
    }
    if (name == QLatin1String("macana_frm")) {
        AnalyserPrint();
        return;
    }
    if (!HasPrinter(name))
        return;
    QWidget* owner = *row.owner ? platform::WindowFind(QString::fromLatin1(row.owner)) : active;
    const sslink::FormFileOps ops = sslink::FormFileOpsOf(owner);
    ComboLock lock(owner, row.lockCombo);
    if (ops.Print)
        ops.Print(owner);
}

// Only a printer error is shown; the readers and writers have reported
// their own failures, and any other error ends the command silently.
void Report(int number, const QString& text) {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (number != sslink::ErrPrinter)
        return;
    try {
        sslink::MsgShow("0039", QStringLiteral(" %1\r\n").arg(number) + text, kFilemenuStyleExclamation);
    } catch (const sslink::RunError&) {
    }
}

} // namespace

FileMenuHooks& FileMenuHooksGet() {
    static FileMenuHooks h;
    return h;
}

void FileMenuClick(int index) {
    if (index == 3) {
        platform::WindowUnload(MainForm());
        return;
    }
    QWidget* active = ActiveForm();
    const QString name = platform::WindowName(active);
    const FileRow* row = RowOf(name);
    if (!row)
        return;
    try {
        switch (index) {
        case 0:
            Open(active, name, *row);
            break;
        case 1:
            Save(active, name, *row);
            break;
        case 2:
            Print(active, name, *row);
            break;
        default:
            break;
        }
    } catch (const sslink::RunError& e) {
        Report(e.number(), QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        Report(kFilemenuErrInternal, QString::fromStdString(e.what()));
    }
}

bool FileItemUsable(int index) {
    QWidget* active = ActiveForm();
    const QString name = platform::WindowName(active);
    const FileRow* row = RowOf(name);
    if (!row)
        return false;
    if (name == QLatin1String("parasta_frm")) {
        // Its own dialogs read, save and print: an item waits for its dialog.
        const char* dialog = index == 2 ? "prdrumes_frm" : "parasv_frm";
        return sslink::FormTableFind(QLatin1String(dialog)) != nullptr;
    }
    QWidget* owner = *row->owner ? platform::WindowFind(QString::fromLatin1(row->owner)) : active;
    const sslink::FormFileOps ops = sslink::FormFileOpsOf(owner);
    switch (index) {
    case 0:
        return name != QLatin1String("msimGraph_frm") && bool(ops.Open);
    case 1:
        return HasWriter(name) && bool(ops.Save);
    case 2:
        if (name == QLatin1String("macana_frm"))
            return true;
        return HasPrinter(name) && bool(ops.Print);
    default:
        return true;
    }
}

} // namespace mainwin
