// The assignment codec: slot characters and texts, device code keys, the
// collision of two slots, the value text of a read and the write field.
#include "devassign/codec.h"
#include "devassign/devtables.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using namespace devassign;

// Dev() is one shared object that outlasts a single test, so the setup before each test resets it
// and fills both slot lists, and no test depends on what another left there.
class Codec : public ::testing::Test {
  protected:
    void SetUp() override {
        Dev().Reset();
        // The empty entry at index 0 puts slot 1 at index 1. Inputs have only InA, InC and InF
        // after slot 8, while outputs have all six letters.
        Dev().InSlotList = {"", "1", "2", "3", "4", "5", "6", "7", "8", "InA", "InC", "InF"};
        Dev().OutSlotList = {"",  "1",    "2",    "3",    "4",    "5",    "6",   "7",
                             "8", "OutA", "OutB", "OutC", "OutD", "OutE", "OutF"};
    }
};

// The last argument picks the direction, 1 for input and 2 for output. B, D and E have no input
// text, so they give the Out text in both directions.
TEST_F(Codec, SlotCharacterToText) {
    struct Case {
        const char* stored;
        const char* input;
        const char* output;
    } cases[] = {
        {"A", "InA", "OutA"},  {"B", "OutB", "OutB"}, {"C", "InC", "OutC"}, {"D", "OutD", "OutD"},
        {"E", "OutE", "OutE"}, {"F", "InF", "OutF"},  {"0", "-", "-"},      {"5", "5", "5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSlotNO(0, c.stored, 1), c.input) << c.stored;
        EXPECT_EQ(GetSlotNO(0, c.stored, 2), c.output) << c.stored;
    }
}

// InA and OutA both become A, so the stored character alone does not tell the direction; a reader
// has to supply it.
TEST_F(Codec, SlotTextToCharacter) {
    struct Case {
        const char* text;
        const char* stored;
    } cases[] = {
        {"InA", "A"},  {"OutA", "A"}, {"OutB", "B"}, {"InC", "C"}, {"OutC", "C"}, {"OutD", "D"},
        {"OutE", "E"}, {"InF", "F"},  {"OutF", "F"}, {"-", "0"},   {"7", "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSlotNO(1, c.text, 0), c.stored) << c.text;
}

// An input group collides with some numbered slots: InA with 2 but not 5, InC with 6 but not 4.
// The outputs here collide only on equal texts. Two "-" collide, yet "-" and 3 do not.
TEST_F(Codec, SlotCollisions) {
    struct Case {
        int dir;
        const char* a;
        const char* b;
        int collide;
    } cases[] = {
        {1, "3", "3", 1},     {1, "3", "4", 0},    {1, "InA", "2", 1},   {1, "2", "InA", 1},
        {1, "InA", "5", 0},   {1, "5", "InA", 0},  {1, "InC", "6", 1},   {1, "InC", "4", 0},
        {1, "InF", "InC", 1}, {1, "-", "InF", 1},  {1, "InA", "InC", 0}, {1, "InA", "InA", 1},
        {1, "-", "-", 1},     {1, "-", "3", 0},    {2, "OutA", "1", 0},  {2, "OutA", "OutA", 1},
        {2, "4", "4", 1},     {2, "OutF", "2", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlotCmpChk(c.dir, c.a, c.b), c.collide) << c.dir << " " << c.a << " " << c.b;
}

// Both keys drop outer blanks and pad a single digit to two characters. They part on a single
// letter, which only PackKey pads, and on a longer code, which only UnpackKey cuts to two.
TEST_F(Codec, DeviceKeys) {
    struct Case {
        const char* code;
        const char* packed;
        const char* unpacked;
    } cases[] = {
        {"5", "05", "05"}, {" 7 ", "07", "07"}, {"12", "12", "12"},
        {"A", "0A", "A"},  {"0C", "0C", "0C"},  {"XYZ", "XYZ", "XY"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackKey(c.code), c.packed) << c.code;
        EXPECT_EQ(UnpackKey(c.code), c.unpacked) << c.code;
    }
}

// Index 0 is a valid result, the no-device entry, so a name that is not found has to give -1.
TEST_F(Codec, NamesMatchByTheirBeginning) {
    std::vector<FuncDevRec> l(3);
    l[0].DevName = "No function";
    l[1].DevName = "  Speed selection one";
    l[2].DevName = "Reset";
    const struct {
        const char* cell;
        int index;
    } cases[] = {
        {"Speed selection one", 1}, // the list's leading blanks do not count
        {"Spe", 1},                 // the first name that begins with the cell
        {"", 0},                    // the empty cell: the no-device entry
        {"Res", 2},
        {" Reset", -1}, // the cell's own blanks do
        {"Reset now", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DevIndexByName(l, QLatin1String(c.cell)), c.index) << c.cell;
}

// The raw text is a 24-bit value whose sign is the top bit: 008000 stays 32768, while 800000 is
// -8388608. Decimals '3' means two places, so 0004D2 = 1234 reads 12.34.
TEST_F(Codec, ValueTexts) {
    const QString sep = QLocale().decimalPoint();
    struct Case {
        char type, decimals;
        const char* raw;
        QString text;
    } cases[] = {
        {'1', '0', "FFFFFF", "-1"},       {'1', '0', "008000", "32768"},
        {'1', '0', "800000", "-8388608"}, {'1', '3', "0004D2", "12" + sep + "34"},
        {'9', '0', "00002A", "42"},                                    // read-only decimal
        {'0', '2', "FFF123", "123"},      {'0', '2', "FFF0F5", "0 5"}, // every F is a filler blank
        {'0', '3', "FFFFFF", ""},         {'0', '0', "00A005", "A005"},
        {'8', '0', "001234", "1234"}, // read-only hexadecimal
    };
    for (const Case& c : cases)
        EXPECT_EQ(DevValueText(c.type, c.decimals, c.raw), c.text) << c.raw;
}

// The value fills the last six characters. The fourth repeats the format's second digit for a
// hexadecimal item (02 with 123 gives 02FFF123) but is 0 for a decimal one. Seven hexadecimal
// digits, or 9000000, which is above the signed 24-bit limit of 8388607, are refused.
TEST_F(Codec, WriteFields) {
    const QString sep = QLocale().decimalPoint();
    struct Case {
        const char* format;
        QString value;
        const char* field; // "" = refused
    } cases[] = {
        {"00", "A005", "1A0000A005"},
        {"00", "a5", "1A000000A5"},
        {"02", "123", "1A02FFF123"},
        {"10", "-1", "1A00FFFFFF"},
        // A decimal item goes as a rounded whole number without places.
        {"13", "12" + sep + "34", "1A0000000C"},
        {"13", "12" + sep + "5", "1A0000000C"}, // a half to the even neighbour
        {"13", "13" + sep + "5", "1A0000000E"},
        {"13", "-2" + sep + "6", "1A00FFFFFD"},
        {"11", "77", "1A0000004D"},
        {"B0", "77", "1A00000077"}, // "B" is no decimal digit: hexadecimal
        {"00", "G1", ""},
        {"00", "1234567", ""},
        {"10", "9000000", ""},
        {"10", "abc", ""},
    };
    // A null QByteArray equals an empty one, so either counts as refused.
    for (const Case& c : cases)
        EXPECT_EQ(WriteField("1A", '0', c.format, c.value), QByteArray(c.field))
            << c.format << " " << c.value.toStdString();
}

} // namespace
