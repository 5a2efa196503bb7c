// The palette and pin window opened from the parameter menu, on the
// simulated amplifier: initial values, drops delivered as Qt delivers them,
// conflict marks, writing with read-back and comparing, and the
// device-assignment files through the File menu.
#include "link/stations.h"
#include "person.h"
#include "wiredfixture.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace devwired;

const QColor kRed(255, 0, 0);

class Wired12 : public WiredDev {
  protected:
    void SetUp() override {
        WiredDev::SetUp();
        Start(12);
        SetBlockOpen();
    }
};

class Wired14 : public WiredDev {
  protected:
    void SetUp() override {
        WiredDev::SetUp();
        Start(14);
        SetBlockOpen();
    }
};

struct TypeCase {
    int type, variant, inputPairs;
};

class WiredTypes : public WiredDev, public ::testing::WithParamInterface<TypeCase> {};

// Opened with No: nothing is sent and the window shows the definition
// file's initial values; the Initial button brings them back.
TEST_P(WiredTypes, OpensOnTheInitialValues) {
    const TypeCase c = GetParam();
    Start(c.type, c.variant);
    ASSERT_TRUE(OpenPair(false));
    EXPECT_TRUE(amp_->Log().empty());
    EXPECT_EQ(msgs.Numbers(), QStringList{c.type == 12 ? "0166" : "0193"});
    EXPECT_EQ(pin->Command1[3]->text(), Text(12));
    EXPECT_EQ(pin->Label3[0]->text(), "Servo on");
    EXPECT_EQ(pin->Label3[1]->text(), "Reset");
    EXPECT_EQ(pin->Label3[2]->text(), Text(14));
    const DevState& d = Dev();
    EXPECT_EQ(d.DevBlankText[0], Text(14));
    if (c.type == 12) {
        EXPECT_EQ(pin->Label2[1]->text(), "2");
        EXPECT_EQ(pin->Label6[0]->text(), "Ready");
        EXPECT_EQ(d.DiPinIfu[1].ParaValue, "2002");
        EXPECT_EQ(d.DiPinExt[0].ParaValue, "1003");
        // "0110": flags from the fourth, third and second digit.
        EXPECT_EQ(d.AutoOnTbl[0].AutoFlag, (std::array<QString, 3>{"0", "1", "1"}));
        EXPECT_EQ(d.AutoOnTbl[0].AutoParaNo, "156");
        EXPECT_TRUE(d.IfuParaInfo[40].ParaName.startsWith("Base output pin 1 "));
        EXPECT_TRUE(d.ExtParaInfo[32].ParaName.startsWith("Extension output pin 1 "));
    } else {
        EXPECT_TRUE(pin->Option1[0]->isChecked());
        EXPECT_EQ(pin->Label6[1]->text(), "Malfunction");
        EXPECT_EQ(pin->Label4[0]->text(), ""); // the dual-use pin serves the inputs
        EXPECT_EQ(d.DiPinIfu[1].ParaValue, "02");
        EXPECT_EQ(d.DiPinIfu[1].ParaNo, 61);
        // Pair parameters take two places each; the automatic-ON texts
        // follow one place further on, then the output pairs.
        const int n = c.inputPairs;
        EXPECT_TRUE(d.IfuParaInfo[size_t(2 * n - 1)].ParaName.startsWith(
            QByteArray("Input pin pair ") + QByteArray::number(n)));
        EXPECT_TRUE(d.IfuParaInfo[size_t(2 * n)].ParaName.isEmpty());
        EXPECT_TRUE(d.IfuParaInfo[size_t(2 * n + 1)].ParaName.startsWith("Automatic ON word 1 "));
        EXPECT_TRUE(d.IfuParaInfo[size_t(2 * n + 3)].ParaName.startsWith("Output pin pair 1 "));
        EXPECT_TRUE(d.OptParaInfo.ParaName.startsWith("Dual-use pin option"));
        EXPECT_EQ(pin->Label11[0]->isVisibleTo(pin), c.variant == 2);
    }
    // A drop changes a pin; the Initial button restores it without traffic.
    Drop(1, 5, c.type == 12 ? "3" : "", 1, 2);
    EXPECT_EQ(pin->Label3[2]->text(), "Clear");
    pin->Command1[3]->click();
    EXPECT_EQ(pin->Label3[2]->text(), Text(14));
    EXPECT_EQ(pin->Label3[0]->text(), "Servo on");
    EXPECT_TRUE(amp_->Log().empty());
}

