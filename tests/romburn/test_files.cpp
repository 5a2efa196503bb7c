// Text table, error trace, information file and S-record conversion.
#include "tests/romburn/support.h"
#include "tests/support/interruptedsave.h"
#include "tools/romburn/common.h"
#include "tools/romburn/sfmt.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

using namespace romburn;
using rbtest::Rec;

namespace {
const QString CrLf = "\r\n";

TEST(RomburnCommon, ResTextFallbackAndEntries) {
    // A number without an entry gives a placeholder that names it, not an empty string.
    EXPECT_EQ(ResText(9), "<No definition (No.9)>");
    EXPECT_EQ(ResText(751), QString::fromUtf8("データ受信タイムアウトエラー"));
    EXPECT_EQ(ResText(361), QString::fromUtf8("*.*  (すべて)"));
    EXPECT_EQ(ResText(211), QString::fromUtf8("情報ファイル (*.inf)|*.inf|すべて (*.*)|*.*"));
}

TEST(RomburnCommon, SplitPathKeepsNameOfBareFile) {
    QString name = "old";
    EXPECT_EQ(SplitPath("/home/u/fw.v2.mot", name), "/home/u/");
    EXPECT_EQ(name, "fw.v2.mot");
    // With no folder in the path, the result is empty and the name argument is not written, so a
    // caller must not count on it being filled in.
    name = "old";
    EXPECT_EQ(SplitPath("fw.mot", name), "");
    EXPECT_EQ(name, "old");
}

TEST(RomburnCommon, ErrAddPutsOuterRoutineFirstAndTakeEmpties) {
    RomReset();
    // The calls stand in the order in which a failure travels outwards: the innermost routine
    // reports first, and each caller puts its own name in front.
    ErrAdd("RecvLB/" + ResText(510), "", ResText(511));
    ErrAdd("chrEchoB", "RECV:15", "");
    ErrAdd("sendBlock", "ADDRESS:80", "");
    EXPECT_EQ(Rom().ErrTrace.Trace, "/sendBlock/chrEchoB/RecvLB/" + ResText(510));
    // Details are joined the same way, the outer one first. An empty detail adds no separator, so
    // the first call leaves no trace here.
    EXPECT_EQ(Rom().ErrTrace.Detail, "ADDRESS:80 : RECV:15");
    // The later calls pass an empty message, and that must not wipe the one already set.
    EXPECT_EQ(Rom().ErrTrace.Message, ResText(511));
    ErrTraceRec copy;
    ErrTake(Rom().ErrTrace, copy);
    EXPECT_TRUE(Rom().ErrTrace.empty());
    EXPECT_EQ(copy.Detail, "ADDRESS:80 : RECV:15");
    ErrAdd("x", "", "");
    // Source and target are the same object here, and the result must still be empty.
    ErrTake(Rom().ErrTrace, Rom().ErrTrace);
    EXPECT_TRUE(Rom().ErrTrace.empty());
}

// ---- information file ----

struct InfCase {
    const char* name;
    QByteArray text;
    bool ok;
    QString trace; // expected trace when refused
    int blockSize = 0;
    int blocks = 0;
};

QByteArray Inf(const QByteArray& head, const QByteArray& tail) {
    return head + tail;
}

const QByteArray kHead = ": info\r\nsize byte 128\r\nrate baud 9600\r\n";
const QByteArray kBlocks =
    ": Flash Memory Range BLOCK 1\r\n0\r\n1FFF\r\n: Flash Memory Range BLOCK 2\r\n2000\r\n3FFF\r\n";
// There is no line end after the last address, so a file that ends with this text also tests an
// unfinished last line.
const QByteArray kUser = ": User Program Area\r\n20000\r\n207FF";

TEST(RomburnInfoFile, CaseTable) {
    // There are two ways to fail. A file that can be read but does not hold a usable layout is
    // refused with a text, while a value that cannot be read, or a missing line, ends as a
    // run-time failure.
    const QString refused = "/chkinfFile/" + ResText(501);
    const QString onError = "/chkinfFile/ON ERROR";
    const std::vector<InfCase> cases = {
        {"user area lines are the last lines", Inf(kHead, kBlocks + kUser), true, "", 128, 2},
        {"lone CR line ends", QByteArray(kHead + kBlocks + kUser).replace("\r\n", "\r"), true, "",
         128, 2},
        {"comment lines with byte are passed over",
         ":chunk byte 64\r\n  : also byte 32\r\nx byte 16\r\n: baud 1\r\nr baud 9600\r\n" +
             kBlocks + kUser,
         true, "", 16, 2},
        {"blocks before baud and after the user area are not read",
         "s byte 8\r\n: Flash Memory Range BLOCK 9\r\n0\r\nFF\r\nr baud 9600\r\n" + kBlocks +
             kUser + "\r\n: Flash Memory Range BLOCK 3\r\n4000\r\n7FFF\r\n",
         true, "", 8, 2},
        {"no user area", kHead + kBlocks, false, refused},
        {"Byte in other case is not found", "size Byte 128\r\nrate baud 9600\r\n" + kBlocks + kUser,
         false, refused},
        {"BAUD in other case is not found", "size byte 128\r\nrate BAUD 9600\r\n" + kBlocks + kUser,
         false, refused},
        {"byte with nothing after it", "size byte\r\nrate baud 9600\r\n" + kBlocks + kUser, false,
         onError},
        {"address that is not hexadecimal",
         kHead + ": Flash Memory Range BLOCK 1\r\n0\r\n1FXF\r\n" + kUser, false, onError},
        // Addresses are bare hexadecimal digits.
        {"address with a 0x prefix",
         kHead + ": Flash Memory Range BLOCK 1\r\n0\r\n0x1FFF\r\n" + kUser, false, onError},
        {"user area with a 0X prefix", kHead + kBlocks + ": User Program Area\r\n0X20000\r\n207FF",
         false, onError},
        {"address with a sign", kHead + ": Flash Memory Range BLOCK 1\r\n+0\r\n1FFF\r\n" + kUser,
         false, onError},
        {"file ends inside a section", kHead + kBlocks + ": User Program Area\r\n20000\r\n", false,
         onError},
        {"blocks that do not adjoin",
         kHead +
             ": Flash Memory Range BLOCK 1\r\n0\r\n1FFF\r\n"
             ": Flash Memory Range BLOCK 2\r\n4000\r\n7FFF\r\n" +
             kUser,
         false, refused},
        {"no flash block", kHead + kUser, false, refused},
        {"chunk size 0", "size byte 0\r\nrate baud 9600\r\n" + kBlocks + kUser, false, refused},
    };
    rbtest::Workspace ws;
    for (const InfCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset makes sure that the values compared below come from this file and not from the
        // case before.
        RomReset();
        rbtest::WriteFile(ws.Path("t.inf"), c.text);
        EXPECT_EQ(chkinfFile(ws.Path("t.inf")), c.ok);
        if (c.ok) {
            EXPECT_EQ(Rom().InfBlockSize, c.blockSize);
            EXPECT_EQ(Rom().InfBaud, 9600);
            EXPECT_EQ(int(Rom().FlashStart.size()), c.blocks);
            EXPECT_EQ(Rom().UserAreaStart, 0x20000u);
            EXPECT_EQ(Rom().UserAreaEnd, 0x207FFu);
            EXPECT_TRUE(Rom().ErrTrace.empty());
        } else {
            EXPECT_EQ(Rom().ErrTrace.Trace, c.trace);
            // Run-time failures are judged by their trace alone; their text is not compared.
            if (c.trace == refused) {
                EXPECT_EQ(Rom().ErrText, ResText(711) + CrLf + ResText(747));
            }
        }
    }
}

// An information file cut anywhere before the end of its last address is
// refused, and the layout in use stays whole: the block lists keep their
// length in step, the sizes and the user area their values. A cut after
// the last address gives the same layout again.
TEST(RomburnInfoFile, ACutFileLeavesTheLayoutInUse) {
    rbtest::Workspace ws;
    const QByteArray good = rbtest::ReadFile(ws.Path("fw.inf"));
    RomReset();
    ASSERT_TRUE(chkinfFile(ws.Path("fw.inf")));
    // This is a copy, so the loads in the loop cannot change the values they are compared with.
    const InfLayout in = Rom();
    ASSERT_EQ(in.FlashBlocks(), 4u);
    // Counts the bytes up to and including the last digit of the user area's end. One byte less
    // leaves "207F", which is still hexadecimal but must be refused.
    const qsizetype whole = good.indexOf("207FF") + 5;
    // Starts with an empty file and goes on byte by byte, so cuts within a line end, a keyword and
    // an address are all tried.
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(good.left(cut).right(24).toStdString());
        rbtest::WriteFile(ws.Path("t.inf"), good.left(cut));
        // Refused and accepted cuts go through the same comparisons below: a refused file must
        // change nothing, and an accepted one must give the same values again.
        EXPECT_EQ(chkinfFile(ws.Path("t.inf")), cut >= whole) << cut;
        const RomState& s = Rom();
        EXPECT_EQ(s.InfBlockSize, in.InfBlockSize);
        EXPECT_EQ(s.InfBaud, in.InfBaud);
        EXPECT_EQ(s.FlashStart, in.FlashStart);
        EXPECT_EQ(s.FlashEnd, in.FlashEnd);
        EXPECT_EQ(s.UserAreaStart, in.UserAreaStart);
        EXPECT_EQ(s.UserAreaEnd, in.UserAreaEnd);
    }
}

