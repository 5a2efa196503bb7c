// The trigger setting dialog: source, level (a whole number of the
// amplifier's raw steps), edge, position and, on the multi-axis types, the
// axis of the source.
#include "graph/graph2.h"
#include "graph/graphdlgs.h"
#include "graph/graphstate.h"
#include "graph/scaleentry.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/entryleft.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace graph {

namespace {

// Restores the cursor in the destructor, so a normal exit and an exception from the enclosed work
// both end the wait display.
struct GraphtriggerWaitCursor {
    GraphtriggerWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~GraphtriggerWaitCursor() { QApplication::restoreOverrideCursor(); }
};

QLabel* GraphtriggerLabel(QWidget* p, int x, int y, int w = 76, int h = 18) {
    auto* l = new QLabel(p);
    l->setGeometry(x, y, w, h);
    return l;
}
QComboBox* GraphtriggerList(QWidget* p, int x, int y, int w) {
    auto* c = new QComboBox(p);
    c->setGeometry(x, y, w, 22);
    return c;
}

// A number as the user types it: the locale's form first, then the form
// with "." that the data files use.
bool ParseNumber(const QString& text, double& v) {
    // v is overwritten even when the result is false, so callers must test the result before using
    // it. The finite check keeps texts such as "inf" or "nan" out of the level arithmetic.
    const QString t = text.trimmed();
    bool ok = false;
    v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v);
}

// The decimal text of a single-precision number, as the box shows levels.
QString SingleText(float v) {
    // Seven digits of a float hide the tail of the step arithmetic: 3 steps of a 0.1 scale give
    // 0.3000000045 as a double but show as 0.3. Group separators are left out.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    if (v == 0)
        v = 0; // no "-0"
    return l.toString(double(v), 'g', 7);
}

// Shows the model's level with up to 15 digits, where SingleText would cut it to seven.
QString DoubleText(double v) {
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

} // namespace

// Only creates the widgets. Texts, lists and the current trigger come from Form_Load, which has to
// succeed before the dialog is of use.
graph2Trigger_frm::graph2Trigger_frm(graph2_frm& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("graph2Trigger_frm"));
    setModal(true);
    Build();
}

void graph2Trigger_frm::Build() {
    setFixedSize(330, 236);
    lblTrgJK = GraphtriggerLabel(this, 12, 12);
    Combo1 = GraphtriggerList(this, 96, 8, 150);
    lblTriggrt[0] = GraphtriggerLabel(this, 12, 46);
    CmbSource = GraphtriggerList(this, 96, 42, 220);
    lblTriggrt[1] = GraphtriggerLabel(this, 12, 80);
    CmbLevel = GraphtriggerList(this, 96, 76, 120);
    // The box has a line edit only once it is editable, so this comes before the textEdited
    // connection below.
    CmbLevel->setEditable(true);
    ScaleBoxSetUp(CmbLevel); // typed as typed, never added to the list
    LblUnit = GraphtriggerLabel(this, 222, 80, 96);
    lblTriggrt[2] = GraphtriggerLabel(this, 12, 120);
    for (int i = 0; i < 2; ++i) {
        cmdUpDown[size_t(i)] = new QPushButton(this);
        cmdUpDown[size_t(i)]->setGeometry(96 + 40 * i, 110, 36, 36);
        cmdUpDown[size_t(i)]->setIconSize(QSize(24, 24));
        cmdUpDown[size_t(i)]->setAutoDefault(false);
        connect(cmdUpDown[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { cmdUpDown_Click(i); }));
    }
    lblTriggrt[3] = GraphtriggerLabel(this, 12, 162);
    CmbPosition = GraphtriggerList(this, 96, 158, 64);
    lblTriggrt[4] = GraphtriggerLabel(this, 166, 162, 30);
    BtnOK = new QPushButton(this);
    BtnOK->setGeometry(134, 198, 88, 28);
    BtnOK->setAutoDefault(false); // Enter in the level box runs the level check only
    BtnCancel = new QPushButton(this);
    BtnCancel->setGeometry(230, 198, 88, 28);
    BtnCancel->setAutoDefault(false);
    connect(BtnOK, &QPushButton::clicked, this,
            platform::Slot(this, &graph2Trigger_frm::BtnOK_Click));
    connect(BtnCancel, &QPushButton::clicked, this,
            platform::Slot(this, &graph2Trigger_frm::BtnCancel_Click));
    // activated fires for a user's choice, not for setCurrentIndex. Code that refills the list
    // therefore calls CmbSource_Click itself.
    connect(CmbSource, &QComboBox::activated, this,
            platform::Slot(this, &graph2Trigger_frm::CmbSource_Click));
    CmbSource->installEventFilter(this);
    // Keys and focus reach the editable box itself (it hands them to its
    // line edit directly): the level's handlers sit on the box.
    CmbLevel->installEventFilter(this);
    // textEdited reports typing only, not setEditText. Any typing lifts the remembered refusal, so
    // the same bad text typed again is checked and reported anew.
    connect(CmbLevel->lineEdit(), &QLineEdit::textEdited, this,
            platform::Slot([this] { refused_ = false; }));
}

