#pragma once
// The tuning bench: the simulated amplifier of one type seeded from the
// shipped definition files, the program's main window with its table of
// windows and menu dispatch (the tuning pages and dialogs registered as
// the program registers them), message boxes scripted, and the modal
// caution page answered and counted.
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "linkfixture.h"
#include "mainwin/dispatch.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/numlibs.h"
#include "mainwin/program.h"
#include "platform/windows.h"
#include "programfixture.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"
#include "tuning/tunforms.h"
#include "tuning/tuning.h"
#include "tuning/tunman.h"
#include "typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QStringList>
#include <QTimer>

#include "qstringprint.h"

namespace tuntest {

// Tuning dialogs and pages the checks look for among the loaded windows.
inline const QStringList& TuningWindowNames() {
    static const QStringList n{
        "tunreal_frm",      "tunman1_frm",      "tunman2_frm",      "ampprwrtmn11_frm",
        "ampprwrtmn12_frm", "ampprwrtmn21_frm", "ampprwrtmn22_frm", "ampprwrtrl2_frm",
        "ampprwrtflt_frm",  "ampprmoni1_frm",   "ampprmoni2_frm",   "chggainset_frm",
        "comflt1_frm",      "comflt2_frm",      "fltset_frm",       "fuicchi_frm",
        "nfset_frm",        "tungain_frm"};
    return n;
}

class TunFixture : public testsupport::LinkFixture {
  public:
    using testsupport::LinkFixture::Amp;