INSTANTIATE_TEST_SUITE_P(Types, WiredTypes,
                         ::testing::Values(TypeCase{12, 0, 0}, TypeCase{14, 0, 20},
                                           TypeCase{14, 2, 18}));

// Either window of the pair, activated through the main window's area,
// holds the monitors; leaving the pair lets them go. The pin window
// addresses the unit station while active and the fixed station of the
// settings once left.
TEST_F(Wired12, ActivationHoldsTheMonitorsAndSelectsTheUnit) {
    sslink::SysState& s = sslink::Sys();
    sslink::StaFixSelect();
    const int fixed = s.StaNo;
    ASSERT_TRUE(OpenPair(true));
    msgs.shown.clear();
    const QString unit = s.ActStation;
    ASSERT_NE(unit, "-1");
    s.MoniHold = 0;
    Activate(palette);
    EXPECT_EQ(s.MoniHold, 1);
    s.ActStation = QStringLiteral("-1");
    Activate(pin);
    EXPECT_EQ(s.MoniHold, 1);
    EXPECT_EQ(s.ActStation, unit);
    s.StaNo = -1;
    main->Area()->setActiveSubWindow(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(s.MoniHold, 0);
    EXPECT_EQ(s.StaNo, fixed) << "the fixed station of the settings again";
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(u',').toStdString();
    // The palette chosen (a click on its frame) while the pin window's read
    // awaits a reply: the read goes on to its end, then the pin window is
    // left and the palette holds the monitors. Before, leaving was refused
    // with "0137" and the pin window came back to the front.
    Activate(pin);
    amp_->ClearLog();
    pin->Command1[0]->click();
    amp_->WaitIdle(60000);
    const auto alone = amp_->Log().size();
    msgs.shown.clear();
    amp_->ClearLog();
    s.StaNo = -1;
    const int activations = palette->ActivateCount();
    {
        testsupport::AtFirstWait leave([this] { testsupport::ClickTitle(palette); });
        pin->Command1[0]->click();
        amp_->WaitIdle(60000);
    }
    EXPECT_EQ(pin->ReadBusy, 0);
    EXPECT_EQ(amp_->Log().size(), alone) << "the read went on to its end";
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(u',').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return palette->ActivateCount() > activations; }, 30000))
        << "the palette was not activated after the read";
    EXPECT_EQ(main->Area()->activeSubWindow(), palette->parentWidget());
    EXPECT_EQ(s.MoniHold, 1);
    EXPECT_EQ(s.StaNo, fixed) << "the pin window left: the fixed station of the settings";
}

// A pair whose opening read is refused (the parameter block closed) is
// closed as a whole: neither window stays.
TEST_F(Wired12, ARefusedOpeningClosesThePair) {
    amp_->SetParam(sta, sslink::Sys().AnaTbl.at(1).No.trimmed().toInt(), {'0', '0', 0});
    EXPECT_FALSE(OpenPair(true));
    QApplication::processEvents();
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV1_FRM"));
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV2_frm"));
    EXPECT_EQ(sslink::Sys().MoniHold, 0);
}

