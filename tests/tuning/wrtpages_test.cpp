// The write-confirmation pages through their windows: which rows each
// shows by amplifier type, control mode and page, and exactly which items
// its OK writes, in order; the variable gains after switching, the hidden
// items, and values never read.
#include "tunfixture.h"

#include "mainwin/version.h"
#include "tuning/tunman.h"
#include "tuning/wrtpages.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

using namespace tuning;
using sslink::Sys;

namespace {

class WritePages : public tuntest::TunFixture {
  public:
    // Write page `name` from the write button of the tuning page the
    // tuning item opens for mode word `mode`.
    ampprwrt_frm* Open(quint32 mode, const char* name, bool varGain = false) {
        return Via<ampprwrt_frm>(OpenTuningPage(mode), "Command8", name, varGain);
    }
    static void Click(QWidget* w, const char* button) { Press(w, button); }
    static QString Row(ampprwrt_frm* w, const QString& abbr, const QString& value) {
        return w->L(abbr)->text() + '=' + w->L(value)->text();
    }
    // The gain list as shown, top to bottom: "abbreviation=value", "=" for a
    // blank row; hidden rows left out.
    static QStringList Gains(ampprwrt_frm* w) {
        const QString name = w->objectName();
        std::vector<int> order;
        if (name == QLatin1String("ampprwrtrl2_frm"))
            order = {1, 0};
        else
            for (int s = 0; s < (name.startsWith(QLatin1String("ampprwrtmn1")) ? 4 : 6); ++s)
                order.push_back(s);
        QStringList out;
        for (int s : order)
            if (!w->L(QStringLiteral("Label6(%1)").arg(s + 1))->isHidden())
                out << Row(w, QStringLiteral("Label1(%1)").arg(s + 6), QStringLiteral("Label6(%1)").arg(s + 1));
        if (name == QLatin1String("ampprwrtmn22_frm"))
            out << Row(w, QStringLiteral("Label1(13)"), QStringLiteral("Label6(7)"));
        if (name == QLatin1String("ampprwrtrl2_frm") && !w->L("Label20(2)")->isHidden())
            out << Row(w, QStringLiteral("Label20(1)"), QStringLiteral("Label20(2)"));
        return out;
    }
    // The command-filter rows shown.
    static QStringList CmdFilters(ampprwrt_frm* w) {
        const bool vg = w->objectName() == QLatin1String("ampprwrtmn11_frm") ||
                        w->objectName() == QLatin1String("ampprwrtmn21_frm");
        QStringList out;
        for (int r = 0; r < 5; ++r) {
            const QString abbr = QStringLiteral("%1(%2)").arg(vg ? "Label10" : "Label8").arg(r);
            const QString value = QStringLiteral("%1(%2)").arg(vg ? "Label11" : "Label9").arg(r);
            if (!w->L(value)->isHidden())
                out << Row(w, abbr, value);
        }
        return out;
    }
    static bool FilterTwoShown(ampprwrt_frm* w) { return !w->L("Label6(19)")->isHidden(); }
};

TEST_F(WritePages, RowsByTypeModeAndPageAndTheExactWrites) {
    struct Case {
        const char* name;
        int type, variant;
        quint32 mode, ctl; // tuning-mode and control-mode words of the amplifier
        int readMode;      // the tuning page's read: 1, 2 or 3
        bool varGain;
        const char* page;
        QStringList gains, cmdFilters;
        bool filterTwo;
        std::vector<int> writes; // tuning entries; 0: the fixed "07"
        int cautions;
    } cases[] = {
        {"position gain 1 left out without a position loop", 10, 0, 0x030C, 0x0002, 1, false,
         "ampprwrtmn12_frm", {"INR=7.0", "VG2=817", "VIC=34", "="},
         {"CF2=0", "CF2B=0", "CF2S=0", "=", "="}, true, {8, 3, 6, 7, 9, 10, 11, 21, 22, 23}, 0},
        {"entry 19 twice, by its number and the fixed one", 10, 0, 0x040C, 0x0000, 2, false,
         "ampprwrtmn22_frm",
         {"INR=7.0", "PG1=37", "PG2=35", "VG1=823", "VG2=817", "VIC=34", "CF1=0"},
         {"CF1=0", "CF1S=0000", "=", "=", "="}, true, {8, 19, 3, 4, 5, 6, 7, 9, 10, 11, 0, 20}, 0},
        {"both command filters", 12, 0, 0x030C, 0x0001, 1, true, "ampprwrtmn11_frm",
         {"INR=7.0", "PG1=37", "VG2=817", "VIC=34"},
         {"CF1=0", "CF1S=0000", "CF2=0", "CF2B=0", "CF2S=0"}, true,
         {8, 19, 3, 6, 7, 12, 13, 14, 15, 16, 17, 18, 9, 10, 11, 0, 20, 21, 22, 23}, 0},
        {"variant 1 of type 15: no shift", 15, 1, 0x030C, 0x0000, 1, false, "ampprwrtmn12_frm",
         {"INR=7.0", "PG1=37", "VG2=817", "VIC=34"}, {"CF2=0", "CF2B=0", "CF2S=0", "=", "="},
         true, {8, 3, 6, 7, 9, 10, 11, 21, 22, 23}, 0},
        {"unit type: no command filters, filter 2 hidden yet written", 11, 0, 0x0004, 0, 1, false,
         "ampprwrtmn12_frm", {"INR=7.0", "PG1=37", "VG2=817", "VIC=34"}, {}, false,
         {8, 3, 6, 7, 9, 10, 11}, 1},
        {"entry-19 row without a value on a unit type", 11, 0, 0x0002, 0, 2, false,
         "ampprwrtmn22_frm",
         {"INR=7.0", "PG1=37", "PG2=35", "VG1=823", "VG2=817", "VIC=34", "CF1="}, {}, false,
         {8, 3, 4, 5, 6, 7, 9, 10, 11}, 1},
        {"type 14: command filters hidden, filter 2 shown", 14, 0, 0x040C, 0, 2, true,
         "ampprwrtmn21_frm",
         {"INR=7.0", "PG1=37", "PG2=35", "VG1=823", "VG2=817", "VIC=34"}, {}, true,
         {8, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 9, 10, 11}, 0},
        {"auto tuning, response row hidden", 12, 0, 0x020C, 0x0000, 3, false, "ampprwrtrl2_frm",
         {"TUN=020C", "INR=7.0"}, {"CF1=0", "CF1S=0000", "=", "=", "="}, true,
         {8, 19, 2, 9, 10, 11, 0, 20}, 0},
        {"auto tuning on a unit type: entry 25 after entry 2", 13, 0, 0x0003, 0, 3, false,
         "ampprwrtrl2_frm", {"TUN=0003", "INR=7.0", "RESP=000C"}, {}, false, {8, 2, 25, 9, 10, 11},
         1},
        {"auto-tuning mode 1: the ratio is not written", 10, 0, 0x010C, 0x0005, 3, false,
         "ampprwrtrl2_frm", {"TUN=010C", "INR=7.0"}, {"CF1=0", "CF1S=0000", "=", "=", "="}, true,
         {19, 2, 9, 10, 11, 0, 20}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.type, c.variant);
        SetHex(24, c.ctl);
        ampprwrt_frm* w = Open(c.mode, c.page, c.varGain);
        EXPECT_TRUE(platform::WindowLoaded(c.readMode == 3   ? QStringLiteral("tunreal_frm")
                                           : c.readMode == 1 ? QStringLiteral("tunman1_frm")
                                                             : QStringLiteral("tunman2_frm")));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Gains(w), c.gains);
        EXPECT_EQ(CmdFilters(w), c.cmdFilters);
        EXPECT_EQ(FilterTwoShown(w), c.filterTwo);
        Amp().ClearLog();
        Click(w, "Command1(0)");
        QList<QByteArray> want;
        for (int e : c.writes)
            want << (e == 0 ? QByteArray("07") : Dn(e));
        EXPECT_EQ(Writes(), want);
        EXPECT_EQ(cautions, c.cautions);
        EXPECT_FALSE(platform::WindowLoaded(QLatin1String(c.page)));
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
        TearDown();
    }
}