bool graph2Trigger_frm::MultiAxis() const {
    const int t = sslink::Sys().AmpType;
    return t == 12 || t == 13;
}

// False means the dialog could not be set up. Exceptions end here as a message.
bool graph2Trigger_frm::Form_Load() {
    try {
        return SetUp();
    } catch (const sslink::RunError& e) {
        sslink::MsgShow(QStringLiteral("0039"), QString::number(e.number()), 48);
    } catch (const std::exception& e) {
        sslink::MsgShow(QStringLiteral("0039"), QString::fromLocal8Bit(e.what()), 48);
    }
    // An exception leaves SetUp before it clears GraphBusy, so the flag is cleared here too.
    Graph().GraphBusy = 0;
    return false;
}

// Fills the dialog from the shared texts, the tables and the owner's model. The model is only read
// here; BtnOK_Click writes it.
bool graph2Trigger_frm::SetUp() {
    GraphShared& g = Graph();
    const clsGraph2& m = *owner_.m_clsGraph2;
    sslink::SetFormFont(this, 0);
    QIcon up, down;
    up.addPixmap(g.GraphPic[1], QIcon::Disabled);
    down.addPixmap(g.GraphPic[3], QIcon::Disabled);
    cmdUpDown[0]->setIcon(up);
    cmdUpDown[1]->setIcon(down);
    const auto& T = g.TrgSelText;
    setWindowTitle(T[0]);
    // Texts 1 to 5 go to the five labels. Text 6 is the source list's "no trigger" entry, and 7
    // and 8 are the buttons.
    for (int i = 0; i < 5; ++i)
        lblTriggrt[size_t(i)]->setText(T[size_t(i + 1)]);
    BtnOK->setText(T[7]);
    BtnCancel->setText(T[8]);
    const bool multi = MultiAxis();
    lblTrgJK->setVisible(multi);
    Combo1->setVisible(multi);
    if (multi) {
        lblTrgJK->setText(g.ChSelText[13]);
        std::vector<std::pair<QString, int>> axes;
        bool ok = false;
        {
            GraphtriggerWaitCursor wait;
            ok = AxisEntries(axes);
        }
        // Without the axis list no station could be chosen, so the opening is given up and
        // GraphDlgFail tells the rest of the program.
        if (!ok) {
            g.GraphDlgFail = true;
            g.GraphBusy = 0;
            return false;
        }
        Combo1->clear();
        // The blank entry carries station -1, which BtnOK_Click refuses, so the user must pick an
        // axis.
        Combo1->addItem(QStringLiteral(" "), -1);
        for (const auto& [text, sta] : axes)
            Combo1->addItem(text, sta);
        Combo1->setCurrentIndex(0);
        // The earlier axis is found by the text in the owner's label, since its list position may
        // have changed. The position is then stored afresh; with no match the blank entry stays
        // selected.
        if (g.TrgStaSel[0] != -1) {
            const int i = Combo1->findText(owner_.LblTrgJK->text(), Qt::MatchExactly);
            if (i >= 0) {
                Combo1->setCurrentIndex(i);
                g.TrgStaSel[1] = i;
            }
        }
    }
    // The list must be filled first, because CmbSource_Click sets up level, unit and enabling from
    // the selected entry.
    TrigSrcListFill(false);
    CmbSource_Click();
    EdgeUpSel = m.TrigUp;
    cmdUpDown_Click(m.TrigUp ? 0 : 1);
    CmbPosition->clear();
    for (int p = 10; p <= 90; p += 10)
        CmbPosition->addItem(QString::number(p), p);
    // A position that is none of the list's (a loaded file) shows the first.
    const int i = m.TrigPos == -1 ? 0 : CmbPosition->findText(QString::number(m.TrigPos));
    CmbPosition->setCurrentIndex(std::max(i, 0));
    g.GraphBusy = 0;
    return true;
}

