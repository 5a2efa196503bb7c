// The input/output function displays: type 14's labels and type 12's grid
// by axis against the simulated amplifier, the function records mapped
// across words, the priming read, and the forced-output item of the Test
// menu.
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "monifixture.h"
#include "monitor/funcdsp_frm.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

using namespace sslink;
using monitor::funcdsp2_frm;
using monitor::funcdsp_frm;

namespace {

bool Grey(const QLabel* l) {
    return l->palette().color(QPalette::Window) == QColor(192, 192, 192);
}

TEST(FuncMap, RecordsRunOnFromWordToWord) {
    // Word 1 holds bits 0 to 31, word 2 bits 32 to 40; a blank record takes
    // no row.
    const QByteArray file = "SON 00\r\nRES 01\r\n    02\r\nTOP 31\r\nW2A 32\r\nW2B 33\r\nW2Z 40\r\n";
    const std::vector<monitor::FuncMapRec> recs = monitor::FuncMapParse(file);
    ASSERT_EQ(recs.size(), 7u);
    monitor::FuncWalk walk{&recs};
    QStringList rows;
    auto show = [&](int k, const QString& name, bool on) {
        rows << QStringLiteral("%1 %2%3").arg(k).arg(name, on ? "*" : "");
    };
    walk.Word(1, 0x80000001u, show);
    EXPECT_EQ(rows, QStringList({"0 SON*", "1 RES", "2 TOP*"}));
    rows.clear();
    walk.Word(2, 0x00000002u, show);
    EXPECT_EQ(rows, QStringList({"3 W2A", "4 W2B*", "5 W2Z"})) << "bit 33 is bit 1 of word 2";
}

class FuncDisplay : public testsupport::MoniFixture {
  protected:
    // The main window's forced-output item.
    static QAction* Forced() { return MainMenus().ForcedOutput; }
};

TEST_F(FuncDisplay, Type14ShowsEveryFunctionFromTheSecondPoll) {
    StartType(14);
    QPointer<funcdsp_frm> w = testsupport::OpenForm<funcdsp_frm>("funcdsp_frm");
    Settle();
    ASSERT_TRUE(w);
    EXPECT_FALSE(Forced()->isEnabled()) << "no forced output while the functions show";
    ASSERT_TRUE(w->Timer1->isActive());
    Amp().SetFuncWord(0, false, 2, 0x2); // bit 33
    Amp().ClearLog();
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(Requests(), QStringList({"0F/10", "0F/40"}));
    EXPECT_TRUE(w->Label4[0]->text().isEmpty());
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(w->Label4[0]->text(), "SON");
    EXPECT_TRUE(Grey(w->Label4[0]));
    EXPECT_EQ(w->Label4[5]->text(), "CL") << "the blank record takes no row";
    // Bit 33 is bit 1 of the second word: row 32, one blank record before it.
    EXPECT_EQ(w->Label4[32]->text(), "STAB");
    EXPECT_TRUE(Grey(w->Label4[32]));
    EXPECT_FALSE(Grey(w->Label4[31]));
    EXPECT_EQ(w->Label5[0]->text(), "RD");
    EXPECT_TRUE(Grey(w->Label5[0]));
    testsupport::CloseBox(w);
    Settle();
    EXPECT_TRUE(Forced()->isEnabled());
}

TEST_F(FuncDisplay, Type12GridByAxisAtEachAxissStation) {
    StartType(12); // unit at station 3, axes at stations 0, 1, 2; current station 1
    SelectStation(3);
    Amp().SetAlarm(1, 0x21); // the axis at station 1 has an alarm: ready off, alarm on
    QPointer<funcdsp2_frm> w = testsupport::OpenForm<funcdsp2_frm>("funcdsp2_frm");
    Settle();
    ASSERT_TRUE(w);
    EXPECT_FALSE(Forced()->isEnabled());
    EXPECT_EQ(w->DiRows, 40);
    EXPECT_EQ(w->DoRows, 19) << "20 records, one without a function";
    EXPECT_EQ(w->Label4[5]->text(), "CL") << "names stand on the rows the poll fills";
    EXPECT_TRUE(w->Label22[2]->isVisibleTo(w)) << "40 rows: the second block shows";
    ASSERT_TRUE(w->Timer1->isActive());
    Amp().ClearLog();
    boxes.shown.clear();
    testsupport::Ticks(w->Timer1);
    // The first axis primes; the others show at once.
    QStringList stations;
    for (const sim::LogEntry& e : Amp().Log())
        if (e.cmd == "0F") // the alarm notice reads the alarm number too
            stations << QString::number(e.station);
    EXPECT_EQ(stations, QStringList({"0", "0", "1", "1", "1", "2", "2", "2"}));
    EXPECT_FALSE(Grey(w->InCell[0][0]));
    EXPECT_TRUE(Grey(w->InCell[1][0]));
    EXPECT_FALSE(Grey(w->OutCell[1][0])) << "axis at station 1: not ready";
    EXPECT_TRUE(Grey(w->OutCell[1][1]));
    EXPECT_TRUE(Grey(w->OutCell[2][0]));
    testsupport::Ticks(w->Timer1);
    EXPECT_TRUE(Grey(w->InCell[0][0]));
    EXPECT_EQ(Link().StaChar, "3") << "the current station stays";
    EXPECT_EQ(Sys().StaNo, 3);
    // A failed read ends the tick only.
    boxes.shown.clear();
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'B', 0}, 4);
    testsupport::Ticks(w->Timer1);
    EXPECT_TRUE(w);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
    EXPECT_EQ(Sys().CommErrFlag, 0);
    // Closed at the unit station the forced output comes back.
    testsupport::CloseBox(w);
    Settle();
    EXPECT_TRUE(Forced()->isEnabled());
}

TEST_F(FuncDisplay, Type12ClosedAtAServoStationKeepsForcedOutputOff) {
    StartType(12);
    QPointer<funcdsp2_frm> w = testsupport::OpenForm<funcdsp2_frm>("funcdsp2_frm");
    Settle();
    ASSERT_TRUE(w);
    testsupport::CloseBox(w);
    Settle();
    EXPECT_FALSE(Forced()->isEnabled());
}

} // namespace
