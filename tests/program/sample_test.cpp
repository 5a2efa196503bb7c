// Whole programs as an engineer writes them, for every amplifier type with
// positioning programs: compiled with the range check, saved, read back.
// The language is the same on every such type; the test pins that too.
#include "prgfixture.h"

namespace prgtest {
namespace {

struct Sample {
    const char* text;
    std::vector<quint32> words;
};

const Sample kSamples[] = {
    {// Repeated feed with dwell and an output pulse.
     "TIMES(5)\r\nSPN(1000)\r\nSTA(200)\r\nSTB(200)\r\nMOV(50000)\r\nTIM(100)\r\nOUTON(1)\r\n"
     "MOV(-50000)\r\nOUTOF(1)\r\nSTOP\r\n",
     {0x03000005, 0x200003E8, 0x220000C8, 0x230000C8, 0x2400C350, 0x02000064, 0x11000001,
      0x24FF3CB0, 0x12000001, STOPW}},
    {// Homing, then a loop over absolute moves from registers.
     "ZRT\r\nSPN(R1)\r\nSTC(D2)\r\nSTD(50)\r\nFOR(3)\r\nMOVA(R2)\r\nSYNC(2)\r\nMOVA(0)\r\nNEXT\r\n"
     "LPOS\r\nSTOP\r\n",
     {0x26000000, 0xA0000001, 0xA1000102, 0x27000032, 0x07000003, 0xA5000002, 0x10000002,
      0x25000000, 0x08000000, 0x30000000, STOPW}},
    {// Incremental moves with trip points and an interrupt move.
     "SPN(3000)\r\nSTC(100)\r\nMOVI(20000)\r\nTRIPI(10000)\r\nCOUNT(-1)\r\nSYNC(1)\r\n"
     "MOVIA(D256)\r\nTRIP(5000)\r\nITP(1000)\r\nSTOP\r\n",
     {0x20000BB8, 0x21000064, 0x28004E20, 0x06002710, 0x05FFFFFF, 0x10000001, 0xA9000200,
      0x04001388, 0x2A0003E8, STOPW}},
};

class Samples : public PrgFixture {};

TEST_F(Samples, EachTypeWithProgramsCompilesSavesAndReadsBack) {
    const struct {
        int type, variant;
    } types[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {14, 1}};
    QTemporaryDir dir;
    for (const auto& t : types) {
        SetUp();
        sslink::Sys().AmpType = t.type;
        sslink::Sys().ModelVariant = t.variant;
        Prg().PrgRangeChk = -1;
        for (int i = 0; i < 3; ++i) {
            Prg().PrgStore[size_t(2 * i)].WorkText = QString::fromLatin1(kSamples[i].text);
            EXPECT_EQ(PrgCompile(2 * i), -1)
                << t.type << " sample " << i << ": " << ErrList(2 * i).join('|').toStdString();
            EXPECT_EQ(Words(Prg().PrgStore[size_t(2 * i)].CommWord), kSamples[i].words) << t.type;
        }
        Prg().PrgRangeChk = 0;
        EXPECT_EQ(PrgStepTotal(), 31);

        sslink::Sys().UserFilePath = dir.filePath(QStringLiteral("t%1.pgf").arg(t.type));
        PgfFileSave();
        QFile f(sslink::Sys().UserFilePath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray expect;
        for (int p = 0; p < PrgCount; ++p)
            expect +=
                p % 2 == 0 && p < 6 ? QByteArray(kSamples[p / 2].text) : QByteArray("STOP\r\n");
        EXPECT_EQ(f.readAll(), expect);

        PrgClear();
        PgfFileOpen();
        EXPECT_TRUE(boxes.shown.isEmpty());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Words(Prg().PrgStore[size_t(2 * i)].CommWord), kSamples[i].words) << t.type;
        EXPECT_EQ(Prg().PgfPath, sslink::Sys().UserFilePath);
    }
}

} // namespace
} // namespace prgtest