// Each drop starts from the initial values (base row 0: servo on in slot
// 1; base output row 0: ready in slot 1; extension row 0: forward stroke
// end in slot 1).
TEST_F(Wired12, DropsAssignClearOrRefuse) {
    ASSERT_TRUE(OpenPair(false));
    const QString base0 = pin->Label1[0]->text();
    const QString out0 = pin->Label4[0]->text();
    const QString ext0 = Dev().DiPinExt[0].PinName;
    ASSERT_FALSE(ext0.isEmpty());
    const DevState& d = Dev();
    struct Case {
        const char* what;
        int kind, index;
        QString slot;
        int side, row, column;
        QString holder; // "" = taken
        int style;
        QString device, shownSlot, value;
    };
    const QString none = Text(14);
    const Case cases[] = {
        {"same unit, other slot", 1, 1, "2", 1, 5, 0, "", 0, "Servo on", "2", "2001"},
        {"same unit, same slot", 1, 1, "1", 1, 5, 2, base0, 48, none, "-", "0000"},
        {"a slot group covering slot 1", 1, 1, d.InSlotList[9], 1, 5, 1, base0, 48, none, "-",
         "0000"},
        {"the other unit, same slot", 1, 3, "1", 1, 5, 2, ext0, 48, none, "-", "0000"},
        {"the other unit, other slot", 1, 3, "2", 1, 5, 2, "", 0, "Forward stroke end", "2",
         "2003"},
        {"outputs: a group against a digit", 2, 1, d.OutSlotList[9], 2, 3, 2, "", 0, "Ready",
         d.OutSlotList[9], "A001"},
        {"outputs: the same slot", 2, 1, "1", 2, 3, 2, out0, 0, none, "-", "0000"},
        {"an output device on an input row", 2, 2, "1", 1, 5, 2, "", 0, none, "-", "0000"},
        {"the no-device entry clears", 1, 0, "1", 1, 0, 2, "", 0, none, "-", "0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pin->Command1[3]->click();
        msgs.shown.clear();
        Drop(c.kind, c.index, c.slot, c.side, c.row, c.column);
        const DevPinRec& rec = c.side == 1 ? d.DiPinIfu[size_t(c.row)] : d.DoPinIfu[size_t(c.row)];
        if (c.holder.isEmpty()) {
            EXPECT_TRUE(msgs.shown.isEmpty());
        } else {
            ASSERT_EQ(msgs.Numbers(), QStringList{"0169"});
            EXPECT_TRUE(msgs.shown[0].text.endsWith(c.holder)) << msgs.shown[0].text.toStdString();
            EXPECT_EQ(msgs.shown[0].style, c.style);
        }
        EXPECT_EQ(pin->Cell(c.side, 2, c.row)->text(), c.device);
        EXPECT_EQ(pin->Cell(c.side, 1, c.row)->text(), c.shownSlot);
        EXPECT_EQ(rec.ParaValue, c.value);
        // A drop of the wrong kind on an input row leaves the drag as it was.
        EXPECT_EQ(Dev().DragKind, c.kind == 2 && c.side == 1 ? 2 : 0);
    }
    EXPECT_TRUE(amp_->Log().empty());
}

TEST_F(Wired14, DropsRefuseADeviceOnAnyOtherPinAndClearByPair) {
    ASSERT_TRUE(OpenPair(false));
    Drop(1, 1, "", 1, 4);
    ASSERT_EQ(msgs.Numbers(), QStringList({"0193", "0169"}));
    EXPECT_TRUE(msgs.shown[1].text.endsWith(pin->Label1[0]->text()));
    EXPECT_EQ(pin->Label3[4]->text(), Text(14));
    // The no-device entry on output pin 1 clears it; the pin keeps pair 0.
    Drop(2, 0, "", 2, 1);
    EXPECT_EQ(pin->Label6[1]->text(), Text(14));
    EXPECT_EQ(Dev().DoPinIfu[1].ParaValue, "00");
    EXPECT_EQ(Dev().DoPinIfu[1].ParaNo, 81);
    EXPECT_EQ(Dev().DoPinIfu[0].ParaValue, "01");
    Drop(1, 5, "", 1, 4);
    EXPECT_EQ(pin->Label3[4]->text(), "Clear");
    EXPECT_EQ(Dev().DiPinIfu[4].ParaValue, "05");
    EXPECT_EQ(Dev().DiPinIfu[4].ParaNo, 63);
}

// Pins read with one device in colliding slots are painted and counted;
// replacing one of two unpaints both, one of three only itself, and a
// painted pin refuses the write before anything is sent.
TEST_F(Wired12, ConflictsArePaintedCountedAndBlockTheWrite) {
    struct Case {
        std::vector<int> extra; // further pins given servo on in slot 1
        int count;
        std::vector<int> redAfter;
    };
    const Case cases[] = {{{102}, 2, {}}, {{102, 103}, 3, {0, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        for (int p = 102; p <= 103; ++p)
            SetPara(p, 0);
        for (int p : c.extra)
            SetPara(p, 0x1001);
        ASSERT_TRUE(OpenPair(true));
        EXPECT_EQ(msgs.Numbers(), QStringList({"0166", "0192"}));
        EXPECT_EQ(pin->DiErrCount, c.count);
        EXPECT_EQ(pin->RowColor(1, 0), kRed);
        EXPECT_EQ(pin->RowColor(1, 2), kRed);
        EXPECT_NE(pin->RowColor(1, 1), kRed);
        Drop(1, 2, "3", 1, 2);
        EXPECT_EQ(pin->Label3[2]->text(), "Reset");
        for (int r : {0, 2, 3}) {
            const bool red = std::find(c.redAfter.begin(), c.redAfter.end(), r) != c.redAfter.end();
            EXPECT_EQ(pin->RowColor(1, r) == kRed, red) << r;
        }
        msgs.shown.clear();
        amp_->ClearLog();
        pin->Command1[1]->click();
        if (c.count == 3) {
            EXPECT_EQ(msgs.Numbers(), QStringList({"0191"})) << "refused before the question";
            EXPECT_TRUE(amp_->Log().empty());
        } else {
            EXPECT_EQ(msgs.Numbers(), QStringList({"0175", "0178"}));
        }
        msgs.Answer(platform::IdOk);
        platform::WindowUnload(QStringLiteral("FUNCDEV2_frm"));
        QApplication::processEvents();
        ASSERT_FALSE(platform::WindowLoaded(QStringLiteral("FUNCDEV2_frm")));
        msgs.shown.clear();
    }
}

TEST_F(Wired12, WriteThenVerify) {
    ASSERT_TRUE(OpenPair(true));
    msgs.shown.clear();
    Drop(1, 1, "2", 1, 5);
    pin->Command1[1]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList({"0175", "0178"}));
    EXPECT_EQ(Para(105), 0x2001u);
    pin->Command1[2]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList({"0175", "0178", "0174"}));

    // The amplifier turns a bit of parameter 100 over, and parameter 101
    // has become read-only with another device.
    amp_->SetParamWriteMangle(sta, 100, 0x2);
    SetPara(101, 0x1002, '8');
    msgs.shown.clear();
    amp_->ClearLog();
    pin->Command1[1]->click();
    const QString list = pin->Label1[0]->text() + ":LSP\r\n" + pin->Label1[1]->text() + ":RES\r\n";
    ASSERT_EQ(msgs.Numbers(), QStringList({"0175", "0177"}));
    EXPECT_EQ(msgs.shown[1].text, "The following items could not be written:\r\n" + list);
    // Read, the writer's read of the display type, write, read-back; the
    // read-only parameter is not written.
    EXPECT_EQ(ParaFrames(100), 4);
    EXPECT_EQ(ParaFrames(101), 3);
    EXPECT_EQ(Para(101), 0x1002u);
    pin->Command1[2]->click();
    ASSERT_EQ(msgs.Numbers(), QStringList({"0175", "0177", "0010"}));
    EXPECT_TRUE(msgs.shown[2].text.startsWith("These differ from the amplifier:"));
    EXPECT_TRUE(msgs.shown[2].text.endsWith(" " + list));
}

TEST_F(Wired12, AFailureAmongTheOutputsShowsNoList) {
    ASSERT_TRUE(OpenPair(true));
    Drop(1, 1, "2", 1, 5);
    Drop(2, 3, "4", 2, 3);
    amp_->SetParamWriteFail(sta, 141);
    msgs.shown.clear();
    pin->Command1[1]->click();
    amp_->WaitIdle(60000);
    ASSERT_GE(msgs.shown.size(), 2);
    EXPECT_EQ(msgs.Numbers().first(), "0175");
    EXPECT_FALSE(msgs.Numbers().contains("0177"));
    EXPECT_FALSE(msgs.Numbers().contains("0178"));
    EXPECT_EQ(Para(105), 0x2001u); // the inputs went before
    EXPECT_EQ(Para(143), 0x0000u); // the outputs after the failure did not
}

TEST_F(Wired14, WriteSetsTheOptionHeadAndVerifiesTheDualPin) {
    ASSERT_TRUE(OpenPair(true));
    // Movement finished (code 07) onto an output pin; digits 2 and 3 of the
    // option belong to the amplifier.
    SetPara(60, 0x0061);
    msgs.shown.clear();
    Drop(2, 7, "", 2, 2);
    pin->Command1[1]->click();
    EXPECT_EQ(msgs.Numbers(), QStringList({"0175", "0178"}));
    EXPECT_EQ(Para(82) & 0xFF, 0x07u);
    EXPECT_EQ(Para(60), 0x1061u);
    pin->Command1[2]->click();
    EXPECT_EQ(msgs.Numbers().last(), "0174");
    // The amplifier puts the dual-use pin on the output side.
    SetPara(60, 0x1060);
    pin->Command1[2]->click();
    ASSERT_EQ(msgs.Numbers().last(), "0010");
    EXPECT_TRUE(msgs.shown.last().text.endsWith(pin->Frame1->title() + "\r\n"));
}

// Saved, changed, loaded and saved again: the same bytes. A damaged file
// is refused and changes nothing.
class WiredFiles : public WiredDev, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(WiredFiles, RoundTripAndDamagedFile) {
    const int type = GetParam().first;
    const int variant = GetParam().second;
    Start(type, variant);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(true));
    const QString a = QDir(folder.Path()).filePath("a.prd");
    const QString b = QDir(folder.Path()).filePath("b.prd");
    FileItem(1, a);
    EXPECT_EQ(pin->Label17->text(), a);
    QFile fa(a);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    const QByteArray bytes = fa.readAll();
    fa.close();
    if (type == 12) {
        ASSERT_EQ(bytes.size(), 104 * 70);
        EXPECT_EQ(bytes.left(70), QByteArray("100Base input pin 1             1001            "
                                             "       0000-FFFFh   \r\n"));
        EXPECT_EQ(bytes.mid(96 * 70, 11), QByteArray("156Automati"));
        EXPECT_EQ(bytes.mid(96 * 70 + 32, 8), QByteArray("0101    "));
    } else if (variant == 2) {
        // Option, 18 input pairs, 2 automatic-ON words, 5 output pairs.
        ASSERT_EQ(bytes.size(), 26 * 70);
        EXPECT_EQ(bytes.mid(19 * 70, 3), QByteArray("87 "));
        EXPECT_EQ(bytes.mid(21 * 70, 3), QByteArray("79 "));
    } else {
        // Option, 20 input pairs, 2 automatic-ON words, and the output pairs
        // up to the end of the pin map (10 pins: 5 pairs).
        ASSERT_EQ(bytes.size(), 28 * 70);
        EXPECT_EQ(bytes.mid(0, 3), QByteArray("60 "));
        EXPECT_EQ(bytes.mid(32, 8), QByteArray("0001    "));
        EXPECT_EQ(bytes.mid(70 + 32, 8), QByteArray("0507    ")); // upper pin first
        EXPECT_EQ(bytes.mid(21 * 70, 3), QByteArray("89 "));
        EXPECT_EQ(bytes.mid(21 * 70 + 32, 4), QByteArray("0005")); // bits 0 and 2 as read
    }
    pin->Command1[3]->click(); // the initial values replace what was read
    ASSERT_EQ(pin->Label3[1]->text(), "Reset");
    FileItem(0, a);
    EXPECT_EQ(pin->Label3[1]->text(), "Clear");
    FileItem(1, b);
    QFile fb(b);
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(fb.readAll(), bytes);
    fb.close();

    // Damaged files: record 3 with a number field that is no number ("0250",
    // the record's number is not one of the assignment's); a file cut inside
    // its last record (before, that record was dropped and the rest taken).
    // The message names the record or the error, the reason and the file.
    QByteArray noNumber = bytes;
    noNumber.replace(2 * 70, 3, "x1 ");
    const struct {
        const char* what;
        QByteArray bytes;
        const char* number;
        const char* error;
    } damaged[] = {
        {"no number", noNumber, "0250",
         "\r\nRecord 3: a parameter number expected, \"x1\" found ("},
        {"cut in its last record", bytes.left(bytes.size() - 10), "0242", "\r\nRecord "}};
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        pin->Command1[3]->click();
        const QString c = QDir(folder.Path()).filePath("c.prd");
        QFile fc(c);
        ASSERT_TRUE(fc.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fc.write(d.bytes);
        fc.close();
        const DevState before = Dev();
        const QString shown = pin->Label3[1]->text();
        const QString label = pin->Label17->text();
        msgs.shown.clear();
        FileItem(0, c);
        ASSERT_EQ(msgs.Numbers(), QStringList{d.number});
        EXPECT_TRUE(msgs.shown[0].text.contains(d.error)) << msgs.shown[0].text.toStdString();
        EXPECT_TRUE(msgs.shown[0].text.endsWith(" (" + c + ")")) << msgs.shown[0].text.toStdString();
        EXPECT_EQ(pin->Label3[1]->text(), shown);
        EXPECT_EQ(pin->Label17->text(), label);
        for (size_t r = 0; r < Dev().DiPinIfu.size(); ++r)
            EXPECT_EQ(Dev().DiPinIfu[r].ParaValue, before.DiPinIfu[r].ParaValue) << r;
    }
}

