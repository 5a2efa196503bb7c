// The program windows while they wait on the amplifier, opened from the
// Programs menu as a person opens them: the indirect registers, the point
// table and the program data. A click, the File menu or the close box used
// while a read, write or comparison awaits a reply starts nothing inside it
// (the busy message "0210" says so), writes nothing nobody confirmed and
// leaves no result that the data on screen makes false; the closing rules
// hold.
#include "program/indadr.h"
#include "program/prgdata.h"
#include "program/prgstore.h"
#include "program/ptbwin.h"
#include "wiredfixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace wiredtest;
using namespace ssprog;

namespace {

class ProgWaits : public WiredTest {
  protected:
    // Runs a click on `driver` to its end with `act` delivered at its
    // `nth` reply wait; the requests it sent.
    QStringList Run(QAbstractButton* driver, const std::function<void()>& act = {}, int nth = 1) {
        amp_->ClearLog();
        msgs.shown.clear();
        testsupport::AtNthWait at(nth, act);
        QTest::mouseClick(driver, Qt::LeftButton);
        EXPECT_TRUE(!act || at.Reached())
            << driver->objectName().toStdString() << " awaited no reply";
        QApplication::processEvents();
        return Sent();
    }
    // Runs `driver` undisturbed, then with `act` at its `nth` reply wait:
    // the second run sends the same requests and shows the same messages
    // but for one `extra`.
    void ExpectUndisturbed(QAbstractButton* driver, const std::function<void()>& act,
                           const QString& extra, int nth = 1) {
        const QStringList alone = Run(driver);
        const QStringList said = msgs.Numbers();
        ASSERT_FALSE(alone.isEmpty()) << Dump();
        EXPECT_EQ(Run(driver, act, nth), alone) << "requests of its own during the wait";
        QStringList shown = msgs.Numbers();
        EXPECT_EQ(shown.removeAll(extra), 1);
        EXPECT_EQ(shown, said);
    }
    // Runs `driver` with `close` at its first reply wait: window `name` has
    // gone, nothing was sent after the request awaited, nothing was shown.
    void ExpectEndedByClose(const char* name, QAbstractButton* driver,
                            const std::function<void()>& close) {
        const QStringList sent = Run(driver, close);
        EXPECT_FALSE(Open(name));
        EXPECT_EQ(sent.size(), 1) << Dump();
        EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
    }
    static void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // The window's file saved through the File menu, one record of it
    // changed by `change`: the file a person opens.
    QString Saved(const QString& name, const std::function<void(QByteArray&)>& change) {
        const QString path = dir.filePath(name);
        FileMenu(files, 1, path);
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite)) {
            ADD_FAILURE() << "nothing was saved";
            return path;
        }
        QByteArray bytes = f.readAll();
        change(bytes);
        f.resize(0);
        f.write(bytes);
        return path;
    }

    ScriptedFileDialog files;
    QTemporaryDir dir;
};

// ---- indirect registers -----------------------------------------------------

// Programs > Indirect Registers, Read, and the window's Close button pressed
// while the first reply is awaited: the click is refused ("0210"), the read
// runs to its end and fills every box, the window stays; Close pressed
// afterwards closes it. Before, the window was deleted under its read, which
// then wrote into a box of the deleted window (a crash).
TEST_F(ProgWaits, IndirectRegistersCloseButtonDuringTheReadIsRefused) {
    Start(14, 1);
    sim::PrgTestSim regs;
    regs.R = {-1, 2, 3, 4};
    regs.D = {5, 6, 7, -8};
    amp_->SetPrgTest(sta, regs);
    MenuItem(10, 1);
    QPointer<indadr_frm> w = qobject_cast<indadr_frm*>(platform::WindowFind(IndAdrName));
    ASSERT_TRUE(w) << Dump();
    for (QLineEdit* box : w->txtRegValD)
        box->clear();
    const QStringList sent = Run(w->Command1[0], [w] { Click(w->Command1[2]); });
    ASSERT_TRUE(w) << "the window was deleted under its read";
    EXPECT_EQ(msgs.Numbers(), QStringList{"0210"});
    EXPECT_EQ(sent.size(), 8) << Dump();
    EXPECT_EQ(w->txtRegValD[3]->text(), "-8") << "the read went on to its last register";
    Click(w->Command1[2]);
    QApplication::processEvents();
    EXPECT_FALSE(Open("indadr_frm"));
}

