// The channel selection dialog: two analog channels, four digital signals,
// their colours and, on the multi-axis types, the axis each is sampled on.
#include "graph/graph2.h"
#include "graph/graphdlgs.h"
#include "graph/graphstate.h"
#include "link/cmdtable.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "platform/caught.h"
#include "platform/registry.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <vector>

namespace graph {

namespace {

// The dialog's design in pixels; the station column (types 12 and 13) lies
// below the dialog's height until the set-up moves it up and left.
constexpr int SelW = 392, SelH = 280;
// A twip is 1/1440 inch, so at 96 dots per inch 1700 / 15 gives 113 whole pixels.
constexpr int StationBand = 113; // 1700 twips
// Added to the y of Label1, Combo1 and Combo2 in Build, which puts them at 308 or lower, outside
// the 280 pixel high dialog. SetUp takes the same distance off again on the multi-axis types.
constexpr int StationDrop = 300; // the station column's design offset downwards

QLabel* GraphselLabel(QWidget* p, int x, int y, int w = 60, int h = 18) {
    auto* l = new QLabel(p);
    l->setGeometry(x, y, w, h);
    return l;
}
QComboBox* List(QWidget* p, int x, int y, int w) {
    auto* c = new QComboBox(p);
    c->setGeometry(x, y, w, 22);
    return c;
}

// Tied to a scope so that the cursor is restored on an early return and also when AxisEntries
// throws.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The blank rows carry -1 as their data, so "off" and "no current row" come out the same to the
// callers.
int DataOf(const QComboBox* c) {
    return c->currentIndex() < 0 ? -1 : c->currentData().toInt();
}

} // namespace

// Compares the first key combination of the stored setting with the pressed key. Modifiers other
// than Shift, Ctrl and Alt are masked out, so the keypad flag does not spoil a match. A setting
// that parses to nothing matches no key.
bool IsHiddenKey(const QKeyEvent* e) {
    const QKeySequence s = QKeySequence::fromString(
        platform::RegSetting(QStringLiteral("Keys/Hidden"), QStringLiteral("Ctrl+Shift+F12")),
        QKeySequence::PortableText);
    if (s.isEmpty())
        return false;
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return QKeyCombination(mods, Qt::Key(e->key())) == s[0];
}

// Gives -1 for an empty caption and 0 for one without a numeric tail. The start moves right one
// character at a time, so the first tail that parses is the longest: "Axis 12" fails until " 12"
// is reached, which gives 12.
int StationOfCaption(const QString& caption) {
    if (caption.isEmpty())
        return -1;
    // The longest tail that reads as a number (the caption is the station
    // prefix followed by the number).
    for (int i = 0; i < caption.size(); ++i) {
        bool ok = false;
        const double v = caption.mid(i).trimmed().toDouble(&ok);
        if (ok && !caption.mid(i).trimmed().isEmpty())
            return int(Nearest(v));
    }
    return 0;
}

// Fills out with pairs of list text and station number, one for each axis in use. False means a
// read failed, and out may then hold part of the list; a reply with fewer than two rows throws
// instead. Callers must handle both outcomes.
bool AxisEntries(std::vector<std::pair<QString, int>>& out) {
    using namespace sslink;
    out.clear();
    std::vector<QByteArray> rows;
    if (CmdGroupRead("64", 3, CmdGroupReq::Rows(8), rows) != 0)
        return false;
    // Both rows are indexed below, so the count has to be checked first.
    if (rows.size() < 2)
        throw RunError(ErrSubscript, QStringLiteral("command group 64"));
    if (!AxisListRead(rows[0], rows[1]))
        return false;
    SysState& s = Sys();
    // StationText builds the window's station labels with this same prefix. SetUp finds the
    // current station by comparing those texts, so the two must stay alike.
    const QString& prefix = Graph().ChSelText[14];
    for (int k = 0; k <= 7; ++k) {
        if (s.AxisStaNo[size_t(k)].isEmpty())
            continue;
        if (s.AmpType == 12) {
            if (UnitStaListRead() != 0)
                return false;
            // The unit list is read one element further on than the axis table: axis index 0 takes
            // element 1, index 7 takes element 8.
            const QString v = s.UnitStaList[size_t(k + 1)];
            out.emplace_back(prefix + v, v.trimmed().toInt());
        } else {
            const QString v = s.AxisStaNo[size_t(k)];
            out.emplace_back(prefix + v, v.toInt());
        }
    }
    return true;
}

// Creates the widgets without texts or entries. Those come from Form_Load, which can fail and
// report it, so it has to run before the dialog is shown.
graph2Sel_frm::graph2Sel_frm(graph2_frm& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("graph2Sel_frm"));
    setModal(true);
    Build();
}