TEST(RomburnInfoFile, MissingFileIsRunTimeFailure) {
    rbtest::Workspace ws;
    EXPECT_FALSE(chkinfFile(ws.Path("none.inf")));
    EXPECT_EQ(Rom().ErrTrace.Trace, "/chkinfFile/ON ERROR");
    // The text of a run-time failure ends with its number in parentheses.
    EXPECT_TRUE(Rom().ErrText.endsWith("(53)"));
}

// ---- S-record conversion ----

struct SrecCase {
    const char* name;
    QStringList lines;
    QString text; // ErrText expected; empty: success
    QString trace;
    QString detail = {}; // checked when not empty
};

// The line a refused record stands on, as the message gives it.
QString OnLine(int n) {
    return CrLf + "(" + ResText(738) + QString::number(n) + ")";
}

TEST(RomburnSrec, CaseTable) {
    const QString s0 = Rec('0', 0, "hdr");
    const QString d1 = Rec('1', 0x100, "\x01\x02\x03");
    const QString s9 = Rec('9', 0, "");
    QString badSum = d1;
    // Replaces the sum, which is F2 for this record, with 00. The count stays right, so only the
    // sum can be at fault.
    badSum.chop(2);
    badSum += "00";
    QString badCount = d1;
    // The two digits after the type are the count. The record has 6 bytes after it and now claims
    // 7.
    badCount.replace(2, 2, "07");
    const QString type = "/readRecData/" + ResText(506);
    const QString format = "/readRecData/" + ResText(507);
    const QString check = CrLf + ResText(747);
    // Every refused record is named by its line, which the Part's texts
    // leave out; a damaged record (wrong sum, count or length) has a text of
    // its own for each kind of damage, where the Part converts it unread.
    const std::vector<SrecCase> cases = {
        {"lower-case s1 is data", {s0, d1.toLower(), s9}, "", ""},
        {"S2 and S3 are data",
         {s0, Rec('2', 0x100, "\x01"), Rec('3', 0x101, "\x02\x03"), Rec('7', 0, "")},
         "",
         ""},
        {"blank line between records", {s0, "", d1, s9}, ResText(744) + OnLine(2), type, "LINE:2"},
        {"blank line after the last record",
         {s0, d1, s9, ""},
         ResText(744) + OnLine(4),
         type,
         "LINE:4"},
        {"line not beginning with S", {s0, "X1", s9}, ResText(744) + OnLine(2), type},
        {"s9 is no record", {s0, d1, Rec('9', 0, "").toLower()}, ResText(745) + OnLine(3), format},
        {"S5 is no record here", {s0, d1, Rec('5', 1, "")}, ResText(745) + OnLine(3), format},
        {"wrong record sum is refused, naming sum and line",
         {s0, d1, badSum, s9},
         ResText(740) + OnLine(3) + check,
         format,
         "LINE:3 SUM:0"},
        {"wrong count field is refused, naming count and line",
         {s0, badCount, s9},
         ResText(739) + OnLine(2) + check,
         format,
         "LINE:2 COUNT:7"},
        {"odd number of digits is a count fault",
         {s0, d1 + "0", s9},
         ResText(739) + OnLine(2) + check,
         format},
        {"not hexadecimal", {s0, "S1060100XX0203F0", s9}, "", "/readRecData/ON ERROR"},
        {"record too short for its address", {s0, "S103", s9}, "", "/readRecData/ON ERROR"},
        {"address far beyond any flash",
         {s0, Rec('3', 0xFFFFFF00, "\x01"), s9},
         "",
         "/makeBuff/ON ERROR"},
        {"first line not S0",
         {d1, s9},
         ResText(748) + CrLf + ResText(747),
         "/makeMap/chkSfmtFile/" + ResText(501)},
    };
    rbtest::Workspace ws;
    for (const SrecCase& c : cases) {
        SCOPED_TRACE(c.name);
        RomReset();
        // An empty entry in `lines` becomes a blank line. The line end after the last entry does
        // not count as a further line, or the good cases would be refused as well.
        rbtest::WriteFile(ws.Path("t.mot"), c.lines.join("\r\n").toLatin1() + "\r\n");
        // An image from an earlier conversion is already in place, so the check at the end shows
        // whether a refusal removes it.
        rbtest::WriteFile(ws.Path("t.dat"), "old image");
        const bool ok = makeMap(ws.Path("t.mot"), ws.Path("t.dat"), false);
        EXPECT_EQ(ok, c.trace.isEmpty());
        if (ok)
            continue;
        EXPECT_EQ(Rom().ErrTrace.Trace, c.trace);
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(Rom().ErrTrace.Detail, c.detail);
        }
        if (!c.text.isEmpty()) {
            EXPECT_EQ(Rom().ErrText, c.text);
        } else {
            // Run-time texts are only checked for their shape. In the cases that fail while a
            // record is read, the bad record is the second line, and the text must say so.
            EXPECT_TRUE(Rom().ErrText.endsWith(")")) << Rom().ErrText.toStdString();
            if (c.trace.startsWith("/readRecData")) {
                EXPECT_TRUE(Rom().ErrText.contains(", line 2(")) << Rom().ErrText.toStdString();
            }
        }
        // A refused source leaves no image behind, never the old one.
        if (!c.trace.contains("chkSfmtFile")) {
            EXPECT_FALSE(QFile::exists(ws.Path("t.dat")));
        }
    }
}

