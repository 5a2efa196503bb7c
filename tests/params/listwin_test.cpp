// The parameter list window against the simulated amplifier: opening,
// reading, keys, help and the closing rules.
#include "link/forms.h"
#include "parafixture.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

namespace paratest {

using sslink::Sys;

TEST_F(ParaWin, OpensWithItsTextsAndCommandRows) {
    ASSERT_TRUE(Open(10));
    EXPECT_EQ(win->windowTitle(), "Parameter List");
    EXPECT_EQ(win->Command1[2]->text(), "Read All");
    EXPECT_EQ(win->Command1[7]->text(), Sys().BtnText[3]);
    EXPECT_EQ(win->Cell(0, 0), "No.");
    ASSERT_EQ(win->CmdRow.size(), 9u);
    EXPECT_EQ(win->CmdRow[0].left(5), "15 00");
    EXPECT_EQ(win->CmdRow[8].left(5), "16 00");
    EXPECT_EQ(win->InitCount, 63);
    EXPECT_EQ(win->Special[0], "16");
    EXPECT_EQ(Sys().MoniHold, 1);
    EXPECT_EQ(Sys().ParaRowHeight, 2850 / 11);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    // Opening again brings the same window forward.
    ASSERT_TRUE(MenuItem(6, 0));
    EXPECT_EQ(platform::WindowFind("paramet_frm"), win.data());
}

TEST_F(ParaWin, ReadsEveryParameterWithItsDefinition) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    QStringList want{"16 00"};
    for (int n = 0; n < 64; ++n)
        want << QStringLiteral("15 %1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(Frames(), want);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    EXPECT_EQ(win->Rows(), 65);
    EXPECT_EQ(win->ParaCount, 64);
    // Ten whole rows under the headings, none cut at the bottom.
    const int h = win->Grid1->rowHeight(1);
    EXPECT_EQ(win->Grid1->viewport()->height(), 10 * h);
    EXPECT_EQ(win->Grid1->rowHeight(64), h);
    // Forward torque limit: one decimal, range with the separator.
    EXPECT_EQ(win->Cell(29, 0), "28");
    EXPECT_EQ(win->Cell(29, 1), "Forward torque limit");
    EXPECT_EQ(win->Cell(29, 2), "300.0");
    EXPECT_EQ(win->Cell(29, 3), "%");
    EXPECT_EQ(win->Cell(29, 4), "0.0-1000.0");
    EXPECT_EQ(win->Cell(20, 2), "0000"); // block setting, hexadecimal
    // Back on the first row with its value in the edit box.
    EXPECT_EQ(win->Row(), 1);
    EXPECT_EQ(win->Text11->text(), win->Cell(1, 2));
    EXPECT_EQ(win->Reading, 0);
}

TEST_F(ParaWin, ValuesAreShownInTheirDisplayFormat) {
    ASSERT_TRUE(Open(10));
    // The hidden key switches the out-of-range mark off, so that every
    // value shows as decoded.
    QKeyEvent hidden(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    KeyToEntry(hidden);
    EXPECT_EQ(win->RangeOff, 1);
    struct Case {
        int no;
        char f1, f2;
        quint32 raw;
        const char* shown;
    } cases[] = {
        {3, '1', '3', 0xFFFFFE, "-0.02"},
        {4, '1', '0', 0x00C350, "50000"},
        {5, '1', '0', 0x800000, "-8388608"},
        {6, '1', '3', 5, "0.05"},
        {9, '0', '0', 0x000012, "0012"},
        {10, '0', '2', 0xFFF1A0, "1A0"},
        {11, '0', '1', 0xFFFFFF, ""}, // every digit blanked: a value, not a failure
        {12, '9', '0', 7, ""},        // read-only: only its number
    };
    for (const Case& c : cases)
        Param(c.no, c.f1, c.f2, c.raw);
    ReadAll();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    ASSERT_EQ(win->Rows(), 65) << "the read did not run to its end";
    for (const Case& c : cases)
        EXPECT_EQ(win->Cell(c.no + 1, 2), c.shown) << "parameter " << c.no;
    EXPECT_EQ(win->Cell(13, 0), "12");
    EXPECT_EQ(win->Cell(13, 1), "");
}

TEST_F(ParaWin, OlderTypesShowReadOnlyValuesDecimalByBitZero) {
    // The older types show read-only rows too. The display type digit is a
    // hexadecimal digit: bit 0 makes B, D and F decimal, A and E stay
    // hexadecimal.
    ASSERT_TRUE(Open(1));
    QKeyEvent hidden(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    KeyToEntry(hidden);
    struct Case {
        int no;
        char f1, f2;
        quint32 raw;
        const char* shown;
    } cases[] = {
        {3, 'B', '3', 0xFFFFFE, "-0.02"},    {4, 'D', '0', 0x00C350, "50000"},
        {5, 'F', '0', 0x800000, "-8388608"}, {6, 'A', '0', 0x000012, "0012"},
        {7, 'E', '2', 0xFFF1A0, "1A0"},
    };
    for (const Case& c : cases)
        Param(c.no, c.f1, c.f2, c.raw);
    ReadAll();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    for (const Case& c : cases)
        EXPECT_EQ(win->Cell(c.no + 1, 2), c.shown) << "parameter " << c.no;
}

TEST_F(ParaWin, ValueOutsideItsRangeIsMarked) {
    ASSERT_TRUE(Open(10));
    Param(5, '1', '0', 5); // speed loop gain: 20 to 50000
    ReadAll();
    EXPECT_EQ(win->Cell(6, 2), "----");
    EXPECT_EQ(win->Cell(7, 2), "817");
}

TEST_F(ParaWin, TypeFourShowsThreeDigitsAndItsOwnMark) {
    ASSERT_TRUE(Open(4));
    Param(5, '1', '0', 5);
    Param(1, '0', '0', 0x000003);
    ReadAll();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    EXPECT_EQ(win->Cell(6, 2), "---");
    EXPECT_EQ(win->Cell(2, 2), "003");
    EXPECT_EQ(win->Rows(), 49);
}

TEST_F(ParaWin, OlderTypesLeaveTheSkipRangeEmpty) {
    ASSERT_TRUE(Open(2));
    Param(40, '0', '0', 0x00000A); // second block setting: 0 to 39 left out
    ReadAll();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    EXPECT_EQ(FramesOf("15").mid(0, 2), (QStringList{"28", "00"})) << "block parameter first";
    EXPECT_EQ(win->Cell(1, 0), "0");
    EXPECT_EQ(win->Cell(1, 1), "");
    EXPECT_EQ(win->Cell(40, 2), "");
    EXPECT_EQ(win->Cell(41, 1), "Parameter block setting");
    EXPECT_EQ(win->Cell(41, 2), "000A");
    EXPECT_EQ(win->Skip.Kind, 2);
    EXPECT_EQ(Sys().ParaClass, "N");
}

// Records for parameters 0 to 2 of type 1 or 3, parameter 1 in two or
// four alternatives (name = its letters).
QByteArray AltDefs(const QStringList& alts) {
    auto rec = [](const QString& no, const QString& name) {
        return (no.leftJustified(6) + name.leftJustified(29) + QString(15, ' ') +
                QStringLiteral("0-9999").leftJustified(13) + QStringLiteral("0").leftJustified(6))
                   .toLatin1() +
               "\r\n";
    };
    QByteArray out = rec("0NSPR", "zero");
    for (const QString& a : alts)
        out += rec("1" + a, a);
    return out + rec("2NSPR", "two");
}

TEST_F(ParaWin, OlderTypesShowTheRecordOfTheirClassAndMode) {
    struct Case {
        int type, flag;
        QStringList alts;
        quint32 mode; // parameter 2
        const char* shown;
        const char* letter;
    } cases[] = {
        {1, 0, {"N", "S"}, 0, "N", ""},
        {1, 1, {"N", "S"}, 0, "S", ""},
        {3, 0, {"NP", "NR", "SP", "SR"}, 0x10, "NR", "R"},
        {3, 1, {"NP", "NR", "SP", "SR"}, 0x11, "SP", "P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.flag));
        const QString file = QStringLiteral("prmd%1%2%3.dat")
                                 .arg(c.type, 2, 10, QLatin1Char('0'))
                                 .arg(0)
                                 .arg(c.flag);
        folder.Write(file, AltDefs(c.alts));
        ASSERT_TRUE(Open(c.type, 0, c.flag));
        // Parameters 0 to 2 and the block parameter; the definition file
        // ends before the block parameter's row.
        Param(2, '0', '0', c.mode);
        Param(BlockParaNo(c.type), '0', '0', 0x1234);
        ReadAll();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
        EXPECT_EQ(win->Cell(2, 0), "1");
        EXPECT_EQ(win->Cell(2, 1), c.shown);
        EXPECT_EQ(win->Cell(3, 1), "two") << "the alternative after the shown one is passed over";
        EXPECT_EQ(Sys().CtrlModeLetter, c.letter);
        TearDown();
        SetUp();
    }
}

// The shipped definition files of the older types describe some parameters
// once per class or control mode, and the amplifier of each class holds its
// record's value.
TEST_F(ParaWin, ShippedOlderTypesShowTheRecordOfTheirClassAndMode) {
    struct Case {
        int type, flag, row;
        const char *range, *value;
    } cases[] = {
        {1, 0, 6, "20-50000", "823"}, // parameter 5, class N
        {1, 1, 6, "20-8000", "400"},  // class S
        {3, 1, 5, "1-500", "25"},     // parameter 4, class S, position control
        {8, 0, 37, "0-50000", "0"},   // parameter 36, position control
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.flag));
        ASSERT_TRUE(Open(c.type, 0, c.flag));
        Param(BlockParaNo(c.type), '0', '0', 0x1234); // no block setting: nothing left out
        ReadAll();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
        EXPECT_EQ(win->Rows(), 81);
        EXPECT_EQ(win->Cell(c.row, 0), QString::number(c.row - 1));
        EXPECT_EQ(win->Cell(c.row, 4), c.range);
        EXPECT_EQ(win->Cell(c.row, 2), c.value);
        EXPECT_EQ(win->Cell(c.row + 1, 0), QString::number(c.row)) << "the next parameter follows";
        TearDown();
        SetUp();
    }
}

// As shipped, types 1, 3 and 8 list 80 parameters and show the first block
// setting, which leaves out 20 to 64 (21 to 64 on types 3 and 8).
TEST_F(ParaWin, ShippedOlderTypesApplyTheEightyRowBlockRule) {
    for (auto [type, from] : {std::pair{1, 20}, std::pair{3, 21}, std::pair{8, 21}}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(Open(type));
        ReadAll();
        EXPECT_EQ(win->Rows(), 81);
        EXPECT_EQ(win->Skip.Kind, 1);
        EXPECT_EQ(win->Cell(from, 1).isEmpty(), false) << "the last row before the range";
        EXPECT_EQ(win->Cell(from + 1, 1), "");
        EXPECT_EQ(win->Cell(65, 1), "");
        EXPECT_FALSE(win->Cell(66, 1).isEmpty());
        TearDown();
        SetUp();
    }
}

TEST_F(ParaWin, UnitTypesAddressTheUnitStationWithItsOwnDefinitions) {
    Sys().UnitStaNo = QStringLiteral("0");
    ASSERT_TRUE(Open(12));
    EXPECT_EQ(Sys().ActStation, "0");
    ReadAll();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    for (const sim::LogEntry& e : Amp().Log())
        EXPECT_EQ(e.station, 0) << e.cmd.constData() << " " << e.data.constData();
    EXPECT_EQ(win->Cell(1, 1), "Unit function selection");
    EXPECT_EQ(win->Cell(20, 1), "Unit parameter block setting");
    // Another window chosen while the list reads (a click on its frame):
    // the list reads on, whole and at the unit's station, and is left once
    // the read has ended, the other window then in front. Before, leaving
    // was refused during the read ("0137") and the list came back.
    const int reads = int(Amp().Log().size());
    QWidget* other = OpenQuiet();
    ASSERT_TRUE(other);
    auto* otherFrame = qobject_cast<QMdiSubWindow*>(other->parentWidget());
    ASSERT_TRUE(otherFrame);
    testsupport::ActivateChild(win);
    testsupport::ActivateAndFocus(main);
    auto activations = [other] {
        return dynamic_cast<platform::FormHandlers&>(*other).ActivateCount();
    };
    const int before = activations();
    msgs.shown.clear();
    {
        testsupport::AtFirstWait leave([other] { testsupport::ClickTitle(other); });
        ReadAll();
    }
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    EXPECT_EQ(int(Amp().Log().size()), reads) << "the read went on to its end";
    for (const sim::LogEntry& e : Amp().Log())
        EXPECT_EQ(e.station, 0) << e.cmd.constData() << " " << e.data.constData();
    EXPECT_EQ(win->Reading, 0);
    EXPECT_EQ(win->Cell(20, 1), "Unit parameter block setting");
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations() > before; }, 30000))
        << "the other window was not activated after the read";
    EXPECT_EQ(main->Area()->activeSubWindow(), otherFrame);
    EXPECT_EQ(Sys().MoniHold, 0) << "the list was left";
    testsupport::ActivateChild(win);
    win->Command1[7]->click();
    EXPECT_EQ(Sys().ActStation, "-1");
}