void graph2Sel_frm::Build() {
    setFixedSize(SelW, SelH);
    // The index decides the text given in SetUp: labels 0 to 7 take texts 1 to 8, while 8 and 9,
    // the headings over the two colour columns, share text 9.
    lblGraphSel[0] = GraphselLabel(this, 60, 8, 120);
    for (int ch = 0; ch < 2; ++ch) {
        lblGraphSel[size_t(1 + ch)] = GraphselLabel(this, 10, 30 + 28 * ch, 46);
        CmbACh[size_t(ch)] = List(this, 60, 28 + 28 * ch, 170);
        CmbAChColor[size_t(ch)] = List(this, 240, 28 + 28 * ch, 100);
        ShapeAChColor[size_t(ch)] = GraphselLabel(this, 348, 30 + 28 * ch, 24, 18);
        Combo1[size_t(ch)] = List(this, 8, 28 + 28 * ch + StationDrop, 100);
    }
    lblGraphSel[3] = GraphselLabel(this, 60, 96, 120);
    for (int k = 0; k < 4; ++k) {
        lblGraphSel[size_t(4 + k)] = GraphselLabel(this, 10, 118 + 28 * k, 46);
        CmbDCh[size_t(k)] = List(this, 60, 116 + 28 * k, 170);
        CmbDChColor[size_t(k)] = List(this, 240, 116 + 28 * k, 100);
        ShapeDChColor[size_t(k)] = GraphselLabel(this, 348, 118 + 28 * k, 24, 18);
        Combo2[size_t(k)] = List(this, 8, 116 + 28 * k + StationDrop, 100);
    }
    lblGraphSel[8] = GraphselLabel(this, 240, 8, 100);
    lblGraphSel[9] = GraphselLabel(this, 240, 96, 100);
    Label1 = GraphselLabel(this, 8, 8 + StationDrop, 100);
    for (QLabel* s : ShapeAChColor)
        s->setFrameShape(QFrame::Box);
    for (QLabel* s : ShapeDChColor)
        s->setFrameShape(QFrame::Box);
    BtnOK = new QPushButton(this);
    BtnOK->setGeometry(190, 240, 88, 28);
    BtnOK->setDefault(true); // Enter presses OK
    BtnCancel = new QPushButton(this);
    BtnCancel->setGeometry(288, 240, 88, 28);
    connect(BtnOK, &QPushButton::clicked, this, platform::Slot(this, &graph2Sel_frm::BtnOK_Click));
    connect(BtnCancel, &QPushButton::clicked, this,
            platform::Slot(this, &graph2Sel_frm::BtnCancel_Click));
    // Connected before SetUp fills the lists, so the swatches are painted by the filling itself
    // and need no separate first update.
    for (int ch = 0; ch < 2; ++ch) {
        connect(CmbAChColor[size_t(ch)], &QComboBox::currentIndexChanged, this,
                platform::Slot([this, ch] {
                    ColorSwatch(CmbAChColor[size_t(ch)], ShapeAChColor[size_t(ch)]);
                }));
        // The analog lists are watched for the key that reveals channel 131; see eventFilter.
        CmbACh[size_t(ch)]->installEventFilter(this);
    }
    for (int k = 0; k < 4; ++k)
        connect(CmbDChColor[size_t(k)], &QComboBox::currentIndexChanged, this,
                platform::Slot(
                    [this, k] { ColorSwatch(CmbDChColor[size_t(k)], ShapeDChColor[size_t(k)]); }));
}