TEST_F(WritePages, AutoModeOneGreysTheInertiaRow) {
    Start(10);
    ampprwrt_frm* w = Open(0x010C, "ampprwrtrl2_frm");
    ASSERT_NE(w, nullptr);
    for (const char* n : {"Label1(0)", "Label1(6)", "Label6(1)", "Label1(18)"})
        EXPECT_FALSE(w->L(QLatin1String(n))->isEnabled()) << n;
}

TEST_F(WritePages, VariableGainsAfterSwitching) {
    // The ratio (entry 8), the ratio of the second gains (12), the speed
    // gain 1 (4) and the position gain 2 after switching (13) as the
    // amplifier holds them, read by the page; a ratio of 0 divides nothing.
    struct Case {
        qint32 e8, e12, e4, e13; // entries 8 and 12 with one decimal
        const char *gd2b, *gd2bAfter, *pg2bAfter;
    } cases[] = {
        {0, 800, 100, 50, "80.0", "0", "50"},
        {50, 800, 100, 0, "80.0", "4", "0"},
        {70, 30, 35, 150, "3.0", "0.21", "52.5"},
    };
    Start(10);
    tunman_frm* p = ManualPage(2);
    ASSERT_NE(p, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e12);
        SetDec(8, 1, c.e8);
        SetDec(12, 1, c.e12);
        SetDec(4, 0, c.e4);
        SetDec(13, 0, c.e13);
        ASSERT_FALSE(PageButton(p, "Command1(0)", "ampprwrtmn21_frm")); // the page's read
        ampprwrt_frm* w = Via<ampprwrt_frm>(p, "Command8", "ampprwrtmn21_frm", true);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->L("Label16(0)")->text(), QLatin1String(c.gd2b));
        EXPECT_EQ(w->L("Label23(0)")->text(), QLatin1String(c.gd2bAfter));
        EXPECT_EQ(w->L("Label23(1)")->text(), QLatin1String(c.pg2bAfter));
        Click(w, "Command1(1)");
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
    // An entry 12 the amplifier holds as a word, no number, ends the load;
    // the page stays as far as it got, unlaid-out, and OK and Cancel still
    // work.
    SetHex(12, 0x00AB);
    ASSERT_FALSE(PageButton(p, "Command1(0)", "ampprwrtmn21_frm"));
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
    p->Command7->click(); // the page closed, manual page 1 opened instead
    ampprwrt_frm* w = FromManual<ampprwrt_frm>("Command8", "ampprwrtmn11_frm", 1, true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(boxes.Numbers(), QStringList({"0039"}));
    Click(w, "Command1(1)");
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("ampprwrtmn11_frm")));
}