// A file whose values the pin window would never write there (a device no
// list has, a slot an input pin does not offer, an automatic-ON flag other
// than 0 or 1, an option digit beyond 1) is refused whole with "0236"
// naming the parameter, the value and the file; the tables stay, and Write
// then sends what they hold, none of the file's values. Before, such a
// file opened (an unknown device shown under the first device's name) and
// Write sent its values.
TEST_P(WiredFiles, AFileWithValuesThePinWindowWouldNotWriteIsRefused) {
    const int type = GetParam().first;
    Start(type, GetParam().second);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(true));
    const QString good = QDir(folder.Path()).filePath("good.prd");
    FileItem(1, good);
    QFile fg(good);
    ASSERT_TRUE(fg.open(QIODevice::ReadOnly));
    const QByteArray bytes = fg.readAll();
    fg.close();
    struct Case {
        const char* what;
        int record; // 0-based
        const char* value;
    };
    const std::vector<Case> cases =
        type == 12 ? std::vector<Case>{{"a device no list has", 0, "1099"},
                                       {"slot B on an input pin", 0, "B001"},
                                       {"no hexadecimal digits", 0, "ZZZZ"},
                                       {"an automatic-ON flag of 2", 96, "0201"}}
                   : std::vector<Case>{{"a device no list has", 1, "9901"},
                                       {"an option digit beyond 1", 0, "2001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray changed = bytes;
        changed.replace(c.record * 70 + 32, 8, QByteArray(c.value).leftJustified(8, ' '));
        const int no = changed.mid(c.record * 70, 3).trimmed().toInt();
        const QString path = QDir(folder.Path()).filePath("changed.prd");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(changed);
        f.close();
        const DevState before = Dev();
        msgs.shown.clear();
        FileItem(0, path);
        ASSERT_EQ(msgs.Numbers(), QStringList{"0236"});
        EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("No.%1: \"%2\"").arg(no).arg(c.value)))
            << msgs.shown[0].text.toStdString();
        EXPECT_TRUE(msgs.shown[0].text.endsWith(" (" + path + ")")) << msgs.shown[0].text.toStdString();
        EXPECT_EQ(pin->Label17->text(), good);
        for (size_t r = 0; r < Dev().DiPinIfu.size(); ++r)
            EXPECT_EQ(Dev().DiPinIfu[r].ParaValue, before.DiPinIfu[r].ParaValue) << r;

        // Write: the tables' values go out, not the file's.
        amp_->ClearLog();
        msgs.shown.clear();
        // The main window as large as the pair needs, and the pin window
        // brought in front of the palette by a click on its caption, as a
        // person does.
        main->resize(1400, 1000);
        QApplication::processEvents();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(pin->parentWidget())) {
            const QRect caption = testsupport::person::TitleBarRect(sub, QStyle::SC_TitleBarLabel);
            testsupport::person::Click(sub, {caption.left() + 8, caption.center().y()});
        }
        QWidget* write = pin->Command1[1];
        ASSERT_EQ(testsupport::person::WidgetAt(write, write->rect().center()), write)
            << "the Write button is covered";
        testsupport::person::Click(write);
        amp_->WaitIdle(60000);
        EXPECT_EQ(msgs.Numbers().value(0), "0175");
        const QByteArray value = QByteArray(c.value);
        for (const sim::LogEntry& e : amp_->Log())
            EXPECT_FALSE(e.kind == sim::LogEntry::Frame && e.cmd == "94" && e.data.endsWith(value))
                << e.data.constData();
    }
}

