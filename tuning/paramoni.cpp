#include "tuning/paramoni.h"

#include "link/forms.h"
#include "link/globals.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/waitrule.h"
#include "tuning/tuning.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QTimer>

namespace tuning {

using sslink::Sys;

namespace {

QString ParamoniLbl(const char* base, int i) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(i);
}

// The labels of the six current-gain rows, top to bottom: number, name,
// value, unit.
struct MoniRow {
    int no, name;
    const char* value;
    int unit;
};
constexpr MoniRow kRows[6] = {{0, 6, "Label6", 18},  {1, 7, "Label7", 19},  {5, 11, "Label8", 23},
                              {4, 10, "Label9", 22}, {3, 9, "Label10", 21}, {2, 8, "Label11", 20}};
// Variable-gain rows: value label and the unit label of its gain after a
// changeover.
constexpr const char* kVgValue[4] = {"Label12", "Label13", "Label14", "Label15"};
constexpr const char* kVgAfter[4] = {"Label18", "Label19", "Label20", "Label21"};
constexpr int kVgAfterUnit[4] = {16, 17, 24, 25};

} // namespace

ampprmoni_frm::ampprmoni_frm(const QString& name)
    : varGain_(name == QLatin1String("ampprmoni1_frm")) {
    setObjectName(name);
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(12);
    int row = 0;
    auto value = [this](const QString& n) {
        QLabel* v = NewLabel(n);
        v->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setMinimumWidth(v->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
        return v;
    };
    grid->addWidget(NewLabel(QStringLiteral("Label3")), row++, 0, 1, -1);
    QLabel* head = NewLabel(QStringLiteral("Label4"));
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    grid->addWidget(head, row++, 0, 1, -1);
    for (const MoniRow& r : kRows) {
        grid->addWidget(NewLabel(ParamoniLbl("Label1", r.no)), row, 0);
        grid->addWidget(NewLabel(ParamoniLbl("Label1", r.name)), row, 1);
        grid->addWidget(value(QLatin1String(r.value)), row, 2);
        grid->addWidget(NewLabel(ParamoniLbl("Label1", r.unit)), row, 3);
        ++row;
    }
    if (varGain_) {
        QLabel* vg = NewLabel(QStringLiteral("Label5"));
        vg->setFont(bold);
        grid->addWidget(vg, row++, 0, 1, -1);
        grid->addWidget(NewLabel(QStringLiteral("Label16")), row, 0, 1, 4);
        grid->addWidget(NewLabel(QStringLiteral("Label17")), row, 4, 1, 2);
        ++row;
        for (int k = 0; k < 4; ++k) {
            QLabel* no = NewLabel(ParamoniLbl("Label2", k));
            grid->addWidget(no, row, 0);
            grid->addWidget(NewLabel(ParamoniLbl("Label2", k + 4)), row, 1);
            grid->addWidget(value(QLatin1String(kVgValue[k])), row, 2);
            grid->addWidget(NewLabel(ParamoniLbl("Label1", 12 + k)), row, 3);
            grid->addWidget(value(QLatin1String(kVgAfter[k])), row, 4);
            grid->addWidget(NewLabel(ParamoniLbl("Label1", kVgAfterUnit[k])), row, 5);
            ++row;
        }
    }
    CloseButton = NewButton(varGain_ ? QStringLiteral("Command1") : QStringLiteral("Command1(1)"));
    CloseButton->setMinimumWidth(80);
    grid->addWidget(CloseButton, row, 0, 1, -1, Qt::AlignRight);
    connect(CloseButton, &QPushButton::clicked, this,
            platform::Slot([this] { Command1_Click(1); }));
    // Closing only sets the closing flag the fill reads after each reply:
    // the close button and the close box act while a read waits.
    platform::ActsDuringWaits(CloseButton);
    platform::ClosesDuringWaits(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &ampprmoni_frm::Timer1_Timer));
    // Its pass only reads and keeps no state of its own: it ends at any wait
    // where a person's input waits.
    platform::PollYields(Timer1);
}

