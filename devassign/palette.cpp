/*
 * Shows the input and output devices as labels from which a device can be dragged, and ties the
 * palette's closing to that of the pin window. Loading fills the shared device and slot lists
 * together with the labels; label i stands for entry i of its list, and the drag and reveal code
 * depend on that. A press on a label records slot and kind in the shared state before the drag
 * starts. A failed load only raises the abort flag, and the next activation then closes both
 * windows.
 */
#include "devassign/palette.h"

#include "devassign/assignsheet.h"
#include "devassign/autowin.h"
#include "devassign/codec.h"
#include "devassign/pairstate.h"
#include "devassign/pinwin.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "platform/caught.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

namespace devassign {

PairClosing& Closing() {
    static PairClosing c;
    return c;
}

namespace {

constexpr int kPaletteStyleExcl = 48;
constexpr int kStyleOkCancelInfo = 321;

// Fifteen twips make one pixel, and the integer division drops any remainder: 6090 gives 406.
int PaletteTw(int twips) {
    return twips / 15;
}

// A hidden device keeps its row but shows only blanks and a colon, so the label index still
// matches the list index.
QString PaletteCaption(const FuncDevRec& r) {
    return r.HiddenFlag == QLatin1String("1") ? QStringLiteral("    :")
                                              : r.DevAbbr + ':' + r.DevName;
}

} // namespace

void DevPairAbort() {
    // Must be set before the unloading: at -1 the palette closes without asking and without its
    // ordinary clean-up.
    sslink::Sys().UnloadFlag[0] = -1;
    platform::WindowUnload(QStringLiteral("FUNCDEV2_frm"));
    platform::WindowUnload(QStringLiteral("FUNCDEV1_FRM"));
    sslink::FileMenuEnable(0);
}

FUNCDEV1_FRM::FUNCDEV1_FRM(QWidget* parent) : platform::Form<QWidget>(parent) {
    setFixedSize(PaletteTw(6090), PaletteTw(8175));
    Frame1 = new QGroupBox(this);
    Frame1->setGeometry(PaletteTw(80), PaletteTw(150), PaletteTw(2895), PaletteTw(7420));
    Frame2 = new QGroupBox(this);
    Frame2->setGeometry(PaletteTw(3030), PaletteTw(150), PaletteTw(2895), PaletteTw(5420));
    QGroupBox* frames[2] = {Frame1, Frame2};
    for (int k = 0; k < 2; ++k) {
        Label2[size_t(k)] = new QLabel(frames[k]);
        Label2[size_t(k)]->setGeometry(PaletteTw(80), PaletteTw(240), PaletteTw(1815),
                                       PaletteTw(240));
        Combo1[size_t(k)] = new QComboBox(frames[k]);
        Combo1[size_t(k)]->setGeometry(PaletteTw(80), PaletteTw(480), PaletteTw(1815),
                                       PaletteTw(300));
        Label4[size_t(k)] = new QLabel(frames[k]);
        Label4[size_t(k)]->setGeometry(PaletteTw(80), PaletteTw(840), PaletteTw(2745),
                                       PaletteTw(240));
    }
    // All labels are made once, at the largest count, and stay hidden until loading gives them a
    // device.
    for (int i = 0; i < PaletteInRows; ++i) {
        QLabel* l = new QLabel(Frame1);
        l->setGeometry(PaletteTw(75), PaletteTw(1080 + 255 * i), PaletteTw(2745), PaletteTw(255));
        // The event filter reads these two properties to learn which list and which entry a
        // pressed label stands for.
        l->setProperty("kind", 1);
        l->setProperty("row", i);
        l->installEventFilter(this);
        l->hide();
        Label1[size_t(i)] = l;
    }
    for (int i = 0; i < PaletteOutRows; ++i) {
        QLabel* l = new QLabel(Frame2);
        l->setGeometry(PaletteTw(75), PaletteTw(1080 + 240 * i), PaletteTw(2745), PaletteTw(240));
        l->setProperty("kind", 2);
        l->setProperty("row", i);
        l->installEventFilter(this);
        l->hide();
        Label3[size_t(i)] = l;
    }
    for (int i = 0; i < 2; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setGeometry(PaletteTw(3360), PaletteTw(i == 1 ? 6000 : 6840),
                                         PaletteTw(2295), PaletteTw(495));
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
    }
    // Lets the window itself take the keyboard focus, so that keyPressEvent can see the hidden key
    // combination.
    setFocusPolicy(Qt::StrongFocus);
}

bool FUNCDEV1_FRM::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    DevState& d = Dev();
    sslink::SetFormFont(this, 0);
    if (s.DevOpenAbort == 1)
        return true; // closes at its activation
    Texts = QStringList();
    // Entries 0 to 100 exist before the loader is called with the list.
    for (int i = 0; i <= 100; ++i)
        Texts << QString();
    if (!sslink::DispTextLoad(Texts, QStringLiteral("A101"), QStringLiteral("A2"))) {
        s.DevOpenAbort = 1;
        return false;
    }
    setWindowTitle(Texts[1]);
    Label2[0]->setText(Texts[2]);
    Label2[1]->setText(Texts[3]);
    Label4[0]->setText(Texts[4]);
    Label4[1]->setText(Texts[5]);
    Frame1->setTitle(Texts[35]);
    Frame2->setTitle(Texts[36]);
    Command1[1]->setText(Texts[11]);
    Command1[0]->setText(s.BtnText[3]);
    // Texts 23 to 34 become entries 0 to 11, kept in the shared state.
    for (int i = 0; i < 12; ++i)
        d.DevSheetText[size_t(i)] = Texts[23 + i];
    for (QComboBox* c : Combo1)
        c->clear();
    // Hiding all labels first keeps rows of an earlier, longer list from staying on view.
    for (QLabel* l : Label1)
        l->hide();
    for (QLabel* l : Label3)
        l->hide();
    // Slots are chosen here only on type 12; on type 14 DragOver supplies a fixed text instead.
    const bool slotBoxes = s.AmpType == 12;
    for (int k = 0; k < 2; ++k) {
        Combo1[size_t(k)]->setVisible(slotBoxes);
        Label2[size_t(k)]->setVisible(slotBoxes);
    }
    try {
        const QString sys = sslink::Link().SysPath;
        // Both files are read and their sizes checked before the shared lists are cleared, so a
        // failure here leaves the earlier lists whole.
        const std::vector<DevFileEntry> in = DevFileRead(sys + s.FuncDevIFile);
        const std::vector<DevFileEntry> out = DevFileRead(sys + s.FuncDevOFile);
        // A list longer than the palette can show cannot be assigned from:
        // refuse the opening rather than drop devices.
        if (in.size() > size_t(PaletteInRows) || out.size() > size_t(PaletteOutRows) ||
            in.empty() || out.empty())
            throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("device list"));
        d.InDevList.clear();
        d.InDevAuto.clear();
        d.OutDevList.clear();
        for (size_t i = 0; i < in.size(); ++i) {
            d.InDevList.push_back(in[i].dev);
            // Filled in step with the input device list, so one index serves both.
            d.InDevAuto.push_back(in[i].autoOn);
            Label1[i]->setText(PaletteCaption(in[i].dev));
            Label1[i]->show();
        }
        for (size_t i = 0; i < out.size(); ++i) {
            d.OutDevList.push_back(out[i].dev);
            Label3[i]->setText(PaletteCaption(out[i].dev));
            Label3[i]->show();
        }
    } catch (const sslink::RunError& e) {
        s.DevOpenAbort = 1;
        sslink::MsgShow("0039", QString::number(e.number()), kPaletteStyleExcl);
        return false;
    }
    // Entry 0 stays blank so that slots count from 1. On types without slot boxes this blank entry
    // is all the lists hold.
    d.InSlotList = QStringList{QString()};
    d.OutSlotList = QStringList{QString()};
    if (slotBoxes) {
        SlotListsSet(Texts);
        // Leaves out the blank entry 0, so box index 0 is list entry 1.
        Combo1[0]->addItems(d.InSlotList.mid(1));
        Combo1[1]->addItems(d.OutSlotList.mid(1));
        Combo1[0]->setCurrentIndex(0);
        Combo1[1]->setCurrentIndex(0);
    }
    // The lists have just been read with their hidden flags as the files give them, so the devices
    // count as not yet revealed.
    hiddenMode_ = false;
    d.DevFocusSkip = -1;
    // In the main window's area it is the frame that stands there.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->move(PaletteTw(4515), 0);
    else
        move(PaletteTw(4515), 0);
    sslink::FileMenuEnable(1);
    return true;
}