// A device-assignment file whose pins break the window's conflict rule (one
// device on two pins whose slots collide; on type 14 one device on two pins
// of a side), opened through the File menu: its pins are painted red as a
// drop's conflict is ("0192"), and Write refuses the assignment with "0191"
// before anything is sent, without first asking whether to write it. A drop
// on one of two such pins clears both marks and the assignment is written;
// a read from the amplifier replaces the file's pins and their marks.
// Before, the file opened without a mark and Write sent both pins ("94 64
// 00001001", "94 66 00001001") and said "0178"; later it asked "0175"
// (write the assignment?) only to refuse it after OK.
TEST_P(WiredFiles, AFileWhosePinsConflictIsMarkedAndNotWritten) {
    const int type = GetParam().first;
    Start(type, GetParam().second);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(true));
    const QString good = QDir(folder.Path()).filePath("good.prd");
    FileItem(1, good);
    QFile fg(good);
    ASSERT_TRUE(fg.open(QIODevice::ReadOnly));
    const QByteArray bytes = fg.readAll();
    fg.close();
    // The main window as large as the pair needs, the pin window brought in
    // front of the palette by a click on its caption, and a button of it
    // clicked as a person does.
    main->resize(1400, 1000);
    QApplication::processEvents();
    auto press = [&](int button) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(pin->parentWidget())) {
            const QRect caption = testsupport::person::TitleBarRect(sub, QStyle::SC_TitleBarLabel);
            testsupport::person::Click(sub, {caption.left() + 8, caption.center().y()});
        }
        QWidget* b = pin->Command1[size_t(button)];
        ASSERT_EQ(testsupport::person::WidgetAt(b, b->rect().center()), b) << "button covered";
        amp_->ClearLog();
        msgs.shown.clear();
        testsupport::person::Click(b);
        amp_->WaitIdle(60000);
        QApplication::processEvents();
    };
    struct Case {
        const char* what;
        int record; // 0-based
        const char* value;
        std::vector<int> red; // input rows painted
        int resolveRow;       // an input row a drop then clears the conflict on
        bool keptByRead;      // the conflict lies with pins a read of the unit leaves
    };
    // As read. Type 12: base input pins 1 to 3 are parameters 100 to 102
    // (servo on in slot 1, clear in slot group A, none), the extension's
    // first pin parameter 164 (record 57). Type 14: parameter 61 carries
    // pins 0 and 1 (forward start, clear), 62 pins 2 and 3 (none), upper
    // pin first.
    const std::vector<Case> cases =
        type == 12
            ? std::vector<Case>{{"servo on at CN1A-1 and CN1A-3, slot 1", 2, "1001", {0, 2}, 2, false},
                                {"servo on in slot 1 of both units", 56, "1001", {0}, 0, true}}
            : std::vector<Case>{{"clear on pins 1 and 3", 2, "0500", {1, 3}, 3, false},
                                {"clear on both pins of a pair", 1, "0505", {0, 1}, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray changed = bytes;
        changed.replace(c.record * 70 + 32, 8, QByteArray(c.value).leftJustified(8, ' '));
        const QString path = QDir(folder.Path()).filePath("conflict.prd");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(changed);
        f.close();
        msgs.shown.clear();
        FileMenuByMouse(files, 0, path);
        ASSERT_EQ(msgs.Numbers(), QStringList{"0192"});
        EXPECT_EQ(pin->Label17->text(), path);
        for (int r = 0; r < 40; ++r) {
            const bool red = std::find(c.red.begin(), c.red.end(), r) != c.red.end();
            EXPECT_EQ(pin->RowColor(1, r) == kRed, red) << "input row " << r;
        }
        for (int r = 0; r < 16; ++r)
            EXPECT_NE(pin->RowColor(2, r), kRed) << "output row " << r;

        // Write: refused before anything goes out, and before its question
        // (nothing could be written).
        press(1);
        EXPECT_EQ(msgs.Numbers(), (QStringList{"0191"}));
        EXPECT_TRUE(amp_->Log().empty()) << amp_->Log().size() << " entries";

        // A read from the amplifier brings the unit's own pins, and their
        // marks: none, but where the other unit's pins from the file still
        // collide with them.
        press(0);
        EXPECT_EQ(msgs.Numbers(), c.keptByRead ? QStringList{"0192"} : QStringList{});
        for (int r = 0; r < 40; ++r)
            EXPECT_EQ(pin->RowColor(1, r) == kRed, c.keptByRead && r == c.red[0]) << "input row " << r;

        // Opened again, and another device dropped on a painted pin (reset,
        // code 02, in slot 3): the marks go, as for a drop, and Write
        // writes it.
        FileMenuByMouse(files, 0, path);
        ASSERT_EQ(pin->RowColor(1, c.resolveRow), kRed);
        Drop(1, 2, type == 12 ? "3" : "", 1, c.resolveRow);
        ASSERT_EQ(pin->Label3[size_t(c.resolveRow)]->text(), "Reset");
        for (int r = 0; r < 40; ++r)
            EXPECT_NE(pin->RowColor(1, r), kRed) << "input row " << r;
        press(1);
        EXPECT_EQ(msgs.Numbers(), (QStringList{"0175", "0178"}));
        const int no = Dev().DiPinIfu[size_t(c.resolveRow)].ParaNo;
        if (type == 12)
            EXPECT_EQ(Para(no), 0x3002u);
        else
            EXPECT_EQ(c.resolveRow % 2 ? Para(no) >> 8 : Para(no) & 0xFF, 0x02u);
        press(0); // back to the amplifier's pins for the next case
    }
}