// The close box during the register read waits its turn: the read ends,
// then the window closes, without a message.
TEST_F(ProgWaits, IndirectRegistersCloseBoxDuringTheReadClosesAfterIt) {
    Start(14, 1);
    MenuItem(10, 1);
    QPointer<indadr_frm> w = qobject_cast<indadr_frm*>(platform::WindowFind(IndAdrName));
    ASSERT_TRUE(w) << Dump();
    const QStringList sent = Run(w->Command1[0], [w] { testsupport::CloseBox(w); });
    EXPECT_EQ(sent.size(), 8) << Dump();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Open("indadr_frm"); }, 30000));
    EXPECT_TRUE(msgs.shown.isEmpty()) << Dump();
}

// ---- point table --------------------------------------------------------------

class PtbWaits : public ProgWaits, public ::testing::WithParamInterface<int> {
  protected:
    poszq5k_frm* OpenRead() {
        Start(GetParam(), GetParam() == 14 ? 1 : 0);
        w = qobject_cast<poszq5k_frm*>(MenuOpen(9, 0, PtbName));
        if (!w)
            return nullptr;
        testsupport::ActivateAndFocus(main);
        Run(w->Command1[2]);
        msgs.shown.clear();
        return w;
    }
    QString Cell(int r, int c) const { return GridText(*w->Grid1, r, c); }
    void TearDown() override {
        sslink::Sys().ParaBusy = {};
        ProgWaits::TearDown();
    }
    QPointer<poszq5k_frm> w;
};

// Write (one cell), Compare, Read All and Write All: every button of the
// window but Close pressed while the first reply is awaited starts nothing
// ("0210" once), and the operation sends what it sends undisturbed. Before,
// Write and Compare set no busy flag: Compare, Read All and Write All ran
// whole inside them.
TEST_P(PtbWaits, ButtonsPressedDuringAnExchangeStartNothing) {
    ASSERT_TRUE(OpenRead()) << Dump();
    std::vector<QAbstractButton*> all(std::begin(w->Command1), std::end(w->Command1));
    all.insert(all.end(), std::begin(w->Command3), std::end(w->Command3));
    for (int d : {0, 1, 2, 3}) {
        QAbstractButton* driver = w->Command1[d];
        SCOPED_TRACE(driver->text().toStdString());
        w->Grid1->setCurrentCell(1, 2);
        Ptb().PosNowCol = 2;
        ExpectUndisturbed(
            driver,
            [&] {
                for (QAbstractButton* b : all)
                    Click(b);
            },
            QStringLiteral("0210"));
    }
}

// The close box while Compare or Read All awaits a reply, and Close pressed
// then, close the table and end the operation at that reply, without a
// word; during Write All the close is refused ("9602") and the write goes
// on to its end.
TEST_P(PtbWaits, ClosingStopsAReadOrCompareButNotWriteAll) {
    const struct {
        int driver;
        bool button; // the window's Close, else its close box
    } cases[] = {{1, false}, {2, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.driver) + (c.button ? " Close" : " close box"));
        ASSERT_TRUE(OpenRead()) << Dump();
        ExpectEndedByClose("poszq5k_frm", w->Command1[c.driver], [this, c] {
            if (c.button)
                Click(w->Command2);
            else
                testsupport::CloseBox(w);
        });
        TearDown();
        SetUp();
    }
    ASSERT_TRUE(OpenRead()) << Dump();
    ExpectUndisturbed(
        w->Command1[3], [this] { testsupport::CloseBox(w); }, QStringLiteral("9602"));
    EXPECT_TRUE(Open("poszq5k_frm"));
}