// Clears the drag slot first, because DragOver fills it only when it is empty. A slot that is
// filled afterwards is the sign that the drag may start; each refusal leaves it empty.
bool FUNCDEV1_FRM::DragBegin(int kind, int index) {
    DevState& d = Dev();
    const int type = sslink::Sys().AmpType;
    d.DragSlot.clear();
    if (type != 12 && type != 14)
        return false;
    const std::vector<FuncDevRec>& list = kind == 1 ? d.InDevList : d.OutDevList;
    if (index < 0 || size_t(index) >= list.size())
        return false;
    // The blank caption can still be pressed, so a hidden device has to be refused here as well.
    if (list[size_t(index)].HiddenFlag == QLatin1String("1") && !hiddenMode_)
        return false;
    DragOver(kind);
    return !d.DragSlot.isEmpty();
}

// Records slot and kind for the drag. The first call after the slot was cleared decides; later
// calls leave both as they are, so changing the slot box does not alter a drag under way.
void FUNCDEV1_FRM::DragOver(int kind) {
    DevState& d = Dev();
    const int type = sslink::Sys().AmpType;
    if (type == 12) {
        const QString slot = Combo1[kind == 1 ? 0 : 1]->currentText();
        // Returning with the slot still empty makes DragBegin refuse the drag.
        if (slot.isEmpty()) {
            sslink::MsgShow("0180", QString(), kPaletteStyleExcl);
            return;
        }
        if (d.DragSlot.isEmpty()) {
            d.DragSlot = slot;
            d.DragKind = kind;
        }
    } else if (type == 14 && d.DragSlot.isEmpty()) {
        d.DragKind = kind;
        // Type 14 has no slot choice, so the text only tells input "1" from output "2".
        d.DragSlot = kind == 1 ? QStringLiteral("1") : QStringLiteral("2");
    }
}