    void Start(int type, int variant = 0) {
        const bool multi = type == 12 || type == 13;
        sim::AmpOptions o;
        o.ampType = type;
        o.modelVariant = variant;
        o.stationMode = multi;
        o.stations = {multi ? 1 : 0};
        o.sysFolder = folder.Path();
        // A slow clock: a busy machine must not turn a late reply into a resend.
        StartLink(o, 4.0);
        station = o.stations[0];
        sslink::Link().SysPath = folder.Path();
        sslink::Link().StaChar = multi ? "1" : "0";
        sslink::Sys().Reset();
        sslink::MainMenus().Reset();
        mainwin::MainWinHooksGet().Reset();
        mainwin::NumLibsReset();
        platform::WindowsReset();
        sslink::Sys().AmpType = type;
        sslink::Sys().ModelVariant = variant;
        sslink::Sys().PicPath = folder.Path();
        sslink::IdxLookupAll(folder.Path(), type, 0, variant, true);
        sslink::Sys().DispTextFile = QString::fromLatin1(sslink::ReadDispChr(folder.Path(), type));
        sslink::ReadSharedTexts(folder.File(sslink::Sys().DispTextFile), type);
        tuning::Tun().Reset();
        boxes.shown.clear();
        cautions = 0;
        // On the unit types the servo station is the current one, as the
        // start-up leaves it: its line in "stadisp.dat", the unit at 00.
        if (multi) {
            sslink::Sys().StaLineNo = 1;
            sslink::Sys().UnitStaNo = QStringLiteral("00");
        }
        // The program's table of windows, menus and main window.
        sslink::FormTableReset();
        tuning::RegisterTuningForms();
        mainwin::InstallDispatch();
        mainwin::ShowMain();
        main = mainwin::MainForm();
        // The main window's load chose the station of the settings.
        sslink::Link().StaChar = multi ? "1" : "0";
        // The caution page is modal: answered with its one button.
        caution_ = new QTimer;
        QObject::connect(caution_, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(platform::WindowFind("prwrtmsg_frm"));
                d && d->isVisible()) {
                ++cautions;
                if (auto* b = d->findChild<QAbstractButton*>("Command1"))
                    b->click();
            }
        });
        caution_->start(5);
    }
    void TearDown() override {
        delete caution_;
        caution_ = nullptr;
        for (int i = platform::WindowCount() - 1; i >= 0; --i)
            if (QWidget* w = platform::WindowAt(i); w && !w->parentWidget())
                delete w;
        platform::WindowsReset();
        sslink::FormTableReset();
        QApplication::processEvents();
        mainwin::NumLibsReset();
        LinkFixture::TearDown();
    }

    // Parameter number of tuning entry i.
    int No(int i) const { return sslink::Sys().TunTbl[size_t(i)].No.trimmed().toInt(); }
    QByteArray Dn(int i) const { return sslink::TunNo(i); }
    // A decimal item with `dec` decimals holding `raw`.
    void SetDec(int entry, int dec, qint32 raw) {
        Amp().SetParam(station, No(entry),
                       {'1', dec == 0 ? '0' : char('1' + dec), quint32(raw) & 0xFFFFFF});
    }
    void SetHex(int entry, quint32 raw) { Amp().SetParam(station, No(entry), {'0', '0', raw}); }
    sim::Item Param(int entry) const {
        sim::Item it;
        amp_->GetParam(station, No(entry), it);
        return it;
    }
    // Data numbers of the reads ("05") and the writes ("84") in order.
    QList<QByteArray> Reads() const { return Of("05"); }
    QList<QByteArray> Writes() const { return Of("84"); }
    // The write frames' data fields: data number, write mode, decimals and
    // value digits.
    QList<QByteArray> WriteFields() const {
        QList<QByteArray> r;
        for (const auto& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == "84")
                r << e.data;
        return r;
    }
    QList<QByteArray> Of(const char* cmd) const {
        QList<QByteArray> r;
        for (const auto& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == cmd)
                r << (QByteArray(cmd) == "84" ? e.data.left(e.data.size() - 8) : e.data);
        return r;
    }
    QList<QByteArray> Dns(std::initializer_list<int> entries) const {
        QList<QByteArray> r;
        for (int e : entries)
            r << Dn(e);
        return r;
    }
    // Tuning windows loaded now, in load order.
    QStringList Opened() const {
        QStringList r;
        for (int i = 0; i < platform::WindowCount(); ++i)
            if (TuningWindowNames().contains(platform::WindowNameAt(i)))
                r << platform::WindowNameAt(i);
        return r;
    }
    template <class W> W* Find(const char* name) const {
        return qobject_cast<W*>(platform::WindowFind(QLatin1String(name)));
    }
    // The tuning item of the parameter menu chosen as a person does, with
    // the amplifier in block setting B1 and tuning-mode word `mode`: the
    // page it opened (shown and activated as the program does), or nullptr.
    QWidget* OpenTuningPage(quint32 mode) {
        SetHex(1, 0x0000);
        SetHex(2, mode);
        if (!testsupport::ChooseMenuItem(6, 1)) {
            ADD_FAILURE() << "the tuning item of the parameter menu is not there or off";
            return nullptr;
        }
        for (const char* n : {"tunreal_frm", "tunman1_frm", "tunman2_frm"})
            if (QWidget* w = platform::WindowFind(QLatin1String(n)))
                return w;
        return nullptr;
    }
    // Manual page `mode` (1 or 2): the one open brought to the front, else
    // opened from the tuning item, its first read of the amplifier done.
    tuning::tunman_frm* ManualPage(int mode = 1) {
        const QString name =
            mode == 1 ? QStringLiteral("tunman1_frm") : QStringLiteral("tunman2_frm");
        if (auto* p = qobject_cast<tuning::tunman_frm*>(platform::WindowFind(name))) {
            Reactivate(p);
            return p;
        }
        auto* p = qobject_cast<tuning::tunman_frm*>(OpenTuningPage(ManualWord(mode)));
        if (!p)
            ADD_FAILURE() << "the tuning item opened no manual page " << mode;
        return p;
    }
    // Clicks `button` of tuning page `page`, made the active window first as
    // a person's click on it does; the window `opens` it opened, or nullptr.
    QWidget* PageButton(QWidget* page, const char* button, const char* opens) {
        if (!page)
            return nullptr;
        Reactivate(page);
        auto* b = page->findChild<QAbstractButton*>(QLatin1String(button));
        if (!b || !b->isEnabled() || !b->isVisible()) {
            ADD_FAILURE() << button << " of " << page->objectName().toStdString()
                          << " is not there, on and shown";
            return nullptr;
        }
        b->click();
        QApplication::processEvents();
        return platform::WindowFind(QLatin1String(opens));
    }
    // The dialog `name` opened from tuning page `page` by its button
    // `button`; with `varGain` the page's variable-gain box ticked first.
    template <class W>
    W* Via(QWidget* page, const char* button, const char* name, bool varGain = false) {
        if (!page)
            return nullptr;
        auto* check = page->findChild<QAbstractButton*>(QStringLiteral("Check1"));
        if (check && check->isChecked() != varGain) {
            Reactivate(page);
            check->click();
        }
        return qobject_cast<W*>(PageButton(page, button, name));
    }
    // The same from manual page `mode`.
    template <class W>
    W* FromManual(const char* button, const char* name, int mode = 1, bool varGain = false) {
        return Via<W>(ManualPage(mode), button, name, varGain);
    }
    // The parameter monitor from manual page 1's monitor button, with the
    // variable gains or without; where the page hides its variable-gain box
    // (the unit types) the hidden key shows it first. The amplifier in
    // control mode `code` as the control-mode word gives it (-1: leave it).
    QWidget* MonitorFromPage(bool varGain, int code = -1) {
        if (code >= 0) {
            const bool shifted = sslink::Sys().AmpType == 15 && sslink::Sys().ModelVariant == 1;
            SetHex(24, quint32(shifted ? code - 2 : code));
        }
        tuning::tunman_frm* p = ManualPage(1);
        if (!p)
            return nullptr;
        if (varGain && p->Check1->isHidden())
            KeyAt(p, sslink::HiddenKey());
        return Via<QWidget>(p, "Command11", varGain ? "ampprmoni1_frm" : "ampprmoni2_frm", varGain);
    }
    // Continuous writing of manual page `mode` switched on or off by its
    // button.
    void Online(bool on, int mode = 1) {
        if ((tuning::Tun().TunOnline == 1) != on)
            PageButton(ManualPage(mode), "Command9", "");
        if ((tuning::Tun().TunOnline == 1) != on)
            ADD_FAILURE() << "continuous writing did not turn " << (on ? "on" : "off");
    }
    // A button of a tuning dialog clicked.
    static void Press(QWidget* w, const char* button) {
        auto* b = w ? w->findChild<QAbstractButton*>(QLatin1String(button)) : nullptr;
        if (!b || !b->isEnabled()) {
            ADD_FAILURE() << button << " is not there or off";
            return;
        }
        b->click();
        QApplication::processEvents();
    }
    // `text` typed into `box` in place of what it held; the focus stays.
    static void TypeIn(QWidget* box, const QString& text) { testsupport::Type(box, text); }
    // `text` typed into `box`, then Tab to leave it.
    static void TypeTab(QWidget* box, const QString& text) {
        testsupport::Type(box, text);
        testsupport::KeyToFocus(Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Item `index` of list `combo` chosen as a person does: the list
    // focused and stepped there with the arrow keys (Home first); -1 leaves
    // nothing chosen, which only a page's own code can do, so it fails.
    static void Choose(QComboBox* combo, int index) {
        testsupport::FocusOn(combo);
        testsupport::KeyToFocus(Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            testsupport::KeyToFocus(Qt::Key_Down);
        QApplication::processEvents();
        if (combo->currentIndex() != index)
            ADD_FAILURE() << "list " << combo->objectName().toStdString() << " at "
                          << combo->currentIndex() << ", not " << index;
    }

    // The tuning-mode word of manual page `page` (1 or 2) on this type.
    static quint32 ManualWord(int page) {
        const int t = sslink::Sys().AmpType;
        const bool unit = t == 11 || t == 13;
        return page == 1 ? (unit ? 0x0004 : 0x030C) : (unit ? 0x0002 : 0x040C);
    }
    // Activates `w` again through the main window's area, as a user who
    // comes back to it from another window.
    static void Reactivate(QWidget* w) { testsupport::ActivateChild(w); }
    // Key `k` typed as a person does at window `w`: the main window and `w`
    // made the active ones, the key to whichever control of `w` has the focus.
    void KeyAt(QWidget* w, QKeyCombination k) {
        testsupport::ActivateAndFocus(main);
        testsupport::ActivateChild(w);
        QWidget* f = QApplication::focusWidget();
        if (!f || (f != w && !w->isAncestorOf(f))) {
            ADD_FAILURE() << "no control of " << w->objectName().toStdString() << " has the focus";
            return;
        }
        testsupport::KeyToFocus(k.key(), k.keyboardModifiers());
    }
    // Closes every loaded tuning window.
    void CloseAll() {
        for (const QString& n : Opened())
            platform::WindowUnload(n);
        QApplication::processEvents();
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
    QPointer<mainwin::mdimain_frm> main;
    int station = 0;
    int cautions = 0; // caution pages answered

  private:
    QTimer* caution_ = nullptr;
};

} // namespace tuntest