TEST(RomburnSrec, ImageShapes) {
    rbtest::Workspace ws;
    struct Shape {
        const char* name;
        QStringList lines;
        qint64 size;
        // The image runs from address 0 to the highest address written, so one byte at 30000 makes
        // 30001 bytes, with FF in all the gaps. Without any data record it is still one byte long.
        QList<QPair<int, int>> bytes; // address, value
    };
    const QString s0 = Rec('0', 0, "");
    const std::vector<Shape> shapes = {
        {"one byte at 0x30000",
         {s0, Rec('2', 0x30000, "\x42")},
         0x30001,
         {{0x30000, 0x42}, {0x2FFFF, 0xFF}, {0, 0xFF}}},
        {"no data records", {s0, Rec('9', 0, "")}, 1, {{0, 0xFF}}},
        {"later record wins",
         {s0, Rec('1', 4, "\x01\x02"), Rec('1', 5, "\x09")},
         6,
         {{4, 1}, {5, 9}, {3, 0xFF}}},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        // The lines are joined by a lone CR and the last has no line end, which the converter must
        // accept as well.
        rbtest::WriteFile(ws.Path("s.mot"), s.lines.join("\r").toLatin1());
        ASSERT_TRUE(makeMap(ws.Path("s.mot"), ws.Path("s.dat"), false))
            << Rom().ErrText.toStdString();
        const QByteArray img = rbtest::ReadFile(ws.Path("s.dat"));
        EXPECT_EQ(img.size(), s.size);
        // The cast matters where char is signed, since FF would otherwise compare as -1.
        for (const auto& [a, v] : s.bytes)
            EXPECT_EQ(uchar(img[a]), v) << "address " << a;
    }
}