// Works once per load. It clears the hidden flag in the shared lists themselves, so the caption
// shows the device from then on and other readers of the lists no longer find it hidden.
void FUNCDEV1_FRM::HiddenReveal() {
    const int type = sslink::Sys().AmpType;
    if ((type != 12 && type != 14) || hiddenMode_)
        return;
    DevState& d = Dev();
    for (size_t i = 0; i < d.InDevList.size(); ++i)
        if (d.InDevList[i].HiddenFlag == QLatin1String("1")) {
            d.InDevList[i].HiddenFlag.clear();
            Label1[i]->setText(PaletteCaption(d.InDevList[i]));
        }
    for (size_t i = 0; i < d.OutDevList.size(); ++i)
        if (d.OutDevList[i].HiddenFlag == QLatin1String("1")) {
            d.OutDevList[i].HiddenFlag.clear();
            Label3[i]->setText(PaletteCaption(d.OutDevList[i]));
        }
    hiddenMode_ = true;
}

void FUNCDEV1_FRM::keyPressEvent(QKeyEvent* e) {
    platform::Caught([&] {
        if (e->keyCombination() == sslink::HiddenKey()) {
            HiddenReveal();
            return;
        }
        platform::Form<QWidget>::keyPressEvent(e);
    });
}

// Starts a drag from a pressed label. The press is consumed even when DragBegin refuses it; other
// events go on to the base class.
bool FUNCDEV1_FRM::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* l = qobject_cast<QLabel*>(o);
            if (l && l->property("kind").isValid()) {
                if (DragBegin(l->property("kind").toInt(), l->property("row").toInt())) {
                    auto* drag = new QDrag(l);
                    auto* mime = new QMimeData;
                    // The drag carries just the caption; slot and kind wait in the shared state.
                    mime->setText(l->text());
                    // The drag takes ownership of the mime data, so it is not deleted here.
                    drag->setMimeData(mime);
                    // Returns only when the drag has ended, by a drop or by being given up.
                    drag->exec(Qt::MoveAction);
                }
                return true;
            }
        }
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