bool graph2Sel_frm::MultiAxis() const {
    const int t = sslink::Sys().AmpType;
    return t == 12 || t == 13;
}

// The row number serves directly as the colour number, so the colour lists must stay in ColorOf
// order. Row -1, which occurs while a list is cleared, removes the colour.
void graph2Sel_frm::ColorSwatch(QComboBox* list, QLabel* swatch) {
    const int i = list->currentIndex();
    swatch->setStyleSheet(
        i < 0 ? QString() : QStringLiteral("background: %1").arg(clsGraph2::ColorOf(i).name()));
}

// True means the dialog may be shown; on false RunDialog skips it and counts it as not accepted.
// Errors are reported here, and GraphBusy is released because SettingRun ignores further requests
// while it is 1.
bool graph2Sel_frm::Form_Load() {
    GraphShared& g = Graph();
    try {
        return SetUp();
    } catch (const sslink::RunError& e) {
        sslink::MsgShow(QStringLiteral("0039"), QString::number(e.number()), 48);
    } catch (const std::exception& e) {
        sslink::MsgShow(QStringLiteral("0039"), QString::fromLocal8Bit(e.what()), 48);
    }
    g.GraphBusy = 0;
    return false;
}

// Meant to run once per dialog, as the widgets are moved relative to where they stand: a second
// run would push the channels right by another 113 pixels. RunDialog creates a new dialog each
// time.
bool graph2Sel_frm::SetUp() {
    GraphShared& g = Graph();
    clsGraph2& m = *owner_.m_clsGraph2;
    sslink::SetFormFont(this, 0);
    const auto& T = g.ChSelText;
    setWindowTitle(T[0]);
    for (int i = 0; i <= 7; ++i)
        lblGraphSel[size_t(i)]->setText(T[size_t(i + 1)]);
    lblGraphSel[8]->setText(T[9]);
    lblGraphSel[9]->setText(T[9]);
    BtnOK->setText(T[11]);
    BtnCancel->setText(T[12]);
    const bool multi = MultiAxis();
    for (QComboBox* c : Combo1)
        c->setVisible(multi);
    for (QComboBox* c : Combo2)
        c->setVisible(multi);
    Label1->setVisible(multi);
    if (multi) {
        // The station column: everything else moves right, the column moves
        // up beside its channels.
        const int up = Label1->y() - lblGraphSel[0]->y();
        // Direct children suffice, since the inner parts of a combo box travel with it.
        for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const bool station = w == Label1 ||
                                 std::find(Combo1.begin(), Combo1.end(), w) != Combo1.end() ||
                                 std::find(Combo2.begin(), Combo2.end(), w) != Combo2.end();
            if (station)
                w->move(w->x(), w->y() - up);
            else
                w->move(w->x() + StationBand, w->y());
        }
        setFixedSize(SelW + StationBand, SelH);
        Label1->setText(T[13]);
        std::vector<std::pair<QString, int>> axes;
        bool ok = false;
        {
            WaitCursor wait;
            ok = AxisEntries(axes);
        }
        if (!ok) {
            // Tells WaveSteps that the set-up failed, as opposed to a cancel: it then clears
            // m_bWaveOK and leaves without rebuilding.
            g.GraphDlgFail = true;
            g.GraphBusy = 0;
            return false;
        }
        // sel holds the station number and its row in the list. The row is looked up again by the
        // owner's label text because the list was just rebuilt and rows may have shifted. The new
        // row goes into the shared selection at once, before OK; without a match the blank row
        // stays and sel is untouched.
        auto fill = [&](QComboBox* c, std::array<int, 2>& sel, QLabel* label) {
            c->clear();
            c->addItem(QStringLiteral(" "), -1);
            for (const auto& [text, sta] : axes)
                c->addItem(text, sta);
            c->setCurrentIndex(0);
            if (sel[0] == -1)
                return;
            const int i = c->findText(label->text(), Qt::MatchExactly);
            if (i >= 0) {
                c->setCurrentIndex(i);
                sel[1] = i;
            }
        };
        for (int ch = 0; ch < 2; ++ch)
            fill(Combo1[size_t(ch)], g.AChStaSel[size_t(ch)], owner_.lblCHJK[size_t(ch)]);
        for (int k = 0; k < 4; ++k)
            fill(Combo2[size_t(k)], g.DChStaSel[size_t(k)], owner_.LblDigJK[size_t(k)]);
    }
    auto colours = [&](QComboBox* c, int current) {
        c->clear();
        for (int n = 0; n < clsGraph2::ColorMAX; ++n)
            c->addItem(clsGraph2::ColorName(n));
        // A stored colour outside the list falls back to row 0.
        c->setCurrentIndex(current >= 0 && current < clsGraph2::ColorMAX ? current : 0);
    };
    for (int ch = 0; ch < 2; ++ch)
        colours(CmbAChColor[size_t(ch)], m.AChColor[size_t(ch)]);
    for (int k = 0; k < 4; ++k)
        colours(CmbDChColor[size_t(k)], m.DChColor[size_t(k)]);
    AChListFill(false);

    static const char* const defaults[6] = {"ZSP", "INP", "INP", "INP", "MBR", "ZSP"};
    const int type = sslink::Sys().AmpType;
    // Indexed by type - 10, so type 14 gives MBR. Types outside 10 to 15 have no entry in the
    // table.
    const QString defName =
        type >= 10 && type <= 15 ? QString::fromLatin1(defaults[type - 10]) : QString();
    defaultDig_ = -1;
    for (int k = 0; k < 4; ++k) {
        QComboBox* c = CmbDCh[size_t(k)];
        c->clear();
        c->addItem(QStringLiteral(" "), -1);
        // The item data is the selection code kept in the model: inputs use their index, outputs
        // 1000 plus theirs, so output 3 is 1003 and WaveBuild subtracts the 1000 again. The
        // trigger source is coded differently, with 1000 for inputs and 2000 for outputs.
        for (size_t i = 0; i < g.DiSigList.size(); ++i) {
            c->addItem(g.DiSigList[i].SigName, int(i));
            if (g.DiSigList[i].SigName.trimmed() == defName)
                defaultDig_ = int(i);
        }
        for (size_t i = 0; i < g.DoSigList.size(); ++i) {
            c->addItem(g.DoSigList[i].SigName, 1000 + int(i));
            // Outputs are scanned after inputs, so when both hold the default name the output
            // wins.
            if (g.DoSigList[i].SigName.trimmed() == defName)
                defaultDig_ = 1000 + int(i);
        }
        int want = m.DChSel[size_t(k)];
        // The default is offered on the first digital list alone, and just when that signal is off
        // in the model and no wave setting has been built.
        if (want == -1 && k == 0 && !owner_.m_bWaveOK)
            want = defaultDig_;
        // A signal the lists no longer hold shows as off.
        const int i = c->findData(want);
        c->setCurrentIndex(i >= 0 ? i : 0);
    }
    // AChListFill has already fitted the lists, but the digital names were not in them then and
    // may be longer.
    FitChannelLists();
    // Released before the dialog is shown, since neither RunDialog nor WaveSteps clears it after
    // the dialog closes.
    g.GraphBusy = 0;
    return true;
}