TEST(RomburnSrec, ImagesMatchSrecCat) {
    rbtest::Workspace ws;
    ASSERT_TRUE(makeMap(ws.Path("app.mot"), ws.Path("app.dat"), false))
        << Rom().ErrText.toStdString();
    const QByteArray app = rbtest::ReadFile(ws.Path("app.dat"));
    EXPECT_EQ(app.size(), 0x4A37);
    EXPECT_TRUE(app == rbtest::SrecCatImage(ws.Path("app.mot")));

    ASSERT_TRUE(makeMap2(ws.Path("wrctl.sub"), ws.Path("wrctl.dat"), ws.Path("fw.inf")))
        << Rom().ErrText.toStdString();
    const QByteArray wr = rbtest::ReadFile(ws.Path("wrctl.dat"));
    // The image stops at the last byte the records write and is not filled up to the end of the
    // user area at 207FF.
    EXPECT_EQ(wr.size(), 256);
    // This image begins at the start of the user area, so its first byte is address 20000. The
    // records are moved down by that much for srec_cat, which would otherwise fill from 0.
    EXPECT_TRUE(wr == rbtest::SrecCatImage(ws.Path("wrctl.sub"), 0x20000));
}

// The converted image is the tool's own temporary: a conversion cut
// anywhere in writing it leaves neither the image nor a part of it, and the
// next conversion writes it whole.
TEST(RomburnSrec, AnInterruptedImageSaveLeavesNothingBehind) {
    rbtest::Workspace ws;
    const QString img = ws.Path("app.dat");
    ASSERT_TRUE(makeMap(ws.Path("app.mot"), img, false));
    const QByteArray whole = rbtest::ReadFile(img);
    // The save is cut before the first byte, after one byte, part of the way through, and one byte
    // before the end.
    for (qint64 n : {qint64(0), qint64(1), qint64(0x2000), qint64(whole.size() - 1)}) {
        for (bool killed : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (killed ? " killed" : " disk full"));
            rbtest::WriteFile(img, "old image");
            platform::SetSaveFault({n, ENOSPC, killed});
            EXPECT_FALSE(makeMap(ws.Path("app.mot"), img, false));
            // The fault is taken away before the checks, so the conversion further down can write
            // normally.
            platform::ClearSaveFault();
            EXPECT_FALSE(QFile::exists(img));
            // A save that was killed has no chance to clean up, so a part of it may remain for the
            // moment. The next conversion has to remove it, which the last check of the loop
            // covers in both cases.
            if (!killed) {
                EXPECT_EQ(testsupport::SaveTemporaries(img), QStringList());
            }
            ASSERT_TRUE(makeMap(ws.Path("app.mot"), img, false));
            EXPECT_TRUE(rbtest::ReadFile(img) == whole);
            EXPECT_EQ(testsupport::SaveTemporaries(img), QStringList());
        }
    }
}