TEST_F(WritePages, ValuesNeverReadAreNotWritten) {
    // The tuning page's read of entry 9 fails: its write page sends
    // nothing, in speed control and with only the filters to write.
    for (quint32 ctl : {0x0002u, 0x0004u}) {
        SCOPED_TRACE(ctl);
        Start(10);
        SetHex(24, ctl);
        const char* page = ctl == 4 ? "ampprwrtflt_frm" : "ampprwrtmn12_frm";
        // Answered: the tuning item's reads (block setting, control mode,
        // mode word), the page's four values, its control mode and, in
        // speed control, the three speed command filters.
        const int answered = ctl == 4 ? 8 : 11;
        Amp().PushFault({sim::FaultKind::None}, answered);
        Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
        QWidget* tuningPage = OpenTuningPage(ManualWord(1));
        ASSERT_TRUE(tuningPage);
        ASSERT_EQ(Reads().value(answered), Dn(9));
        ASSERT_EQ(boxes.Numbers(), QStringList({"0002"}));
        ASSERT_TRUE(Sys().TunVal[9].isEmpty());
        boxes.shown.clear();
        ampprwrt_frm* w = Via<ampprwrt_frm>(tuningPage, "Command8", page);
        ASSERT_NE(w, nullptr);
        Amp().ClearLog();
        Click(w, "Command1(0)");
        EXPECT_EQ(boxes.Numbers(), QStringList({"0381"}));
        EXPECT_TRUE(Writes().isEmpty());
        EXPECT_TRUE(platform::WindowLoaded(QLatin1String(page)));
        Click(w, "Command1(1)");
        TearDown();
    }
}