void FUNCDEV1_FRM::Command1_Click(int index) {
    if (index == 0)
        platform::WindowUnload(this);
    else if (index == 1)
        sslink::FormShow(QStringLiteral("DEVCHK_FRM"));
}

void FUNCDEV1_FRM::Form_Activate() {
    sslink::SysState& s = sslink::Sys();
    // The flag left by a failed load is acted on here, before the hold below is set.
    if (s.DevOpenAbort == 1) {
        DevPairAbort();
        return;
    }
    // Stays at 1 while the palette is active; deactivation and an ordinary close set it back to 0.
    s.MoniHold = 1;
    sslink::FileMenuEnable(1);
}

void FUNCDEV1_FRM::Form_Deactivate() {
    sslink::Sys().MoniHold = 0;
}

// The pin window is waiting for a reply of its read: the pair stays
// together until the read has ended, so the palette cannot close either.
static bool PalettePinReading() {
    // Without an open pin window the result is null and counts as not reading.
    auto* pin = qobject_cast<FUNCDEV2_frm*>(platform::WindowFind(QStringLiteral("FUNCDEV2_frm")));
    return pin && pin->ReadBusy == 1;
}

// Refuses while the pin window is reading. Otherwise it asks, unless the unload flag is -1; any
// answer but 1 cancels.
void FUNCDEV1_FRM::QueryUnload(int& cancel) {
    sslink::SysState& s = sslink::Sys();
    if (PalettePinReading())
        cancel = -1;
    else if (s.UnloadFlag[0] != -1 && sslink::MsgShow("0181", QString(), kStyleOkCancelInfo) != 1)
        cancel = -1;
}

// Closes the palette and takes the pin window with it. The reading check comes first and holds
// even for a forced close. An unload flag of -1 skips the question and the clean-up, but the pin
// window is still unloaded.
void FUNCDEV1_FRM::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        sslink::SysState& s = sslink::Sys();
        const bool asked = TakeQueryDone();
        if (PalettePinReading()) {
            e->ignore();
            return;
        }
        if (s.UnloadFlag[0] != -1) {
            // Not asked again when the question was already put for this close.
            if (!asked && sslink::MsgShow("0181", QString(), kStyleOkCancelInfo) != 1) {
                // 1 records that the close was refused, 0 further down that it went through.
                s.UnloadFlag[0] = 1;
                e->ignore();
                return;
            }
            s.MoniHold = 0;
            sslink::FileMenuEnable(0);
            platform::WindowUnload(QStringLiteral("DEVCHK_FRM"));
            s.UnloadFlag[0] = 0;
        }
        // When the pin window is the one closing, it is not unloaded again. Otherwise the
        // palette's flag is up just for the length of the unload call, where the pin window can
        // see it.
        if (!Closing().pinWindow) {
            Closing().palette = true;
            platform::WindowUnload(QStringLiteral("FUNCDEV2_frm"));
            Closing().palette = false;
        }
        e->accept();
    });
}

void RegisterDevAssignForms() {
    // These names must match the texts passed to FormShow, WindowFind and WindowUnload, letter
    // case included as written there.
    sslink::FormTableRegister<FUNCDEV1_FRM>(QStringLiteral("FUNCDEV1_FRM"));
    sslink::FormTableRegister<FUNCDEV2_frm>(QStringLiteral("FUNCDEV2_frm"));
    sslink::FormTableRegister<DEVCHK_FRM>(QStringLiteral("DEVCHK_FRM"));
    RegisterSheetForms();
}

} // namespace devassign