// Each entry's data is the source id: -1 for none, 0 to 255 for an analog channel code, 1000
// upward for inputs and 2000 upward for outputs. The signal tables hold at most 256 records each,
// so the ranges cannot meet.
void graph2Trigger_frm::TrigSrcListFill(bool showHidden) {
    const GraphShared& g = Graph();
    const clsGraph2& m = *owner_.m_clsGraph2;
    CmbSource->clear();
    CmbSource->addItem(g.TrgSelText[6], -1);
    for (int id = 0; id <= 255; ++id) {
        if (g.AnaChTbl[size_t(id)].ChName.isEmpty())
            continue;
        // Code 131 is listed only on request or when it is already the model's source. Without the
        // second case the lookup below would miss it and show no trigger.
        if (id == 131 && !showHidden && m.TrigSrc != 131)
            continue;
        CmbSource->addItem(g.AnaChTbl[size_t(id)].ChName, id);
    }
    for (size_t i = 0; i < g.DiSigList.size(); ++i)
        CmbSource->addItem(g.DiSigList[i].SigName, 1000 + int(i));
    for (size_t i = 0; i < g.DoSigList.size(); ++i)
        CmbSource->addItem(g.DoSigList[i].SigName, 2000 + int(i));
    // A source the tables no longer name shows as no trigger.
    const int i = CmbSource->findData(m.TrigSrc);
    CmbSource->setCurrentIndex(i >= 0 ? i : 0);
}

// An empty list, or one without a selection, counts as no trigger, like the first entry's -1.
int graph2Trigger_frm::SourceId() const {
    return CmbSource->currentIndex() < 0 ? -1 : CmbSource->currentData().toInt();
}

// Rebuilds whatever depends on the source. Only an analog source has a level; a digital one still
// has edge and position, and no source disables all three.
void graph2Trigger_frm::CmbSource_Click() {
    const GraphShared& g = Graph();
    const clsGraph2& m = *owner_.m_clsGraph2;
    const int id = SourceId();
    CmbLevel->clear();
    LblUnit->clear();
    refused_ = false;
    const bool analog = id >= 0 && id <= 999;
    CmbLevel->setEnabled(analog);
    CmbPosition->setEnabled(id != -1);
    for (QPushButton* b : cmdUpDown)
        b->setEnabled(id != -1);
    if (!analog)
        return;
    // The analog id range runs to 999 but the table has 256 entries, so the index is capped.
    const AnaChRec& a = g.AnaChTbl[size_t(std::min(id, 255))];
    // An empty piece is kept inside the list but dropped at its end: "1", tab, "2", tab gives two
    // entries. An empty list text splits into one empty piece and so gives none.
    const QStringList pieces = a.LevList.split('\t');
    for (int i = 0; i < pieces.size(); ++i)
        if (i + 1 < pieces.size() || !pieces[i].isEmpty())
            CmbLevel->addItem(pieces[i]);
    // A level held by the model goes before the list's first entry.
    CmbLevel->setEditText(m.TrigLev ? DoubleText(m.TrigLevVal)
                                    : (CmbLevel->count() > 0 ? CmbLevel->itemText(0) : QString()));
    LblUnit->setText(a.ChUnit);
}

// Index 0 is the rising edge, 1 the falling one. Pictures 0 and 1 are the up arrow on and off, 2
// and 3 the down arrow on and off; a disabled button shows its off picture.
void graph2Trigger_frm::cmdUpDown_Click(int index) {
    const GraphShared& g = Graph();
    const bool rising = index == 0;
    QIcon upNew, downNew;
    upNew.addPixmap(g.GraphPic[rising ? 0 : 1], QIcon::Normal);
    upNew.addPixmap(g.GraphPic[1], QIcon::Disabled);
    downNew.addPixmap(g.GraphPic[rising ? 3 : 2], QIcon::Normal);
    downNew.addPixmap(g.GraphPic[3], QIcon::Disabled);
    cmdUpDown[0]->setIcon(upNew);
    cmdUpDown[1]->setIcon(downNew);
    cmdUpDown[0]->setProperty("picture", rising ? "GraphUpOn.bmp" : "GraphUpOff.bmp");
    cmdUpDown[1]->setProperty("picture", rising ? "GraphDwnOff.bmp" : "GraphDwnOn.bmp");
    // Held in the dialog until OK, so Cancel leaves the model's edge alone.
    EdgeUpSel = rising;
}

// Checks the typed level and rewrites it as a whole number of raw steps. Sources without a level
// pass, and so does a call made while the message is up, since the message itself takes the focus
// away.
bool graph2Trigger_frm::LevelCheck() {
    const int id = SourceId();
    if (id < 0 || id > 999 || checking_)
        return true;
    const QString text = CmbLevel->currentText();
    if (refused_ && text == refusedText_)
        return false; // refused already; the box has the focus back
    const float scale = Graph().AnaChTbl[size_t(std::min(id, 255))].ChScale;
    double v = 0;
    // A channel without a scale takes no level (its raw count is undefined).
    const bool number = ParseNumber(text, v);
    const double raw = scale != 0 ? v / double(scale) : 0;
    // The raw count must fit a signed 16-bit number, tested before rounding. With scale 0.5, a
    // typed 10.3 is raw 20.6; rounded to 21 steps, the box then shows 10.5.
    if (number && scale != 0 && std::isfinite(raw) && raw >= -32768 && raw <= 32767) {
        const double n = Nearest(raw);
        CmbLevel->setEditText(SingleText(float(n * double(scale))));
        return true;
    }
    checking_ = true;
    sslink::MsgShow(QStringLiteral("0014"), QString(), 48);
    checking_ = false;
    // Remembering the refused text stops a second message when the focus leaves the box again with
    // nothing changed.
    refused_ = true;
    refusedText_ = text;
    CmbLevel->setFocus();
    CmbLevel->lineEdit()->selectAll();
    return false;
}

