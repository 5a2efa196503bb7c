// Drops from the palette onto the pin rows, and the conflict rule: one
// device on two pins of a kind whose slots collide (type 12, on either I/O
// unit; type 14, on any two pins of a side) is refused at the drop and
// painted red by the check, whichever way the pins came by their devices.
#include "devassign/codec.h"
#include "devassign/devmatrix.h"
#include "devassign/pinwin.h"

#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"

#include <QLabel>

namespace devassign {

namespace {

QString RTrim(QString s) {
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

QString CutCr(const QString& s) {
    const qsizetype at = s.indexOf(QLatin1Char('\r'));
    return at < 0 ? s : s.left(at);
}

// The device name a palette caption carries: the text after its first ":",
// without leading blanks.
QString DroppedName(const QString& caption) {
    const qsizetype at = caption.indexOf(QLatin1Char(':'));
    return LTrim(at < 0 ? caption : caption.mid(at + 1));
}

template <size_t N> std::vector<const DevPinRec*> Rows(const std::array<DevPinRec, N>& t) {
    std::vector<const DevPinRec*> v;
    for (const DevPinRec& r : t)
        v.push_back(&r);
    return v;
}

} // namespace

int FUNCDEV2_frm::LastRow(int direction) const {
    const bool in = direction == 1;
    if (sslink::Sys().AmpType == 14)
        return (in ? DiMapCount : DoMapCount) - 1;
    if (CurUnit == 0)
        return in ? FuncDevNo(2) - FuncDevNo(1) : FuncDevNo(4) - FuncDevNo(3);
    return in ? FuncDevNo(8) - FuncDevNo(7) : FuncDevNo(10) - FuncDevNo(9);
}

void FUNCDEV2_frm::DiDragDrop(int row, const QString& caption) {
    DragDrop(1, row, caption);
}

void FUNCDEV2_frm::DoDragDrop(int row, const QString& caption) {
    DragDrop(2, row, caption);
}

void FUNCDEV2_frm::DragDrop(int direction, int r, const QString& caption) {
    DevState& d = Dev();
    const bool in = direction == 1;
    const bool t12 = sslink::Sys().AmpType == 12;
    if (r < 0 || r >= (in ? 40 : 16))
        return;
    QLabel* pin = Cell(direction, 0, r);
    QLabel* slot = Cell(direction, 1, r);
    QLabel* dev = Cell(direction, 2, r);
    if (!t12 && pin->text().isEmpty())
        return; // no pin on this row (the dual-use pin stands on the other side)
    const QString name = DroppedName(caption);
    if (d.DragKind != direction) {
        // An input device on an output row: nothing happens; the output
        // side still ends the drag.
        if (!in) {
            d.DragKind = 0;
            d.DragSlot.clear();
        }
        return;
    }
    const QColor back = palette().color(QPalette::Window);
    int& errCount = in ? DiErrCount : DoErrCount;
    int& partner = in ? DiPartnerRow : DoPartnerRow;
    auto unpaint = [&] {
        SetRowColor(direction, r, back);
        if (errCount == 2 && partner >= 0)
            SetRowColor(direction, partner, back);
    };
    auto endDrag = [&] {
        d.DragKind = 0;
        d.DragSlot.clear();
    };
    if (RTrim(dev->text()) != name && RowColor(direction, r) != back) {
        DiEditRow = in ? r : -1;
        DoEditRow = in ? -1 : r;
        UnitCmp();
    }
    const QString pairIndex = QString::number(r / 2);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == DevText.value(15)) {
        dev->setText(DevText.value(14));
        slot->setText(QStringLiteral("-"));
        if (!t12)
            d.DragSlot = pairIndex;
        SetDevData(direction, r, t12 ? QStringLiteral("-") : pairIndex);
        unpaint();
        endDrag();
        return;
    }
    // Collision search: this unit's rows first, then the other unit's table.
    QString holder;
    const int last = LastRow(direction);
    for (int k = 0; k <= last && holder.isEmpty(); ++k) {
        if (k == r || k >= (in ? 40 : 16))
            continue;
        if (Collide(direction, name, d.DragSlot, Cell(direction, 2, k)->text(),
                    Cell(direction, 1, k)->text()))
            holder = Cell(direction, 0, k)->text();
    }
    if (holder.isEmpty() && t12 && last >= 0) {
        const auto other = CurUnit == 0 ? (in ? Rows(d.DiPinExt) : Rows(d.DoPinExt))
                                        : (in ? Rows(d.DiPinIfu) : Rows(d.DoPinIfu));
        for (const DevPinRec* x : other) {
            if (x->PinName.isEmpty())
                continue; // an entry without a pin carries no device
            if (Collide(direction, name, d.DragSlot, x->DevName, x->SlotText)) {
                holder = x->PinName;
                break;
            }
        }
    }
    if (!holder.isEmpty()) {
        sslink::MsgShow(QStringLiteral("0169"), holder, in ? 48 : 0);
        endDrag();
        return;
    }
    dev->setText(RTrim(name));
    if (t12) {
        slot->setText(d.DragSlot);
    } else {
        d.DragSlot = pairIndex;
    }
    SetDevData(direction, r, d.DragSlot);
    unpaint();
    endDrag();
}

bool FUNCDEV2_frm::Collide(int direction, const QString& name, const QString& slot,
                           const QString& otherName, const QString& otherSlot) {
    if (CutCr(name).trimmed() != CutCr(otherName).trimmed())
        return false;
    return sslink::Sys().AmpType != 12 || SlotCmpChk(direction, CutCr(slot), otherSlot) == 1;
}

void FUNCDEV2_frm::UnitCmp() {
    const int type = sslink::Sys().AmpType;
    if (type == 14) {
        UnitCheck(0); // the amplifier's own pins, as the base unit's tables
        return;
    }
    if (type != 12) {
        DiErrCount = DoErrCount = 0;
        return;
    }
    if (CurUnit == 0)
        ReadIFUCmp();
    else if (CurUnit == 1)
        ReadKX7Cmp();
}

void FUNCDEV2_frm::UnpaintRows() {
    const QColor back = palette().color(QPalette::Window);
    for (int r = 0; r < 40; ++r)
        SetRowColor(1, r, back);
    for (int r = 0; r < 16; ++r)
        SetRowColor(2, r, back);
}

void FUNCDEV2_frm::MarkConflicts() {
    UnpaintRows();
    DiEditRow = DoEditRow = -1;
    UnitCmp();
    if (DiErrCount != 0 || DoErrCount != 0)
        sslink::MsgShow(QStringLiteral("0192"), QString(), 48);
}

void FUNCDEV2_frm::ReadIFUCmp() {
    UnitCheck(0);
}

void FUNCDEV2_frm::ReadKX7Cmp() {
    UnitCheck(1);
}

void FUNCDEV2_frm::UnitCheck(int unit) {
    const DevState& d = Dev();
    const bool t14 = sslink::Sys().AmpType == 14;
    DiErrCount = 0;
    DoErrCount = 0;
    const QString none = DevText.value(14), noDev = DevText.value(15);
    auto side = [&](int direction, const std::vector<const DevPinRec*>& own,
                    const std::vector<const DevPinRec*>& other, int& count, int editRow,
                    int& partnerRow) {
        // Entries without a pin or a device (rows beyond the unit's
        // parameters) take no part: two of them are no conflict. Nor does
        // the type-14 dual-use pin on the side it does not serve (its row
        // shows no pin).
        auto holds = [&](const DevPinRec* e) {
            const QString n = CutCr(LTrim(e->DevName));
            return !e->PinName.isEmpty() && !n.trimmed().isEmpty() && n != none && n != noDev;
        };
        auto ownHolds = [&](size_t p) {
            return holds(own[p]) &&
                   (!t14 || (int(p) < (direction == 1 ? 40 : 16) &&
                             !Cell(direction, 0, int(p))->text().isEmpty()));
        };
        for (size_t p = 0; p < own.size(); ++p) {
            if (!ownHolds(p))
                continue;
            const QString& name = own[p]->DevName;
            const QString& slot = own[p]->SlotText;
            bool hit = false;
            for (size_t q = 0; q < own.size() && !hit; ++q)
                hit = q != p && ownHolds(q) &&
                      Collide(direction, name, slot, own[q]->DevName, own[q]->SlotText);
            const bool ownHit = hit;
            for (size_t x = 0; x < other.size() && !hit; ++x)
                hit = holds(other[x]) &&
                      Collide(direction, name, slot, other[x]->DevName, other[x]->SlotText);
            if (!hit)
                continue;
            if (int(p) < (direction == 1 ? 42 : 18))
                SetRowColor(direction, int(p), ConflictColor);
            ++count;
            if (ownHit && editRow != -1 && int(p) != editRow)
                partnerRow = int(p);
        }
    };
    if (t14) {
        side(1, Rows(d.DiPinIfu), {}, DiErrCount, DiEditRow, DiPartnerRow);
        side(2, Rows(d.DoPinIfu), {}, DoErrCount, DoEditRow, DoPartnerRow);
    } else if (unit == 0) {
        side(1, Rows(d.DiPinIfu), Rows(d.DiPinExt), DiErrCount, DiEditRow, DiPartnerRow);
        side(2, Rows(d.DoPinIfu), Rows(d.DoPinExt), DoErrCount, DoEditRow, DoPartnerRow);
    } else {
        side(1, Rows(d.DiPinExt), Rows(d.DiPinIfu), DiErrCount, DiEditRow, DiPartnerRow);
        side(2, Rows(d.DoPinExt), Rows(d.DoPinIfu), DoErrCount, DoEditRow, DoPartnerRow);
    }
}

} // namespace devassign