TEST_F(ParaWin, LinkFailureLeavesTheGridAsItWas) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    const QString before = win->Cell(29, 2);
    Param(28, '1', '2', 500);
    // The fifth request fails four times over: the read stops there.
    Amp().PushFault({sim::FaultKind::None}, 4);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    ReadAll();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0002"});
    EXPECT_EQ(win->Cell(29, 2), before);
    EXPECT_EQ(win->Reading, 0);
    // Count, four reads, and the fifth sent four times; nothing after it.
    Amp().WaitFrames(9, 300);
    EXPECT_EQ(Frames().size(), 8);
}

// An amplifier that answers one read only after the link's silence, EOT
// and resend, and then answers the resend as well. Before, every parameter
// from the late one on showed its neighbour's value, with no message.
TEST_F(ParaWin, ReadAllWithAnAnswerLatePastTheResendShowsEveryValueRight) {
    ASSERT_TRUE(Open(10));
    // The hidden key switches the out-of-range mark off, so that every
    // value shows as decoded.
    QKeyEvent hidden(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    KeyToEntry(hidden);
    // Values no two alike, hexadecimal and decimal in turn.
    for (int n = 0; n < 64; ++n)
        Param(n, n % 3 == 0 ? '0' : '1', '0', 0x100u + 7u * quint32(n));
    sim::Fault late;
    late.pastFrames = 1;
    Amp().PushFault({}, 5); // the count and parameters 0 to 3
    Amp().PushFault(late);  // parameter 4
    ReadAll();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    ASSERT_EQ(win->Rows(), 65) << "the read did not run to its end";
    for (int n = 0; n < 64; ++n) {
        const sim::Item it = ParamOf(n);
        const QString own = it.f1 == '0' ? QStringLiteral("%1").arg(it.raw, 4, 16, QLatin1Char('0')).toUpper()
                                         : QString::number(it.raw);
        EXPECT_EQ(win->Cell(n + 1, 2), own) << "parameter " << n;
    }
    // Parameter 4 sent twice, every other request once.
    QStringList want{"16 00"};
    for (int n = 0; n < 64; ++n) {
        want << QStringLiteral("15 %1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
        if (n == 4)
            want << want.last();
    }
    EXPECT_EQ(Frames(), want);
    EXPECT_EQ(Amp().EotCount(), 1);
}

TEST_F(ParaWin, ControlModeReadFailureLeavesTheGridWhole) {
    // Types 3 and 8 read the control mode after every value: a failure there
    // leaves the grid as it was, its row count included.
    ASSERT_TRUE(Open(3));
    ReadAll();
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    const QStringList frames = Frames();
    ASSERT_EQ(frames.last(), "15 02");
    const int rowsRead = win->Rows();
    testsupport::CloseBox(win);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(win);
    win = qobject_cast<paramet_frm*>(testsupport::OpenFromMenu("paramet_frm"));
    ASSERT_TRUE(win);
    const int rowsBefore = win->Rows();
    ASSERT_NE(rowsBefore, rowsRead);
    Amp().PushFault({sim::FaultKind::None}, int(frames.size()) - 1);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    ReadAll();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0002"});
    EXPECT_EQ(win->Rows(), rowsBefore);
    EXPECT_EQ(win->Cell(2, 1), "");
    EXPECT_EQ(win->Reading, 0);
}

TEST_F(ParaWin, ClosingDuringTheReadStopsItSilently) {
    ASSERT_TRUE(Open(10));
    Amp().PushFault({sim::FaultKind::None}, 2);
    Amp().PushFault({sim::FaultKind::Late, 'B', 60});
    // The window is closed while the third reply is awaited.
    QPointer<paramet_frm> w = win;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, w, [this, w] {
        if (w && Amp().FrameCount() >= 3)
            w->close();
    });
    poll.start(1);
    ReadAll();
    poll.stop();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    EXPECT_LT(Frames().size(), 10) << "the read goes on no further than the next reply";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(platform::WindowLoaded("paramet_frm"));
    EXPECT_EQ(Sys().MoniHold, 0);
}

TEST_F(ParaWin, CloseIsRefusedWhileWritingAll) {
    ASSERT_TRUE(Open(10));
    Sys().ParaBusy[0] = 1;
    testsupport::CloseBox(win);
    QApplication::processEvents();
    EXPECT_TRUE(platform::WindowLoaded("paramet_frm"));
    EXPECT_EQ(msgs.Numbers(), QStringList{"9602"});
    EXPECT_EQ(win->Closing, 0);
    Sys().ParaBusy[0] = 0;
    testsupport::CloseBox(win);
    QApplication::processEvents();
    EXPECT_FALSE(platform::WindowLoaded("paramet_frm"));
}

TEST_F(ParaWin, ArrowKeysWrapAndScroll) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    struct Case {
        int fromRow, fromTop, key, row, top;
    } cases[] = {
        {1, 1, Qt::Key_Up, 64, 55}, {64, 55, Qt::Key_Down, 1, 1}, {10, 1, Qt::Key_Down, 11, 2},
        {5, 1, Qt::Key_Down, 6, 1}, {5, 5, Qt::Key_Up, 4, 4},     {6, 5, Qt::Key_Up, 5, 5},
    };
    for (const Case& c : cases) {
        win->Grid1->setCurrentCell(c.fromRow, 2);
        win->SetTopRow(c.fromTop);
        testsupport::FocusOn(win->Grid1);
        testsupport::KeyToFocus(Qt::Key(c.key));
        EXPECT_EQ(win->Row(), c.row) << c.fromRow;
        EXPECT_EQ(win->TopRow(), c.top) << c.fromRow;
        EXPECT_EQ(win->Text11->text(), win->Cell(c.row, 2));
    }
}