TEST_F(WritePages, FilterPageWritesAllThreeEvenAfterAFailure) {
    Start(10);
    SetHex(9, 0x0000);
    SetHex(10, 0x021C);
    SetHex(11, 0x0100);
    SetHex(24, 0x0004);
    ampprwrt_frm* w = FromManual<ampprwrt_frm>("Command8", "ampprwrtflt_frm");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->L("Label6(18)")->text(), QStringLiteral("0000"));
    EXPECT_EQ(w->L("Label6(19)")->text(), QStringLiteral("021C"));
    EXPECT_EQ(w->L("Label6(20)")->text(), QStringLiteral("0100"));
    SetHex(10, 0x0000);
    Amp().ClearLog();
    // The format read before the write of entry 9 fails.
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    Click(w, "Command1(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList({"0002"}));
    EXPECT_EQ(Writes(), Dns({10, 11}));
    EXPECT_EQ(Param(10).raw, 0x021Cu);
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("ampprwrtflt_frm")));
}

TEST_F(WritePages, HiddenKeyShowsFilterTwoOnUnitTypesOnly) {
    struct Case {
        int type;
        quint32 block;
        QStringList msgs;
        bool before, after;
    } cases[] = {{11, 0x000B, {"0118"}, false, true},
                 {13, 0x000C, {}, false, true},
                 {14, 0x000B, {}, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        ampprwrt_frm* w = FromManual<ampprwrt_frm>("Command8", "ampprwrtmn12_frm");
        ASSERT_NE(w, nullptr);
        SetHex(1, c.block); // the block setting the key's check reads
        EXPECT_EQ(FilterTwoShown(w), c.before);
        const QKeyCombination k = sslink::HiddenKey();
        KeyAt(w, k); // the page sees keys first
        EXPECT_EQ(boxes.Numbers(), c.msgs);
        EXPECT_EQ(FilterTwoShown(w), c.after);
        TearDown();
    }
}

TEST_F(WritePages, AnOpenPageComesBackWithoutLoadingAgain) {
    Start(10);
    tunman_frm* p = ManualPage(1);
    ampprwrt_frm* w = Via<ampprwrt_frm>(p, "Command8", "ampprwrtmn12_frm");
    ASSERT_NE(w, nullptr);
    // Position gain 1 typed on the tuning page, offline: only the cache.
    // The click into its box activates the page and leaves the focus there.
    ASSERT_TRUE(p->Gain[0]->isEnabled() && p->Gain[0]->isVisible());
    QApplication::setActiveWindow(main);
    QTest::mouseClick(p->Gain[0], Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), p->Gain[0]) << "the click left the focus elsewhere";
    testsupport::Type(p->Gain[0], QStringLiteral("99"));
    ASSERT_EQ(QApplication::focusWidget(), p->Gain[0])
        << qPrintable(QApplication::focusWidget()->objectName());
    testsupport::KeyToFocus(Qt::Key_Return);
    ASSERT_EQ(Sys().TunVal[3], QStringLiteral("99"));
    Amp().ClearLog();
    EXPECT_EQ(Via<ampprwrt_frm>(p, "Command8", "ampprwrtmn12_frm"), w);
    EXPECT_TRUE(Reads().isEmpty());
    EXPECT_EQ(w->L("Label6(2)")->text(), QStringLiteral("37")); // the cache as it loaded
    // OK writes the cache as it is now.
    Click(w, "Command1(0)");
    EXPECT_EQ(Param(3).raw, 99u);
}

} // namespace