// Refills both analog lists and sets them from the model, so a choice made in the open dialog but
// not yet confirmed gives way to the stored one.
void graph2Sel_frm::AChListFill(bool showHidden) {
    const GraphShared& g = Graph();
    const clsGraph2& m = *owner_.m_clsGraph2;
    // A selected 131 must stay in the lists, or findData would miss it and the channel would show
    // as off.
    const bool has131 = m.AChSel[0] == 131 || m.AChSel[1] == 131;
    for (int ch = 0; ch < 2; ++ch) {
        QComboBox* c = CmbACh[size_t(ch)];
        c->clear();
        for (int id = 0; id <= 255; ++id) {
            // Unnamed ids are skipped, so a row number is not a channel id; the id travels as item
            // data.
            if (g.AnaChTbl[size_t(id)].ChName.isEmpty())
                continue;
            if (id == 131 && !showHidden && !has131)
                continue;
            c->addItem(g.AnaChTbl[size_t(id)].ChName, id);
        }
        // The blank row comes last here, unlike in the digital lists, which is why the fallback
        // below is count() - 1 and not 0.
        c->addItem(QStringLiteral(" "), -1);
        int want = m.AChSel[size_t(ch)];
        if (want == -1 && !owner_.m_bWaveOK)
            want = ch == 0 ? 128 : 129;
        // A channel the table no longer names shows as off.
        const int i = c->findData(want);
        c->setCurrentIndex(i >= 0 ? i : c->count() - 1);
    }
    FitChannelLists();
}

