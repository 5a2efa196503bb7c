/*
 * Builds and fills the table of parameters that differ between the PC and the amplifier. The
 * constructor lays out a fixed set of empty rows; Form_Load then walks the shared mismatch list,
 * finds the tuning table entry that carries each listed number, and has FuicchiDisp read the
 * amplifier again and show that value beside the cached one. The list and the tuning table must
 * therefore be filled before Form_Load runs. The window can disappear during a read, so both
 * methods check for that before they go on.
 */
#include "tuning/mismatch.h"

#include "link/dataitem.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/paratbl.h"
#include "platform/caught.h"
#include "tuning/tuning.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace tuning {

using sslink::Sys;

namespace {

QString MismatchLbl(const char* base, int i) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(i);
}

// Entries a listed parameter number may name, in the order they are looked
// for, with the text item of each row's name.
struct Named {
    int entry, item;
};
// {8, 10} means that entry 8 is named by text 10. The first entry whose number matches ends the
// search, so the order decides if two entries carry the same number.
constexpr Named kOrder[] = {{2, 8},   {3, 9},   {8, 10},  {4, 11},  {5, 12},  {6, 13},
                            {7, 14},  {9, 15},  {10, 16}, {11, 17}, {12, 18}, {13, 19},
                            {14, 20}, {15, 21}, {16, 22}, {17, 23}, {18, 24}, {25, 30},
                            {19, 25}, {20, 26}, {21, 27}, {22, 28}, {23, 29}};

bool ShownOnType(int entry) {
    if (entry == 25)
        return TypeIn({11, 13});
    if (entry >= 19 && entry <= 23)
        return TypeIn({10, 12, 15});
    return true;
}

} // namespace

fuicchi_frm::fuicchi_frm() {
    setObjectName(QStringLiteral("fuicchi_frm"));
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(2);
    int row = 0;
    for (int i = 1; i <= 4; ++i)
        grid->addWidget(NewLabel(QStringLiteral("Label%1").arg(i)), row++, 0, 1, 3);
    QLabel* amp = NewLabel(QStringLiteral("Label5"));
    QLabel* pc = NewLabel(QStringLiteral("Label6"));
    for (QLabel* l : {amp, pc}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    grid->addWidget(amp, row, 1);
    grid->addWidget(pc, row, 2);
    ++row;
    for (int i = 0; i < kRows; ++i) {
        grid->addWidget(NewLabel(MismatchLbl("Label7", i)), row, 0);
        for (const char* b : {"Label8", "Label9"}) {
            QLabel* v = NewLabel(MismatchLbl(b, i));
            v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            v->setMinimumWidth(v->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
            grid->addWidget(v, row, b[5] == '8' ? 1 : 2);
        }
        ++row;
    }
    QPushButton* ok = NewButton(QStringLiteral("Command1(0)"));
    ok->setMinimumWidth(80);
    grid->addWidget(ok, row, 0, 1, 3, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, platform::Slot([this] { Command1_Click(0); }));
}

// False only if the texts cannot be loaded. True does not promise a full table: it is also
// returned after a reported error and when the window went away during a read.
bool fuicchi_frm::Form_Load() {
    try {
        sslink::SetFormFont(this, 0);
        if (!LoadTexts("8101", "82"))
            return false;
        setWindowTitle(T(1));
        for (int i = 1; i <= 6; ++i)
            L(QStringLiteral("Label%1").arg(i))->setText(T(i + 1));
        C<QPushButton>(QStringLiteral("Command1(0)"))->setText(Sys().BtnText[1]);
        DialogBorder();
        sslink::FormCenter(this);
        QPointer<fuicchi_frm> self(this);
        const auto& list = Tun().TunMismatch;
        const auto& tbl = Sys().TunTbl;
        // The list ends at -1 or at its full length. The place in the list is also the row, so it
        // must stay below kRows.
        for (int i = 0; i < MismatchListMax && list[size_t(i)] != -1; ++i) {
            for (const Named& n : kOrder) {
                if (size_t(n.entry) >= tbl.size())
                    continue;
                bool ok = false;
                // A number that does not parse yields 0; the test of `ok` keeps it from matching a
                // listed 0. toInt sets `ok` before it is tested.
                if (tbl[size_t(n.entry)].No.trimmed().toInt(&ok) != list[size_t(i)] || !ok)
                    continue;
                if (ShownOnType(n.entry))
                    FuicchiDisp(i, T(n.item), Sys().TunVal[size_t(n.entry)],
                                sslink::TunNo(n.entry));
                break;
            }
            if (!self)
                return true;
        }
    } catch (const std::exception& e) {
        ReportErrNo(e);
    }
    return true;
}

void fuicchi_frm::FuicchiDisp(int row, const QString& name, const QString& cached,
                              const QByteArray& dataNo) {
    // Labels belong to the window, so they may be touched after DataRead only if this pointer is
    // still set.
    QPointer<fuicchi_frm> self(this);
    L(MismatchLbl("Label7", row))->setText(name);
    QByteArray fmt, digits;
    const QString now = sslink::DataRead("05", dataNo, fmt, digits);
    if (!self)
        return;
    L(MismatchLbl("Label8", row))->setText(now);
    L(MismatchLbl("Label9", row))->setText(cached);
}

void fuicchi_frm::Command1_Click(int) {
    platform::WindowUnload(this);
}

} // namespace tuning