// A value wider than its 8-byte field (no window should leave one in the
// tables) is refused before anything is written, with "0231" naming it:
// the old file, the file name shown and the option parameter stay as they
// were. Before, it was cut to its first 8 characters without a word.
TEST_F(Wired14, AValueWiderThanItsFieldIsRefusedBeforeWriting) {
    ASSERT_TRUE(OpenPair(true));
    const QString path = QDir(folder.Path()).filePath("keep.prd");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old file");
    old.close();
    const QString label = pin->Label17->text();
    const QString option = Dev().OptPara.ParaValue, head = Dev().OptParaHead;
    Dev().DiPinIfu[1].ParaValue = "1234567"; // with its partner's two digits: 9
    msgs.shown.clear();
    FileItem(1, path);
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0126", "0231"}));
    EXPECT_TRUE(msgs.shown.last().text.endsWith("1234567" + Dev().DiPinIfu[0].ParaValue))
        << msgs.shown.last().text.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the old file");
    EXPECT_EQ(pin->Label17->text(), label);
    EXPECT_EQ(Dev().OptPara.ParaValue, option);
    EXPECT_EQ(Dev().OptParaHead, head);
}

INSTANTIATE_TEST_SUITE_P(Types, WiredFiles,
                         ::testing::Values(std::pair{12, 0}, std::pair{14, 0}, std::pair{14, 2}));