bool ampprmoni_frm::Form_Load() {
    try {
        Closing = 0;
        sslink::SetFormFont(this, 0);
        if (!(varGain_ ? LoadTexts("6901", "70") : LoadTexts("7001", "71")))
            return false;
        SpeedLayout = Sys().TunMode[0] == 2 && !(Sys().AmpType == 15 && Sys().ModelVariant == 1);
        setWindowTitle(T(1));
        L(QStringLiteral("Label3"))->setText(T(2));
        L(QStringLiteral("Label4"))->setText(T(3));
        // Items of row 1's number, name and unit, of rows 2 to 6 (position
        // layout) and of the units of rows 2 to 5 and of row 6.
        const int first = varGain_ ? 7 : 4, names = varGain_ ? 17 : 10, unit1 = varGain_ ? 27 : 16;
        const int unit = varGain_ ? 28 : 17, unitLast = varGain_ ? 29 : 18;
        auto setRow = [this](int r, const QString& no, const QString& name, const QString& u) {
            L(ParamoniLbl("Label1", kRows[r].no))->setText(no);
            L(ParamoniLbl("Label1", kRows[r].name))->setText(name);
            L(ParamoniLbl("Label1", kRows[r].unit))->setText(u);
        };
        setRow(0, T(first), T(names), T(unit1));
        for (int r = 1; r < 6; ++r) {
            if (!SpeedLayout) {
                setRow(r, T(first + r), T(names + r), T(r == 5 ? unitLast : unit));
            } else if (r < 5) {
                // Every row shows what the position layout shows one row lower.
                setRow(r, T(first + r + 1), T(names + r + 1), T(r == 4 ? unitLast : unit));
            } else {
                setRow(r, QString(), QString(), QString());
                L(QLatin1String(kRows[r].value))->clear();
            }
        }
        if (varGain_) {
            L(QStringLiteral("Label5"))->setText(T(4));
            L(QStringLiteral("Label16"))->setText(T(5));
            L(QStringLiteral("Label17"))->setText(T(6));
            for (int k = 0; k < 4; ++k) {
                L(ParamoniLbl("Label2", k))->setText(T(13 + k));
                L(ParamoniLbl("Label2", k + 4))->setText(T(23 + k));
                L(ParamoniLbl("Label1", 12 + k))->setText(T(30)); // every ratio in percent
            }
            const int after[4] = {27, 28, 28, 29};
            for (int k = 0; k < 4; ++k)
                L(ParamoniLbl("Label1", kVgAfterUnit[k]))->setText(T(after[k]));
        }
        CloseButton->setText(Sys().BtnText[3]);
        DialogBorder();
        sslink::FormCenter(this);
        // One refresh a second of the program's clock.
        Timer1->start(std::max(1, platform::CurrentClock().RealMs(Interval / 1000.0)));
    } catch (const std::exception& e) {
        ReportErrNo(e);
    }
    return true;
}

void ampprmoni_frm::Refresh() {
    if (Closing == 0)
        MoniTunePara(this, Closing);
}

void ampprmoni_frm::Form_Activate() {
    Refresh();
}

void ampprmoni_frm::Timer1_Timer() {
    if (!TickSkips())
        Refresh();
}

void ampprmoni_frm::Command1_Click(int) {
    Closing = 1;
    Timer1->stop();
    Interval = 0;
    platform::WindowUnload(this);
}

void ampprmoni_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        Closing = 1;
        Timer1->stop();
        sslink::FormHook(this);
        // Closed while a fill waits for its reply: the fill reads the closing
        // flag once the reply is in and ends there; the window goes after it.
        if (platform::InWait() && testAttribute(Qt::WA_DeleteOnClose)) {
            setAttribute(Qt::WA_DeleteOnClose, false);
            platform::AfterWaits(this, [this] { deleteLater(); });
        }
        e->accept();
    });
}

} // namespace tuning