// Widens the six channel lists by one common amount and never narrows them. Repeating it is
// harmless: once the longest entry fits, grow is 0 and nothing moves.
void graph2Sel_frm::FitChannelLists() {
    std::vector<QComboBox*> lists(CmbACh.begin(), CmbACh.end());
    lists.insert(lists.end(), CmbDCh.begin(), CmbDCh.end());
    int longest = 0;
    for (const QComboBox* c : lists)
        for (int i = 0; i < c->count(); ++i)
            longest = std::max(longest, c->fontMetrics().horizontalAdvance(c->itemText(i)));
    // The box draws its text in its edit field, beside the arrow: the list
    // is as wide as the longest entry needs there, with a little room.
    QStyleOptionComboBox opt;
    opt.initFrom(CmbACh[0]);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, CmbACh[0]);
    // Width minus edit field is what the frame and arrow take. With a longest text of 180, a box
    // of 170 and a field of 145, need is 180 + 25 + 6 = 211 and the lists grow by 41.
    const int need = longest + CmbACh[0]->width() - field.width() + 6;
    const int grow = need - CmbACh[0]->width();
    if (grow <= 0)
        return;
    // The channel lists wider; what reaches right of them (the colour
    // columns, the buttons) that much further right.
    const int right = CmbACh[0]->geometry().right();
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->geometry().right() > right &&
            std::find(lists.begin(), lists.end(), w) == lists.end())
            w->move(w->x() + grow, w->y());
    for (QComboBox* c : lists)
        c->resize(c->width() + grow, c->height());
    setFixedSize(width() + grow, height());
}

void graph2Sel_frm::showEvent(QShowEvent* e) {
    platform::Caught([&] {
        // Measured again in the fonts the lists show with on the screen, which
        // the desktop may give them only now.
        FitChannelLists();
        QDialog::showEvent(e);
    });
}

bool graph2Sel_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // The type test has to come first, because the cast is valid for key events alone.
        // Returning true keeps the key from the combo box.
        if (e->type() == QEvent::KeyPress && (o == CmbACh[0] || o == CmbACh[1]) &&
            IsHiddenKey(static_cast<QKeyEvent*>(e))) {
            AChListFill(true);
            return true;
        }
        return QDialog::eventFilter(o, e);
    });
}

