// The function palette through the window, opened from the parameter menu:
// entries from the device files, hidden devices and their reveal by key,
// what a drag carries with the slot chosen in its box, damaged device
// files, closing and reopening.
#include "devassign/codec.h"
#include "devassign/devmatrix.h"
#include "devfixture.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>

namespace {

using namespace devtest;

class Palette12 : public DevFixture {
  protected:
    void SetUp() override { Start(12); }
};

class Palette14 : public DevFixture {
  protected:
    void SetUp() override { Start(14); }
};

TEST_F(Palette12, ListsTheDevicesAndSlots) {
    ASSERT_TRUE(Open(false));
    const DevState& d = Dev();
    ASSERT_EQ(d.InDevList.size(), 18u);
    ASSERT_EQ(d.OutDevList.size(), 10u);
    EXPECT_EQ(palette->Label1[1]->text(), "SON :Servo on");
    EXPECT_EQ(palette->Label1[12]->text(), "    :"); // hidden
    EXPECT_TRUE(palette->Label1[17]->isVisibleTo(palette));
    EXPECT_FALSE(palette->Label1[18]->isVisibleTo(palette));
    EXPECT_FALSE(palette->Label3[10]->isVisibleTo(palette));
    EXPECT_EQ(palette->Combo1[0]->count(), 11);
    EXPECT_EQ(palette->Combo1[1]->count(), 14);
    EXPECT_EQ(palette->Combo1[0]->currentText(), "1");
    EXPECT_EQ(d.InSlotList.size(), 12);
    EXPECT_EQ(d.InSlotList[9], palette->Texts[14]);
    EXPECT_EQ(d.OutSlotList[14], palette->Texts[22]);
    EXPECT_EQ(d.DevSheetText[0], palette->Texts[23]);
    EXPECT_EQ(palette->Command1[0]->text(), "Close");
    EXPECT_EQ(palette->Command1[1]->text(), palette->Texts[11]);
    EXPECT_TRUE(palette->Combo1[0]->isVisibleTo(palette));
}

TEST_F(Palette12, DragCarriesTheSlotBoxText) {
    ASSERT_TRUE(Open(false));
    // The third named input slot, chosen in the slot box by key.
    ASSERT_TRUE(testsupport::ChooseEntry(palette->Combo1[0], 10));
    // A mouse button down on an entry records the drag (the drag itself is
    // Qt's; the pin cells' drops are shown by the wired tests).
    EXPECT_TRUE(palette->DragBegin(1, 2));
    EXPECT_EQ(Dev().DragKind, 1);
    EXPECT_EQ(Dev().DragSlot, palette->Texts[16]);
    // Later drag-overs of the same drag change nothing.
    ASSERT_TRUE(testsupport::ChooseEntry(palette->Combo1[1], 3));
    palette->DragOver(2);
    EXPECT_EQ(Dev().DragKind, 1);
    EXPECT_EQ(Dev().DragSlot, palette->Texts[16]);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The keys cannot empty a slot box (its entries are fixed); the drag's
// guard against an empty one still refuses with its message.
TEST_F(Palette12, EmptySlotBoxRefusesTheDrag) {
    ASSERT_TRUE(Open(false));
    palette->Combo1[1]->setCurrentIndex(-1);
    EXPECT_FALSE(palette->DragBegin(2, 1));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0180"});
}

TEST_F(Palette12, HiddenDevicesRevealOnce) {
    ASSERT_TRUE(Open(false));
    EXPECT_FALSE(palette->DragBegin(1, 12));
    EXPECT_FALSE(palette->DragBegin(2, 8));
    // The hidden key combination typed in the palette, the window in front.
    testsupport::ActivateChild(palette);
    testsupport::FocusOn(palette->Combo1[0]);
    testsupport::KeyToFocus(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(palette->HiddenMode());
    EXPECT_EQ(palette->Label1[12]->text(), "CDP :Gain switching");
    EXPECT_EQ(palette->Label3[8]->text(), "MBR :Brake interlock");
    EXPECT_EQ(Dev().InDevList[12].HiddenFlag, "");
    EXPECT_TRUE(palette->DragBegin(1, 12));
    EXPECT_TRUE(palette->DragBegin(2, 8));
    // Typed again: nothing more happens.
    testsupport::KeyToFocus(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(palette->Label1[12]->text(), "CDP :Gain switching");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Palette12, ReopeningRestoresTheHiddenFlags) {
    ASSERT_TRUE(Open(false));
    testsupport::ActivateChild(palette);
    testsupport::FocusOn(palette->Combo1[0]);
    testsupport::KeyToFocus(Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(palette->HiddenMode());
    // The pin window's close box, the pair's question answered OK.
    boxes.Answer(platform::IdOk);
    testsupport::CloseBox(pin);
    QApplication::processEvents();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0181"});
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV1_FRM"));
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV2_frm"));
    boxes.shown.clear();
    ASSERT_TRUE(Open(false));
    EXPECT_FALSE(palette->HiddenMode());
    EXPECT_EQ(Dev().InDevList[12].HiddenFlag, "1");
    EXPECT_EQ(palette->Label1[12]->text(), "    :");
}

TEST_F(Palette12, DamagedDeviceFilesRefuseTheOpening) {
    struct Case {
        const char* what;
        QByteArray bytes; // "" = file removed
    } cases[] = {
        {"missing", QByteArray()},
        {"28 records", QByteArray(28 * 51, 'x')},
        {"shorter than a record", QByteArray(50, 'x')},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        if (c.bytes.isEmpty())
            QFile::remove(sys.File("fdi120.dat"));
        else
            sys.Write("fdi120.dat", c.bytes);
        EXPECT_FALSE(Open(true)) << c.what;
        EXPECT_EQ(boxes.Numbers(), QStringList{"0039"}) << c.what;
        EXPECT_FALSE(platform::WindowLoaded("FUNCDEV1_FRM")) << c.what;
        EXPECT_FALSE(platform::WindowLoaded("FUNCDEV2_frm")) << c.what;
        EXPECT_TRUE(Frames().isEmpty()) << c.what;
    }
}

TEST_F(Palette12, DamagedPinMapClosesThePairWithoutAMessage) {
    QFile::remove(sys.File("dop120.dat"));
    EXPECT_FALSE(Open(true));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV1_FRM"));
    EXPECT_TRUE(Frames().isEmpty());
}

TEST_F(Palette12, MissingParameterFileIsReported) {
    QFile::remove(sys.File("ParaFuncDev.dat"));
    EXPECT_FALSE(Open(true));
    ASSERT_EQ(boxes.Numbers(), QStringList{"0039"});
    EXPECT_TRUE(boxes.shown[0].text.endsWith("53"));
    EXPECT_FALSE(platform::WindowLoaded("FUNCDEV1_FRM"));
}

// What the named slot texts say against what the device-by-slot matrix
// marks, for every slot character on each side: "In C: slots 5-8" on an
// input row where the matrix rings slots 5 to 8 of the input side. A
// character that marks nothing on the input side (B, D, E) shows an output
// group's text, which names its side. Before, the output texts read "Slots
// 1-2" to "Slots 7-8" while the matrix rang 1-4 and 5-8, and two of them
// could not be told apart from the input texts.
void SlotTextsAgreeWithTheMatrix() {
    static const QRegularExpression named(QStringLiteral("^(In|Out) ([A-F]): slots ([1-8])-([1-8])$"));
    QStringList seen;
    for (const char* c : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "A", "B", "C", "D", "E", "F"})
        for (const bool input : {true, false}) {
            const QString ch = QString::fromLatin1(c);
            SCOPED_TRACE((input ? "input " : "output ") + ch.toStdString());
            const QString text = GetSlotNO(0, ch, input ? 1 : 2);
            const unsigned marks = SlotsOf(ch, input);
            // The text goes back to its character when a row is packed.
            EXPECT_EQ(GetSlotNO(1, text, 0), ch) << text.toStdString();
            if (ch == QLatin1String("0")) {
                EXPECT_EQ(text, "-");
                EXPECT_EQ(marks, 0u);
                continue;
            }
            if (ch[0].isDigit()) {
                EXPECT_EQ(text, ch);
                EXPECT_EQ(marks, 1u << (ch.toInt() - 1));
                continue;
            }
            const auto m = named.match(text);
            ASSERT_TRUE(m.hasMatch()) << text.toStdString();
            EXPECT_EQ(m.captured(2), ch) << text.toStdString();
            unsigned said = 0;
            for (int s = m.captured(3).toInt(); s <= m.captured(4).toInt(); ++s)
                said |= 1u << (s - 1);
            if (marks != 0) {
                EXPECT_EQ(m.captured(1), input ? "In" : "Out") << text.toStdString();
                EXPECT_EQ(said, marks) << text.toStdString();
            } else {
                // Nothing on the input side: the text is the output group's.
                EXPECT_TRUE(input);
                EXPECT_EQ(m.captured(1), "Out") << text.toStdString();
            }
            if (!seen.contains(text))
                seen << text;
        }
    // Three input and six output groups, each its own text.
    EXPECT_EQ(seen.size(), 9) << seen.join(" | ").toStdString();
}

TEST_F(Palette12, NamedSlotTextsAgreeWithTheMatrix) {
    ASSERT_TRUE(Open(false));
    // The palette's own slot lists and boxes, from the type's text file.
    EXPECT_EQ(palette->Combo1[0]->itemText(8), Dev().InSlotList[9]);
    EXPECT_EQ(palette->Combo1[1]->itemText(13), Dev().OutSlotList[14]);
    SlotTextsAgreeWithTheMatrix();
}

// Type 14 shows no slots, yet its text file names the slot groups too; they
// say the same.
TEST_F(Palette14, NamedSlotTextsAgreeWithTheMatrix) {
    ASSERT_TRUE(Open(false));
    SlotListsSet(palette->Texts);
    SlotTextsAgreeWithTheMatrix();
}

TEST_F(Palette14, NoSlotBoxesAndFixedDragSlots) {
    ASSERT_TRUE(Open(false));
    EXPECT_FALSE(palette->Combo1[0]->isVisibleTo(palette));
    EXPECT_FALSE(palette->Label2[1]->isVisibleTo(palette));
    EXPECT_TRUE(palette->DragBegin(1, 3));
    EXPECT_EQ(Dev().DragSlot, "1");
    EXPECT_EQ(Dev().DragKind, 1);
    EXPECT_TRUE(palette->DragBegin(2, 7));
    EXPECT_EQ(Dev().DragSlot, "2");
    EXPECT_EQ(Dev().DragKind, 2);
    EXPECT_TRUE(Dev().InSlotList.size() <= 1);
    EXPECT_EQ(Dev().InDevAuto[13].AutoPara, "90");
    EXPECT_EQ(Dev().InDevAuto[2].AutoState, "");
}

} // namespace