TEST_F(ParaWin, GridClicksAreIgnoredWhileReading) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    // A click on a row while the next read awaits a reply takes no row; it
    // starts no exchange, so it is no refused action either: no busy note.
    msgs.shown.clear();
    QString during = QStringLiteral("<no click>");
    {
        testsupport::AtFirstWait click([&] {
            ClickCell(29, 0);
            during = win->Text11->text();
        });
        ReadAll();
    }
    EXPECT_NE(during, "<no click>") << "the read awaited no reply";
    EXPECT_NE(during, "300.0");
    EXPECT_TRUE(msgs.Numbers().isEmpty()) << msgs.Numbers().join(' ').toStdString();
    ClickCell(29, 0);
    EXPECT_EQ(win->Text11->text(), "300.0");
    EXPECT_EQ(win->Grid1->currentColumn(), 0) << "the whole row is selected again";
}

TEST(ParaHelp, ContextOfARow) {
    struct Case {
        int type, n;
        const char* name;
        int helpNo, context;
    } cases[] = {
        {10, 5, "Speed loop gain", 63, 1005},
        {10, 5, "Reserved", 63, 400},
        {10, 5, "", 63, 400},
        {10, 64, "Something", 63, 400},
        {12, 5, "Unit", 63, 1105},
        {13, 5, "Not used", 63, 402},
        {14, 49, "Name", 63, 1048},
        {14, 50, "Name", 63, 1050},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpContext(c.type, c.n, c.name, "Reserved", "Not used", c.helpNo), c.context)
            << c.type << " " << c.n << " " << c.name;
}