// Checks first, then writes the model, the shared station selections and the stored record for the
// amplifier type. The window itself is rebuilt afterwards by WaveSteps, which compares the new
// analog selection with the one it saved before the dialog.
void graph2Sel_frm::BtnOK_Click() {
    GraphShared& g = Graph();
    clsGraph2& m = *owner_.m_clsGraph2;
    const bool multi = MultiAxis();
    // Every check before anything is written: a refused OK leaves the model,
    // the station tables and the stored settings as they were.
    if (multi) {
        // The first channel in this order that lacks a station gets the focus and the message.
        const std::pair<QComboBox*, QComboBox*> order[6] = {
            {CmbACh[0], Combo1[0]}, {CmbDCh[0], Combo2[0]}, {CmbACh[1], Combo1[1]},
            {CmbDCh[1], Combo2[1]}, {CmbDCh[2], Combo2[2]}, {CmbDCh[3], Combo2[3]}};
        for (const auto& [channel, station] : order) {
            // A station chosen for a channel that is off is accepted.
            if (DataOf(channel) != -1 && DataOf(station) == -1) {
                station->setFocus();
                sslink::MsgShow(QString::fromLatin1(sslink::Sys().AmpType == 12 ? "0183" : "0149"),
                                QString(), 48);
                return;
            }
        }
    }
    for (int ch = 0; ch < 2; ++ch) {
        // A list without a current row gives -1, which is stored as colour 0.
        m.AChColor[size_t(ch)] = std::max(CmbAChColor[size_t(ch)]->currentIndex(), 0);
        m.AChSel[size_t(ch)] = DataOf(CmbACh[size_t(ch)]);
    }
    for (int k = 0; k < 4; ++k) {
        m.DChColor[size_t(k)] = std::max(CmbDChColor[size_t(k)]->currentIndex(), 0);
        m.DChSel[size_t(k)] = DataOf(CmbDCh[size_t(k)]);
    }
    if (multi) {
        for (int ch = 0; ch < 2; ++ch)
            g.AChStaSel[size_t(ch)] = {DataOf(Combo1[size_t(ch)]),
                                       Combo1[size_t(ch)]->currentIndex()};
        for (int k = 0; k < 4; ++k)
            g.DChStaSel[size_t(k)] = {DataOf(Combo2[size_t(k)]), Combo2[size_t(k)]->currentIndex()};
    }
    sslink::LabelClear(owner_.lblFileName);
    // RunDialog judges the outcome by this flag and not by the result of exec.
    m_bCancel = false;
    const int type = sslink::Sys().AmpType;
    if (type >= 10 && type <= 15) {
        // One record per type from 10 to 15, so type 13 uses record 3. For other types the choice
        // lives in the model alone.
        GraphSetRec& r = g.GraphSetTbl[size_t(type - 10)];
        r.SetFlag[0] = 1;
        for (int ch = 0; ch < 2; ++ch) {
            r.AnaCh[size_t(ch)] = m.AChSel[size_t(ch)];
            r.AnaColor[size_t(ch)] = m.AChColor[size_t(ch)];
            // The other types leave the station texts in the record as they are.
            if (multi)
                r.AnaStaText[size_t(ch)] = {QString::number(g.AChStaSel[size_t(ch)][0]),
                                            QString::number(g.AChStaSel[size_t(ch)][1])};
        }
        for (int k = 0; k < 4; ++k) {
            r.DigCh[size_t(k)] = m.DChSel[size_t(k)];
            r.DigColor[size_t(k)] = m.DChColor[size_t(k)];
            if (multi)
                r.DigStaText[size_t(k)] = {QString::number(g.DChStaSel[size_t(k)][0]),
                                           QString::number(g.DChStaSel[size_t(k)][1])};
        }
    }
    QDialog::accept();
}

void graph2Sel_frm::BtnCancel_Click() {
    reject();
}

// Escape and the window's close button also arrive here through QDialog, so each of these ways out
// sets the flag RunDialog reads.
void graph2Sel_frm::reject() {
    platform::Caught([&] {
        m_bCancel = true;
        QDialog::reject();
    });
}

} // namespace graph