// Type 14 variant 2: its 18 input pair parameters carry 36 pins, and the
// window offers those and no more, whatever the pin map lists (the
// input/output display shares the map; here also a map of 40 pins, as the
// system folder once had). Writing and comparing cover every offered pin,
// and the saved file numbers its records as the parameters run. Before,
// CN1B-17 to CN1B-20 were shown and took drops, Write said "0178" and
// Verify "0174" with nothing written, and the file's input section held a
// record numbered 79 (the first output parameter) and one numbered 0.
class Variant2Pins : public WiredDev, public ::testing::WithParamInterface<bool> {};

TEST_P(Variant2Pins, OnlyPinsTheParametersCarryAreOffered) {
    if (GetParam()) {
        // The 40-pin map of variant 0 in place of variant 2's own.
        QFile::remove(QDir(folder.Path()).filePath("dip142.dat"));
        ASSERT_TRUE(QFile::copy(QDir(folder.Path()).filePath("dip140.dat"),
                                QDir(folder.Path()).filePath("dip142.dat")));
    }
    Start(14, 2);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(false));
    for (int r = 0; r < 40; ++r) {
        EXPECT_EQ(pin->Label3[size_t(r)]->isVisibleTo(pin), r < 36) << "row " << r;
        EXPECT_EQ(Dev().DiPinIfu[size_t(r)].PinName.isEmpty(), r >= 36) << "row " << r;
    }
    // Every offered pin takes part in the write and the comparison.
    Drop(1, 5, "", 1, 35);
    ASSERT_EQ(pin->Label3[35]->text(), "Clear");
    msgs.shown.clear();
    pin->Command1[1]->click();
    amp_->WaitIdle(2000);
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0175", "0178"}));
    EXPECT_EQ(Para(78) >> 8, 0x05u) << "the upper pin of the last pair";
    pin->Command1[2]->click();
    EXPECT_EQ(msgs.Numbers().last(), "0174");
    // The file: option 60, inputs 61 to 78, automatic ON 87 and 88, outputs
    // from 79 on; no other number.
    const QString a = QDir(folder.Path()).filePath("v2.prd");
    FileItem(1, a);
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size() % 70, 0);
    QList<int> numbers;
    for (qsizetype at = 0; at < bytes.size(); at += 70)
        numbers << bytes.mid(at, 3).trimmed().toInt();
    QList<int> expect = {60};
    for (int n = 61; n <= 78; ++n)
        expect << n;
    expect << 87 << 88;
    for (int n = 79; n <= 83; ++n)
        expect << n;
    EXPECT_EQ(numbers, expect);
}

INSTANTIATE_TEST_SUITE_P(PinMaps, Variant2Pins, ::testing::Values(false, true));

} // namespace