// Records the progress the conversion reports.
struct ProgressLog : ProgressSink {
    bool setIni(double maxCnt, const QString& state, const QString&) override {
        max = maxCnt;
        this->state = state;
        return true;
    }
    bool setCnt(double nowCnt, const QString&) override {
        counts << nowCnt;
        return true;
    }
    double max = 0;
    QString state;
    QList<double> counts;
};

TEST(RomburnSrec, ConversionReportsProgressIn128ByteSteps) {
    rbtest::Workspace ws;
    ProgressLog log;
    SetProgress(&log);
    const bool ok = makeMap(ws.Path("app.mot"), ws.Path("app.dat"), true);
    // The sink is a local object, so it is unregistered before an assertion can leave the test.
    SetProgress(nullptr);
    ASSERT_TRUE(ok);
    // Progress is measured in bytes of the source file and not of the image.
    EXPECT_EQ(log.max, double(QFileInfo(ws.Path("app.mot")).size()));
    EXPECT_EQ(log.state, ResText(758));
    ASSERT_FALSE(log.counts.isEmpty());
    for (int i = 0; i < log.counts.size(); ++i) {
        EXPECT_EQ(std::fmod(log.counts[i], 128.0), 0.0);
        if (i) {
            // Equal neighbours are allowed, but the count must never go back.
            EXPECT_GE(log.counts[i], log.counts[i - 1]);
        }
    }
    // The last report is the highest multiple of 128 within the file size: for 1000 bytes it would
    // be 896.
    EXPECT_EQ(log.counts.back(), std::floor(log.max / 128) * 128);
}

TEST(RomburnSrec, WriteControlProgramBelowUserAreaAndMissingInfo) {
    rbtest::Workspace ws;
    // The record starts one byte below the user area and its second byte lies inside it. The
    // conversion must refuse it and not keep just the part that fits.
    rbtest::WriteFile(
        ws.Path("low.sub"),
        (Rec('0', 0, "") + "\r\n" + Rec('2', 0x1FFFF, "\x01\x02") + "\r\n").toLatin1());
    EXPECT_FALSE(makeMap2(ws.Path("low.sub"), ws.Path("low.dat"), ws.Path("fw.inf")));
    EXPECT_EQ(Rom().ErrTrace.Trace, "/makeBuff/ON ERROR");

    // Clears the trace of the first failure, since new entries would be put in front of it.
    RomReset();
    EXPECT_FALSE(makeMap2(ws.Path("wrctl.sub"), ws.Path("w.dat"), ws.Path("none.inf")));
    EXPECT_EQ(Rom().ErrText, ResText(742) + CrLf + "(" + ws.Path("none.inf") + ")");
    EXPECT_EQ(Rom().ErrTrace.Trace, "/makeMap2/" + ResText(501));
    EXPECT_EQ(Rom().ErrTrace.Message, ResText(502));
}

} // namespace
