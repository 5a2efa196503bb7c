// The verify's mismatch list through its window: opened by a tuning page's
// verify button, one row per differing parameter with its name, the
// amplifier's value read again and the PC's, by amplifier type.
#include "tunfixture.h"

#include "tuning/mismatch.h"
#include "tuning/tunman.h"
#include "tuning/tunreal.h"

#include <QLineEdit>
#include <QPushButton>

using namespace tuning;
using sslink::Sys;

namespace {

class Mismatch : public tuntest::TunFixture {
  public:
    static QStringList Rows(fuicchi_frm* w) {
        QStringList r;
        for (int i = 0; i < fuicchi_frm::kRows; ++i) {
            const QString name = w->L(QStringLiteral("Label7(%1)").arg(i))->text();
            const QString amp = w->L(QStringLiteral("Label8(%1)").arg(i))->text();
            const QString pc = w->L(QStringLiteral("Label9(%1)").arg(i))->text();
            r << (name + '|' + amp + '|' + pc);
        }
        while (!r.isEmpty() && r.last() == QLatin1String("||"))
            r.removeLast();
        return r;
    }
};

TEST_F(Mismatch, AVerifyListsWhatDiffersByType) {
    struct Case {
        int type;
        quint32 mode; // the tuning-mode word: manual mode 1 or auto tuning
        QStringList rows;
    } cases[] = {
        // Manual page of type 10: a gain and the position command filter.
        {10, 0x030C, {"No.3 Model loop gain|44|37", "No.7 Position command filter|5|0"}},
        // Auto page of type 13: the response setting (entry 25).
        {13, 0x0003, {"No.1 Response level setting|000A|000C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        QWidget* page = OpenTuningPage(c.mode);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(platform::WindowName(page),
                  QLatin1String(c.type == 10 ? "tunman1_frm" : "tunreal_frm"));
        if (c.type == 10) {
            SetDec(3, 0, 44);
            SetDec(19, 0, 5);
        } else {
            SetHex(25, 0x000A);
        }
        page->findChild<QPushButton*>("Command10")->click();
        auto* w = Find<fuicchi_frm>("fuicchi_frm");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Rows(w), c.rows);
        EXPECT_EQ(boxes.Numbers(), QStringList({"0098"})) << Opened().join(',').toStdString();
        TearDown();
    }
}

TEST_F(Mismatch, NumbersTheTypeDoesNotShowLeaveTheirRowEmpty) {
    Start(10);
    ReadTune(false, ModeManual1);
    SetDec(4, 0, 36);
    Sys().TunVal[4] = QStringLiteral("35");
    // Entry 25's number, then entry 4's: on type 10 only entry 4 is listed.
    Tun().TunMismatch[0] = No(25);
    Tun().TunMismatch[1] = No(4);
    Tun().TunMismatch[2] = -1;
    Amp().ClearLog();
    auto* w = qobject_cast<fuicchi_frm*>(OpenTuneDialog(QStringLiteral("fuicchi_frm")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Rows(w), QStringList({"||", "No.4 Position loop gain|36|35"}));
    EXPECT_EQ(Reads(), Dns({4})); // one read per listed row
    w->findChild<QPushButton*>("Command1(0)")->click();
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("fuicchi_frm")));

    // Two entries of one number: the earlier of the list's order names it.
    Sys().TunTbl[5].No = Sys().TunTbl[4].No;
    Tun().TunMismatch[0] = No(4);
    Tun().TunMismatch[1] = -1;
    w = qobject_cast<fuicchi_frm*>(OpenTuneDialog(QStringLiteral("fuicchi_frm")));
    EXPECT_EQ(Rows(w), QStringList({"No.4 Position loop gain|36|35"}));
}

} // namespace