// Watches the source list for the hidden key and the level box for focus and Enter. Events not
// consumed here go on to QDialog.
bool graph2Trigger_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (o == CmbSource && e->type() == QEvent::KeyPress &&
            IsHiddenKey(static_cast<QKeyEvent*>(e))) {
            // Refilling selects the model's source again, so the dependent fields are set up anew.
            TrigSrcListFill(true);
            CmbSource_Click();
            return true;
        }
        if (o == CmbLevel) {
            switch (e->type()) {
            // The box is the timer's context object, so a pending selection is dropped if the box
            // is destroyed first.
            case QEvent::FocusIn:
                // After the click that gave the focus has placed the caret.
                QTimer::singleShot(0, CmbLevel, platform::Slot([box = CmbLevel] {
                                       box->lineEdit()->selectAll();
                                   }));
                break;
            case QEvent::FocusOut:
                // Not when its own list opens.
                if (platform::EntryLeft(o, e))
                    LevelCheck();
                break;
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(e)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    LevelCheck();
                    // Consumed, so Enter goes no further than the level check.
                    return true;
                }
                break;
            }
            default:
                break;
            }
        }
        return QDialog::eventFilter(o, e);
    });
}

void graph2Trigger_frm::BtnOK_Click() {
    GraphShared& g = Graph();
    clsGraph2& m = *owner_.m_clsGraph2;
    const int src = SourceId();
    const bool level = CmbLevel->isEnabled();
    // Every check before anything is written: a refused OK leaves the model,
    // the trigger station and the stored settings as they were.
    double v = 0;
    // LevelCheck runs first because it rewrites the text. v is then parsed from the rounded level,
    // 10.5 in place of a typed 10.3, so model and display agree.
    if (level && (!LevelCheck() || !ParseNumber(CmbLevel->currentText(), v))) {
        CmbLevel->setFocus();
        return;
    }
    const bool multi = MultiAxis();
    // -1 stands for the blank entry, for no selection and for types without axes. Only the
    // multi-axis types are refused for it, even when no trigger source is chosen.
    const int station = multi && Combo1->currentIndex() >= 0 ? Combo1->currentData().toInt() : -1;
    if (multi && station == -1) {
        Combo1->setFocus();
        sslink::MsgShow(QString::fromLatin1(sslink::Sys().AmpType == 12 ? "0183" : "0149"),
                        QString(), 48);
        return;
    }
    m.TrigSrc = src;
    m.TrigLev = level;
    m.TrigLevVal = level ? v : 0;
    m.TrigUp = EdgeUpSel;
    // A trigger without a source is stored with position -1, which SetUp shows as the first list
    // entry.
    m.TrigPos = src == -1 ? -1 : CmbPosition->currentData().toInt();
    if (multi)
        g.TrgStaSel = {station, Combo1->currentIndex()};
    const int type = sslink::Sys().AmpType;
    // Type 12, for example, uses record 2. Other types have no record, so their trigger lives in
    // the model only.
    if (type >= 10 && type <= 15) {
        GraphSetRec& r = g.GraphSetTbl[size_t(type - 10)];
        r.SetFlag[1] = 1;
        if (multi)
            r.TrgStaText = {QString::number(station), QString::number(Combo1->currentIndex())};
        r.TrgSrcText = QString::number(src);
        // The record holds truth values as -1 and 0, here and for the edge.
        r.TrgLevOn = m.TrigLev ? -1 : 0;
        r.TrgLevVal = m.TrigLevVal;
        r.TrgPosText = QString::number(m.TrigPos);
        r.TrgUp = m.TrigUp ? -1 : 0;
    }
    sslink::LabelClear(owner_.lblFileName);
    // Set before the dialog closes, so the flag is already right when the caller resumes.
    m_bCancel = false;
    QDialog::accept();
}

void graph2Trigger_frm::BtnCancel_Click() {
    reject();
}

// Escape and the window's close button also end in reject, so each way of cancelling sets
// m_bCancel.
void graph2Trigger_frm::reject() {
    platform::Caught([&] {
        m_bCancel = true;
        QDialog::reject();
    });
}

} // namespace graph