// File > Open chosen from the menu while Compare reads the table or Write
// All writes it is refused ("0210"): the comparison's "0026" (all equal)
// is true of the table shown, and Write All writes what the table shows,
// not the file's speed of point 2. Before, the file came in under them.
TEST_P(PtbWaits, FileOpenDuringCompareOrWriteAllIsRefused) {
    ASSERT_TRUE(OpenRead()) << Dump();
    const QString speed = Cell(2, 2);
    ASSERT_NE(speed, "1234");
    const quint32 held = amp_->Points(sta).At(2, 2);
    // Record 2 (48 bytes each): the speed field is bytes 17 to 23.
    const QString path =
        Saved("table.ptb", [](QByteArray& b) { b.replace(48 + 16, 7, "1234   "); });
    for (int d : {1, 3}) {
        SCOPED_TRACE(d);
        files.Answer(path);
        const int asked = int(files.asked.size());
        Run(
            w->Command1[d], [this] { testsupport::ClickFileItem(main, 0); }, 4);
        EXPECT_EQ(files.asked.size(), asked) << "the file dialog came up";
        EXPECT_EQ(Cell(2, 2), speed);
        EXPECT_EQ(amp_->Points(sta).At(2, 2), held);
        EXPECT_EQ(msgs.Numbers(),
                  d == 1 ? QStringList({"0210", "0026"}) : QStringList({"0203", "0210", "0028"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, PtbWaits, ::testing::Values(1, 14));

// ---- program data ---------------------------------------------------------------

class DataWaits : public ProgWaits {
  protected:
    prgope2_frm* OpenData() {
        Start(14, 1);
        w = qobject_cast<prgope2_frm*>(MenuOpen(10, 0, PrgDataName));
        return w;
    }
    QPointer<prgope2_frm> w;
};

// Read pressed while Write's first request (the write status) awaits its
// reply is refused ("0210"): the write sends what it sends undisturbed, no
// read among it. Before, the whole read ran between the write's requests.
TEST_F(DataWaits, ReadPressedDuringWriteStartsNothing) {
    ASSERT_TRUE(OpenData()) << Dump();
    ExpectUndisturbed(
        w->Command1[1],
        [this] {
            for (int b : {0, 1, 3})
                Click(w->Command1[size_t(b)]);
        },
        QStringLiteral("0210"));
}

// File > Open chosen from the menu while Read or Write awaits a reply is
// refused ("0210"): the PC's programs are what the read brought, and the
// write sends the PC's programs, not the file's TIM(5). Before, the file's
// programs came in under the transfer.
TEST_F(DataWaits, FileOpenDuringReadOrWriteIsRefused) {
    ASSERT_TRUE(OpenData()) << Dump();
    Run(w->Command1[0]);
    const QString program1 = Prg().PrgStore[0].CommText;
    ASSERT_FALSE(program1.contains("TIM(5)"));
    const QString path =
        Saved("programs.pgf", [](QByteArray& b) { b.replace(0, 0, "TIM(5)\r\n"); });
    for (int d : {0, 1}) {
        SCOPED_TRACE(d);
        files.Answer(path);
        const int asked = int(files.asked.size());
        Run(
            w->Command1[size_t(d)], [this] { testsupport::ClickFileItem(main, 0); }, 2);
        EXPECT_EQ(files.asked.size(), asked) << "the file dialog came up";
        EXPECT_TRUE(msgs.Numbers().contains("0210")) << Dump();
        EXPECT_EQ(Prg().PrgStore[0].CommText, program1);
    }
}

// The close box during Read or Compare ends the transfer at that word and
// closes the window without a word; during Write it is refused with "9602"
// and the write goes on.
TEST_F(DataWaits, ClosingStopsAReadButNotAWrite) {
    for (int d : {0, 3}) {
        SCOPED_TRACE(d);
        ASSERT_TRUE(OpenData()) << Dump();
        if (d == 3)
            Prg().PrgStore[0].CommWord[0] = 0x20000001; // something to compare
        ExpectEndedByClose("prgope2_frm", w->Command1[size_t(d)],
                           [this] { testsupport::CloseBox(w); });
        TearDown();
        SetUp();
    }
    ASSERT_TRUE(OpenData()) << Dump();
    ExpectUndisturbed(
        w->Command1[1], [this] { testsupport::CloseBox(w); }, QStringLiteral("9602"), 3);
    EXPECT_TRUE(Open("prgope2_frm"));
}

} // namespace