TEST_F(ParaWin, DetailsOfTheOlderTypesOpenTheDetailWindow) {
    ASSERT_TRUE(Open(5));
    int shown = 0;
    ParamHooksGet().ShowDetInf = [&] { ++shown; };
    ReadAll();
    win->Grid1->setCurrentCell(3, 0);
    win->Command1[5]->click();
    EXPECT_EQ(shown, 1);
    win->Grid1->setCurrentCell(1, 0);
    win->Cell(1, 1);
    win->SetCell(1, 1, QString());
    win->Command1[5]->click();
    EXPECT_EQ(shown, 1) << "a row without a name has no detail";
}

} // namespace paratest

namespace paratest {

TEST_F(ParaWin, DamagedDefinitionRecordLeavesTheListAsItWas) {
    ASSERT_TRUE(Open(10));
    ReadAll();
    const QString before = win->Cell(5, 2);
    QFile f(folder.File("prmd1000.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(4 * ParaDefRecLen + 50);
    f.write("0100         "); // parameter 4: a range without its "-"
    f.close();
    Param(4, '1', '0', 7);
    ReadAll();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_EQ(win->Cell(5, 2), before);
    EXPECT_EQ(win->Reading, 0);
}

TEST_F(ParaWin, MissingTypeRecordIsReportedAndTheWindowGoes) {
    folder.Write("paradef.dat", QByteArray());
    Open(10);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_FALSE(win) << "the window closes at its first activation";
    EXPECT_FALSE(platform::WindowLoaded("paramet_frm"));
}

TEST_F(ParaWin, MissingDefinitionFileIsReported) {
    ASSERT_TRUE(Open(10));
    QFile::remove(folder.File("prmd1000.dat"));
    const int rows = win->Rows();
    ReadAll();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_EQ(win->Rows(), rows);
    EXPECT_EQ(win->Reading, 0);
}

TEST_F(ParaWin, ACountBeyondTwoHexDigitsIsRefused) {
    ASSERT_TRUE(Open(10));
    for (int p = 64; p < 300; ++p)
        Param(p, '1', '0', 0);
    Amp().SetParamCount(0, 300);
    ReadAll();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_EQ(FramesOf("15").size(), 0);
}

} // namespace paratest

namespace paratest {

TEST_F(ParaWin, FileMenuFollowsTheListAndTheButtonsClearTheFileName) {
    ASSERT_TRUE(Open(10));
    // The main window's File items Open, Save and Print.
    QAction& open = *main->Item(1, 0);
    QAction& save = *main->Item(1, 1);
    QAction& print = *main->Item(1, 2);
    EXPECT_TRUE(open.isEnabled());
    EXPECT_FALSE(save.isEnabled()) << "nothing to save before a read";
    EXPECT_FALSE(print.isEnabled());
    win->Label7->setText(QStringLiteral("old.prm"));
    ReadAll();
    EXPECT_TRUE(save.isEnabled());
    EXPECT_TRUE(print.isEnabled());
    EXPECT_EQ(win->Label7->text(), "");
    // Initial values: a Cancel still clears the file name.
    int inits = 0;
    ParamHooksGet().ParaInit = [&] {
        ++inits;
        return true;
    };
    win->Label7->setText(QStringLiteral("old.prm"));
    msgs.Answer(2);
    win->Command1[6]->click();
    EXPECT_EQ(inits, 0);
    EXPECT_EQ(win->Label7->text(), "");
    win->Command1[6]->click();
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0040", "0040"}));
    Deactivate();
    EXPECT_FALSE(open.isEnabled());
    EXPECT_EQ(Sys().MoniHold, 0);
}

} // namespace paratest
