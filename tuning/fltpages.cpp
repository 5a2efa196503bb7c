/*
 * Runs two dialogs that show and edit the same three filter words, with the shared controls and
 * display logic in FilterPage. fltset_frm takes the words from tuning cache entries 9 to 11 while
 * loading and stores them back there, passing them to TunWrite only when TunOnline is 1. nfset_frm
 * reads them over the link when it is activated, keeps them as read, and writes the new words
 * straight back. In both, the lists must be filled by Init before a word is shown, because showing
 * a word selects list items by index.
 */
#include "tuning/fltpages.h"

#include "link/dataitem.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "tuning/filterword.h"
#include "tuning/tuning.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPointer>

namespace tuning {

using sslink::Sys;

namespace {

// Returns a reference, so assigning to the result changes the tuning cache itself.
QString& FltpagesVal(int entry) {
    return Sys().TunVal[size_t(entry)];
}

// Form_Activate takes an empty result as a failed read.
QString AnaRead(int entry) {
    QByteArray fmt, digits;
    return sslink::DataRead("05", sslink::AnaNo(entry), fmt, digits);
}

void AnaWrite(int entry, const QString& value) {
    sslink::DataWrite("0", sslink::AnaNo(entry), value);
}

// Machine-analyser table entries of the three words.
constexpr int kAnaAdaptive = 3, kAnaFilter1 = 4, kAnaFilter2 = 5;

} // namespace

// The labels differ in name between the two pages, so their names come in through `n`, while the
// check boxes and combo boxes have fixed names that FltChkRule is given.
FilterPage::FilterPage(const QString& name, const Names& n) : names_(n) {
    setObjectName(name);
    grid_ = new QGridLayout(this);
    grid_->setSizeConstraint(QLayout::SetFixedSize);
    auto add = [this](QWidget* w, int row, int col) {
        grid_->addWidget(w, row, col);
        return w;
    };
    // Filter 1.
    Check2 = NewCheck(QStringLiteral("Check2"));
    grid_->addWidget(Check2, 0, 0, 1, 3);
    Combo3 = NewCombo(QStringLiteral("Combo3"));
    Combo4 = NewCombo(QStringLiteral("Combo4"));
    add(NewLabel(n.freq1), 1, 0);
    add(Combo3, 1, 1);
    add(NewLabel(n.hz1), 1, 2);
    add(NewLabel(n.depth1), 2, 0);
    add(Combo4, 2, 1);
    add(NewLabel(n.db1), 2, 2);
    // Filter 2.
    Check3 = NewCheck(QStringLiteral("Check3"));
    grid_->addWidget(Check3, 3, 0, 1, 2);
    Picture5 = NewLabel(QStringLiteral("Picture5"));
    // The picture spans rows 3 to 5 and columns 2 to 3, overlapping the column of the unit labels;
    // right alignment together with the stretch on column 3 keeps it to the far side.
    grid_->addWidget(Picture5, 3, 2, 3, 2, Qt::AlignRight | Qt::AlignVCenter);
    Combo5 = NewCombo(QStringLiteral("Combo5"));
    Combo6 = NewCombo(QStringLiteral("Combo6"));
    add(NewLabel(n.freq2), 4, 0);
    add(Combo5, 4, 1);
    add(NewLabel(n.hz2), 4, 2);
    add(NewLabel(n.depth2), 5, 0);
    add(Combo6, 5, 1);
    add(NewLabel(n.db2), 5, 2);
    // Adaptive vibration suppression.
    Check4 = NewCheck(QStringLiteral("Check4"));
    grid_->addWidget(Check4, 6, 0, 1, 3);
    Combo2 = NewCombo(QStringLiteral("Combo2"));
    add(NewLabel(n.sens), 7, 0);
    add(Combo2, 7, 1);
    Check5 = NewCheck(QStringLiteral("Check5"));
    grid_->addWidget(Check5, 7, 2, 1, 2);
    for (QComboBox* c : {Combo2, Combo3, Combo4, Combo5, Combo6})
        c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    // The clicked signal comes from the user's action and not from setChecked, so code that
    // changes a box has to run the rule itself, as SetCheck does.
    for (QCheckBox* c : {Check2, Check3, Check4})
        connect(c, &QCheckBox::clicked, this,
                platform::Slot([this, c] { FltChkRule(this, c->objectName()); }));
    grid_->setColumnStretch(3, 1);
}

// Fills the four filter lists and leaves them without a selection. Clearing first keeps a repeated
// call from doubling the items, and index -1 is what the OK handlers test to find a choice that
// was never made.
void FilterPage::Init() {
    const QStringList freq = NotchFreqList();
    const QStringList depth = NotchDepthList();
    for (QComboBox* c : {Combo3, Combo5}) {
        c->clear();
        for (int i = 0; i < freq.size(); ++i)
            c->addItem(freq[i], i);
        // Needed because a combo box selects its first item by itself when items are added to an
        // empty list.
        c->setCurrentIndex(-1);
    }
    for (QComboBox* c : {Combo4, Combo6}) {
        c->clear();
        for (int i = 0; i < depth.size(); ++i)
            c->addItem(depth[i], i);
        c->setCurrentIndex(-1);
    }
}

// Runs the rule only when the state really changes. A box that already matches gets no rule call,
// which is why the pages also call ApplyRules while loading.
void FilterPage::SetCheck(QCheckBox* box, bool on) {
    if (box->isChecked() == on)
        return;
    box->setChecked(on);
    FltChkRule(this, box->objectName());
}

// Unpacks the word before touching any control, so a refused word leaves the display as it was.
// "0207" checks the box and selects frequency item 6 (code 7) and depth item 2. "0100" clears the
// box, selects depth item 1 and leaves the frequency selection unchanged.
void FilterPage::ShowNotch(const QString& word, QCheckBox* check, QComboBox* freq,
                           QComboBox* depth) {
    const NotchWord w = NotchUnpack(word);
    if (w.On()) {
        SetCheck(check, true);
        freq->setCurrentIndex(w.code - 1);
    } else {
        SetCheck(check, false);
    }
    depth->setCurrentIndex(w.depth);
}

void FilterPage::ShowAdapt(const QString& word) {
    const AdaptWord a = AdaptUnpack(word);
    // The mode digit sets two boxes: 0 clears both, 1 checks Check4 alone, 2 checks both. Another
    // digit changes neither, but the sensitivity is still selected below.
    if (a.mode == u'0') {
        SetCheck(Check4, false);
        SetCheck(Check5, false);
    } else if (a.mode == u'1') {
        SetCheck(Check4, true);
        SetCheck(Check5, false);
    } else if (a.mode == u'2') {
        SetCheck(Check4, true);
        SetCheck(Check5, true);
    }
    Combo2->setCurrentIndex(a.sensitivity);
}

void FilterPage::ApplyRules() {
    for (const char* n : {"Check2", "Check3", "Check4"})
        FltChkRule(this, QLatin1String(n));
}

// Gathers the filter 2 controls together with their four labels, so that hiding them in
// nfset_frm::Form_Load and showing them again in Form_KeyDown cover the same set. A control added
// to filter 2 belongs in this list too.
QWidgetList FilterPage::Filter2Group() const {
    QWidgetList g{Check3, Picture5, Combo5, Combo6};
    for (const QString& n : {names_.freq2, names_.hz2, names_.depth2, names_.db2})
        g << L(n);
    return g;
}

// Makes the filter 2 controls visible again on types 11 and 13 when the hidden key is pressed. It
// returns false for other keys and types, and true once it has acted.
bool FilterPage::Form_KeyDown(QKeyEvent* e) {
    if (!IsHiddenKey(e) || !TypeIn({11, 13}))
        return false;
    // The page may be destroyed during ChkParaBlock, so its members are touched afterwards only if
    // the guarded pointer still holds.
    QPointer<FilterPage> self(this);
    ChkParaBlock();
    if (self)
        for (QWidget* w : Filter2Group())
            w->setVisible(true);
    return true;
}

// ---- fltset_frm -------------------------------------------------------------

fltset_frm::fltset_frm()
    : FilterPage(QStringLiteral("fltset_frm"),
                 {QStringLiteral("Label11"), QStringLiteral("Label5"), QStringLiteral("Label12"),
                  QStringLiteral("Label13"), QStringLiteral("Label3"), QStringLiteral("Label4"),
                  QStringLiteral("Label6"), QStringLiteral("Label14"), QStringLiteral("Label2")}) {
    Check1 = NewCheck(QStringLiteral("Check1(0)"));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    // Rows 0 to 7 are taken by the shared controls, so this page's own start at row 8.
    grid_->addWidget(line, 8, 0, 1, 4);
    grid_->addWidget(Check1, 9, 0, 1, 4);
    AddOkCancel(grid_);
    KeyPreview();
}

// Returns false only when the texts cannot be loaded. An exception is reported and the result is
// still true.
bool fltset_frm::Form_Load() {
    try {
        sslink::SetFormFont(this, 0);
        if (!LoadTexts("8001", "81"))
            return false;
        setWindowTitle(T(1));
        Check2->setText(T(2));
        Check3->setText(T(3));
        Check4->setText(T(4));
        Check1->setText(T(5));
        L(QStringLiteral("Label11"))->setText(T(6));
        L(QStringLiteral("Label5"))->setText(T(7));
        L(QStringLiteral("Label12"))->setText(T(8));
        L(QStringLiteral("Label13"))->setText(T(8));
        L(QStringLiteral("Label3"))->setText(T(9));
        L(QStringLiteral("Label4"))->setText(T(9));
        L(QStringLiteral("Label6"))->setText(T(10));
        L(QStringLiteral("Label14"))->setText(T(10));
        L(QStringLiteral("Label2"))->setText(T(11));
        Combo2->clear();
        Combo2->addItem(T(12), 0);
        Combo2->addItem(T(13), 1);
        Combo2->setCurrentIndex(-1);
        Check5->setText(T(14));
        PicLoad(Picture5, sslink::Link().SysPath + QStringLiteral("11g05.bmp"));
        Init();
        DialogBorder();
        sslink::FormCenter(this);
        ShowNotch(FltpagesVal(9), Check2, Combo3, Combo4);
        ShowNotch(FltpagesVal(10), Check3, Combo5, Combo6);
        ShowAdapt(FltpagesVal(11));
        // Digit 3 of the adaptive word has its own box on this page, checked when the digit is
        // "0". ShowAdapt does not deal with it.
        Check1->setChecked(FltpagesVal(11).mid(2, 1) == QLatin1String("0"));
        // Brings the dependent controls into line even where SetCheck found a box already in the
        // right state and skipped its rule.
        ApplyRules();
        SetTuneLayout(this);
    } catch (const std::exception& e) {
        ReportErrNo(e);
    }
    return true;
}

// Index 1 closes the page without storing, and index 0 stores the choices. A missing selection
// shows its message and an exception is reported; both return early, so the page stays open for
// correction.
void fltset_frm::Command1_Click(int index) {
    if (index == 1) {
        platform::WindowUnload(this);
        return;
    }
    if (index != 0)
        return;
    QPointer<fltset_frm> self(this);
    try {
        QString& e11 = FltpagesVal(11);
        // The checks and edits below index into this word, so it must have four digits first.
        // `e11` refers to the cache entry, so each assignment to it is stored at once.
        RequireWord(e11);
        e11[2] = Check1->isChecked() ? u'0' : u'1';
        struct Filter {
            QCheckBox* check;
            QComboBox *freq, *depth;
            int entry;
            const char *noFreq, *noDepth;
        };
        for (const Filter& f : {Filter{Check2, Combo3, Combo4, 9, "0104", "0105"},
                                Filter{Check3, Combo5, Combo6, 10, "0106", "0107"}}) {
            if (!f.check->isChecked()) {
                // Switching a filter off here stores all zeros, so its depth code is not kept.
                FltpagesVal(f.entry) = QStringLiteral("0000");
                continue;
            }
            if (f.freq->currentIndex() < 0) {
                sslink::MsgShow(QLatin1String(f.noFreq), QString(), 0);
                return;
            }
            if (f.depth->currentIndex() < 0) {
                sslink::MsgShow(QLatin1String(f.noDepth), QString(), 0);
                return;
            }
            // The first digit is written as 0 on this page, unlike nfset_frm, which carries over
            // the one it read. Depth item 2 and frequency item 6 give "0207"; the + 1 is there
            // because code 0 means off.
            FltpagesVal(f.entry) =
                NotchPack(u'0', f.depth->currentIndex(), f.freq->currentIndex() + 1);
        }
        if (Check4->isChecked()) {
            if (Combo2->currentIndex() < 0) {
                sslink::MsgShow("0108", QString(), 0);
                return;
            }
            // Digits 3 and 4 are carried over, so the low-pass choice stored above survives. With
            // sensitivity item 1, Check5 clear and "0010" in the entry, the result is "1110".
            e11 = QString::number(Combo2->currentIndex()) + (Check5->isChecked() ? u'2' : u'1') +
                  e11.mid(2, 2);
        } else {
            // Only the mode digit becomes 0; the sensitivity stays for the next time, so "1200"
            // turns into "1000".
            e11 = e11.left(1) + u'0' + e11.mid(2, 2);
        }
        // Sending waits until all three entries are complete. When TunOnline is not 1 the choices
        // stay in the cache alone.
        if (Tun().TunOnline == 1)
            for (int e : {9, 10, 11})
                TunWrite(e, FltpagesVal(e));
    } catch (const std::exception& e) {
        ReportErrNo(e);
        return;
    }
    // The page may already have been destroyed during a call above, and then there is nothing left
    // to unload.
    if (self)
        platform::WindowUnload(self);
}

// ---- nfset_frm --------------------------------------------------------------

nfset_frm::nfset_frm()
    : FilterPage(
          QStringLiteral("nfset_frm"),
          {QStringLiteral("Label1(0)"), QStringLiteral("Label1(1)"), QStringLiteral("Label2(0)"),
           QStringLiteral("Label2(1)"), QStringLiteral("Label3(0)"), QStringLiteral("Label3(1)"),
           QStringLiteral("Label4(0)"), QStringLiteral("Label4(1)"), QStringLiteral("Label5")}) {
    // There is no low-pass box on this page, so digit 3 of the adaptive word passes through
    // unchanged when it is written back.
    AddOkCancel(grid_);
    KeyPreview();
}

// Prepares texts, lists and layout but shows no filter values; those arrive in Form_Activate. As
// in fltset_frm, false means only that the texts could not be loaded.
bool nfset_frm::Form_Load() {
    try {
        sslink::SetFormFont(this, 0);
        if (!LoadTexts("8401", "85"))
            return false;
        setWindowTitle(T(1));
        Check2->setText(T(2));
        Check3->setText(T(3));
        Check4->setText(T(4));
        for (int i = 0; i < 2; ++i) {
            L(QStringLiteral("Label1(%1)").arg(i))->setText(T(5 + i));
            L(QStringLiteral("Label2(%1)").arg(i))->setText(T(7));
            L(QStringLiteral("Label3(%1)").arg(i))->setText(T(8));
            L(QStringLiteral("Label4(%1)").arg(i))->setText(T(9));
        }
        L(QStringLiteral("Label5"))->setText(T(10));
        Combo2->clear();
        Combo2->addItem(T(11), 0);
        Combo2->addItem(T(12), 1);
        Combo2->setCurrentIndex(-1);
        Check5->setText(T(13));
        PicLoad(Picture5, sslink::Link().SysPath + QStringLiteral("11g05.bmp"));
        Init();
        DialogBorder();
        sslink::FormCenter(this);
        ApplyRules();
        // On types 11 and 13 filter 2 starts out hidden, until Form_KeyDown shows it.
        if (TypeIn({11, 13}))
            for (QWidget* w : Filter2Group())
                w->setVisible(false);
    } catch (const std::exception& e) {
        ReportErrText(e);
    }
    return true;
}

// Reads filter 1, filter 2 and the adaptive word in turn. Each read is skipped if the one before
// came back empty or the page has gone, so testing `adapt` alone further down covers a failure of
// any of the three.
void nfset_frm::Form_Activate() {
    QPointer<nfset_frm> self(this);
    QString f1, f2, adapt;
    f1 = AnaRead(kAnaFilter1);
    if (self && !f1.isEmpty())
        f2 = AnaRead(kAnaFilter2);
    if (self && !f2.isEmpty())
        adapt = AnaRead(kAnaAdaptive);
    if (!self)
        return;
    if (adapt.isEmpty()) {
        // The link has shown why; the page has nothing to show.
        platform::WindowUnload(this);
        return;
    }
    // The words are kept as read because Command1_Click needs their digits that no control shows.
    Filter1Value = f1;
    Filter2Value = f2;
    AdaptiveValue = adapt;
    try {
        ShowNotch(f1, Check2, Combo3, Combo4);
        ShowNotch(f2, Check3, Combo5, Combo6);
        ShowAdapt(adapt);
    } catch (const std::exception& e) {
        ReportErrText(e);
    }
}

// Index 1 closes without writing. Index 0 builds each word from the controls and the word read
// earlier, sending filter 1, filter 2 and the adaptive word in that order; the tuning cache is not
// involved.
void nfset_frm::Command1_Click(int index) {
    if (index == 1) {
        platform::WindowUnload(this);
        return;
    }
    if (index != 0)
        return;
    QPointer<nfset_frm> self(this);
    try {
        if (TypeIn({11, 13})) {
            // The page can disappear while the caution is shown, hence the check before its
            // members are used.
            ShowWriteCaution();
            if (!self)
                return;
        }
        // All three words are checked before the first write, so a malformed one raises an error
        // with nothing sent, and the digit access below stays in range.
        RequireWord(Filter1Value);
        RequireWord(Filter2Value);
        RequireWord(AdaptiveValue);
        struct Filter {
            QCheckBox* check;
            QComboBox *freq, *depth;
            int entry;
            QString read, off;
            const char *noFreq, *noDepth;
        };
        // Filter 1 off keeps the amplifier's first digit, filter 2 off is
        // all zeros.
        const Filter filters[] = {
            {Check2, Combo3, Combo4, kAnaFilter1, Filter1Value, Filter1Value.left(1) + "000",
             "0104", "0105"},
            {Check3, Combo5, Combo6, kAnaFilter2, Filter2Value, QStringLiteral("0000"), "0106",
             "0107"},
        };
        for (const Filter& f : filters) {
            // Starts from the word for a filter that is off. A filter 1 word read as "1207" then
            // becomes "1000", while filter 2 becomes "0000".
            QString value = f.off;
            if (f.check->isChecked()) {
                if (f.freq->currentIndex() < 0) {
                    sslink::MsgShow(QLatin1String(f.noFreq), QString(), 0);
                    return;
                }
                if (f.depth->currentIndex() < 0) {
                    sslink::MsgShow(QLatin1String(f.noDepth), QString(), 0);
                    return;
                }
                // The first digit comes from the word that was read: "1207" with depth item 1 and
                // frequency item 14 becomes "110F".
                value = NotchPack(f.read[0], f.depth->currentIndex(), f.freq->currentIndex() + 1);
            }
            AnaWrite(f.entry, value);
            // A write may also end with the page destroyed, and the next round would use its
            // controls.
            if (!self)
                return;
        }
        QString adapt;
        if (Check4->isChecked()) {
            if (Combo2->currentIndex() < 0) {
                sslink::MsgShow("0108", QString(), 0);
                return;
            }
            adapt = QString::number(Combo2->currentIndex()) + (Check5->isChecked() ? u'2' : u'1') +
                    AdaptiveValue.mid(2, 2);
        } else {
            // Off clears the mode digit only, so the sensitivity and the last two digits go back
            // as they were read.
            adapt = AdaptiveValue.left(1) + u'0' + AdaptiveValue.mid(2, 2);
        }
        AnaWrite(kAnaAdaptive, adapt);
    } catch (const std::exception& e) {
        ReportErrText(e);
        return;
    }
    if (self)
        platform::WindowUnload(self);
}

} // namespace tuning
