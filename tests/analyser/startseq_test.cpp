// The analyser start sequence against the simulated amplifier: the exact
// requests per amplifier type, the refusals with their messages, and the
// restore of the amplifier after an abort.
#include "analyser/anastate.h"
#include "analyser/startseq.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "linkfixture.h"
#include "machine_sim.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace analyser;
using Result = AnaStartSeq::Result;

namespace {

class StartSeq : public testsupport::LinkFixture {
  protected:
    void Open(int type, int variant = 0) {
        AnaStateReset();
        sslink::Sys().Reset();
        sslink::Link().SysPath = folder.Path();
        sslink::Sys().AmpType = type;
        sslink::Sys().ModelVariant = variant;
        sim::AmpOptions o;
        o.ampType = type;
        o.sysFolder = folder.Path();
        o.modelVariant = variant;
        StartLink(o);
        sslink::Link().SysPath = folder.Path(); // the link's reset cleared it
        sslink::Sys().ParaDefFile =
            QStringLiteral("prmd%1%2%3.dat").arg(type, 2, 10, QChar('0')).arg(variant).arg(0);
        sslink::ParaTblLoad(sslink::Sys().AnaTbl, "paramana.dat");
        boxes.shown.clear(); // only the ranges need the definition file
        if (type >= 10) {
            no1 = QString::fromLatin1(sslink::AnaNo(1));
            no2 = QString::fromLatin1(sslink::AnaNo(2));
            no3 = QString::fromLatin1(sslink::AnaNo(3));
        }
    }
    Result Start() { return seq.Run(ui, "03 02"); }
    int Param(int no) {
        sim::Item it;
        EXPECT_TRUE(Amp().GetParam(0, no, it));
        return int(it.raw);
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
    AnaStartSeq seq;
    StartSeqUi ui;
    QString no1, no2, no3;
};

TEST(StartSeqRules, ParameterMarkAndBlockLists) {
    const struct {
        const char* in;
        const char* out;
    } marks[] = {{"00000000", "00000010"},
                 {"000000F0", "00000010"},
                 {"1234561A", "1234561A"},
                 {"abcdef0a", "ABCDEF1A"},
                 {"Err", ""},
                 {"0000000G", ""},
                 {"", ""}};
    for (const auto& m : marks)
        EXPECT_EQ(AnaParaMark(m.in), QString::fromLatin1(m.out)) << m.in;
    EXPECT_TRUE(AnaBlockOpen(10, "000E"));
    EXPECT_FALSE(AnaBlockOpen(10, "100E"));
    EXPECT_TRUE(AnaBlockOpen(13, "100E"));
    EXPECT_FALSE(AnaBlockOpen(13, "110E"));
    EXPECT_FALSE(AnaBlockOpen(7, "0000"));
}

TEST_F(StartSeq, FullSequenceOnType10) {
    Open(10);
    Amp().SetParam(0, no3.toInt(nullptr, 16), {'0', '0', 0x0000F0});
    ASSERT_EQ(Start(), Result::Confirm) << boxes.Numbers().join(",").toStdString();
    EXPECT_EQ(Frames(), (QStringList{"1F 80", "05 " + no1, "00 12", "05 " + no2, "12 00",
                                     "90 001EA5", "05 " + no3, "84 " + no3 + "00000010",
                                     "AD 010032", "AD 02000A", "AD 040000", "8B 000006"}));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(ui.Label2_1, "SIM1");
    EXPECT_TRUE(ui.Label1_1Visible);
    EXPECT_EQ(Ana().AnaAmpId, "53494D31");
    EXPECT_EQ(Ana().AnaParaSave, "000000F0");
    EXPECT_EQ(Ana().AnaExcAmp, 50);
    EXPECT_EQ(Ana().AnaExcMode, 0);
    EXPECT_EQ(Param(no3.toInt(nullptr, 16)), 0x10);
    EXPECT_TRUE(Amp().TestModeOn(0));

    // A second start: no identification, and the analyser mode still in
    // force is accepted.
    Amp().ClearLog();
    ui.Text1 = {"100", "1000"};
    ui.Option1 = 1;
    ASSERT_EQ(Start(), Result::Confirm);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0068"});
    const QStringList f = Frames();
    EXPECT_EQ(f.first(), "05 " + no1);
    EXPECT_TRUE(f.contains("AD 010064"));
    EXPECT_TRUE(f.contains("AD 0203E8"));
    EXPECT_TRUE(f.contains("AD 040001"));
    EXPECT_EQ(Ana().AnaExcMode, 1);
    EXPECT_EQ(Amp().AnaSetting(0, 2), 1000);
}

TEST_F(StartSeq, RefusedEntriesSendNothing) {
    Open(10);
    const struct {
        const char* a;
        const char* b;
        int field;
    } cases[] = {{"0", "10", 0},    {"101", "10", 0}, {"5a", "10", 0}, {"", "10", 0},
                 {"50", "1001", 1}, {"50", "0", 1},   {"50", "-1", 1}};
    for (const auto& c : cases) {
        boxes.shown.clear();
        ui.Text1 = {c.a, c.b};
        ui.SelectedField = -1;
        EXPECT_EQ(Start(), Result::Stop);
        EXPECT_EQ(boxes.Numbers(), QStringList{"0014"}) << c.a << " " << c.b;
        EXPECT_EQ(ui.SelectedField, c.field);
    }
    ui.Text1 = {"50", "10"};
    ui.Option1 = 1;
    boxes.shown.clear();
    boxes.Answer(2); // Cancel at the second mode's question
    EXPECT_EQ(Start(), Result::Stop);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0068"});
    EXPECT_TRUE(Frames().isEmpty());
}

TEST_F(StartSeq, AmplifierRefusals) {
    struct Case {
        const char* name;
        int type;
        std::function<void(sim::AmpSim&, int no1, int no2)> arm;
        Result want;
        QStringList msgs;
        QString
            lastFrame; // empty: the read of the test-function parameter; "#1": its block parameter
        bool testModeKept = false;
    };
    const Case cases[] = {
        {"block setting not open",
         10,
         [](sim::AmpSim& a, int n1, int) {
             a.SetParam(0, n1, {'0', '0', 0x00000F});
         },
         Result::CloseScreen,
         {"0070"},
         "05 #1"},
        {"old type", 7, [](sim::AmpSim&, int, int) {}, Result::CloseScreen, {"0070"}, "1F 80"},
        {"other test mode",
         10,
         [](sim::AmpSim& a, int, int) { a.SetAnaSide(0, '3', true, 0); },
         Result::CloseScreen,
         {"0045"},
         "00 12"},
        {"test function selected",
         10,
         [](sim::AmpSim& a, int, int n2) {
             a.SetParam(0, n2, {'0', '0', 0x001000});
         },
         Result::Stop,
         {"0077"},
         QString()},
        {"start not allowed",
         10,
         [](sim::AmpSim& a, int, int) { a.SetAnaSide(0, '0', false, 1); },
         Result::CloseScreen,
         {"0071"},
         "00 40"},
        // Type 14 stays in test mode, as every cancel of a measurement leaves it.
        {"ready bits missing",
         14,
         [](sim::AmpSim& a, int, int) { a.SetAnaSide(0, '0', true, 2); },
         Result::Stop,
         {"0195"},
         "12 00",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.type);
        c.arm(Amp(), no1.toInt(nullptr, 16), no2.toInt(nullptr, 16));
        EXPECT_EQ(Start(), c.want);
        EXPECT_EQ(boxes.Numbers(), c.msgs);
        if (!c.lastFrame.isEmpty())
            EXPECT_EQ(Frames().last(), QString(c.lastFrame).replace("#1", no1));
        else
            EXPECT_EQ(Frames().last(), "05 " + no2);
        EXPECT_EQ(Amp().TestModeOn(0), c.testModeKept);
        TearDown();
        boxes.shown.clear();
        ui = StartSeqUi();
        seq = AnaStartSeq();
    }
}

TEST_F(StartSeq, SignalAsksForTheTestOperationSelect) {
    Open(10);
    Amp().SetAnaSide(0, '0', true, 1); // bit 0: the type's signal of field 1
    ASSERT_EQ(Start(), Result::Confirm);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0091"});
    const QStringList f = Frames();
    const int at = int(f.indexOf("00 40"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(f[at + 1], "92 0000000001");
    EXPECT_EQ(f[at + 2], "90 001EA5");
}

TEST_F(StartSeq, Type14ReadsItsReadyBitsAndVariant2Warns) {
    Open(14, 2);
    Amp().SetAnaSide(0, '0', true, 6);
    for (const QString& no : {no1, no2, no3}) // variant 2 has no definition file of its own
        Amp().SetParam(0, no.toInt(nullptr, 16), {'0', '0', 0});
    ASSERT_EQ(Start(), Result::Confirm);
    EXPECT_EQ(boxes.Numbers(), QStringList{"9606"});
    const QStringList f = Frames();
    EXPECT_EQ(f.count("12 00"), 2); // the signal, then the ready bits
    EXPECT_EQ(f.last(), "8B 000006");
}

TEST_F(StartSeq, Type11HasNoAnalyserParameters) {
    Open(11);
    ASSERT_EQ(Start(), Result::Confirm);
    EXPECT_EQ(Frames(), (QStringList{"1F 80", "05 " + no1, "00 12", "12 00", "90 001EA5",
                                     "AD 010032", "AD 02000A", "AD 040000", "8B 000006"}));
}

TEST_F(StartSeq, NoValueToMarkSendsNoWriteAndRestores) {
    Open(10);
    // The first six requests answer; the read of entry 3 gets error letters.
    Amp().PushFault({}, 6);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C', 0}, 4);
    EXPECT_EQ(Start(), Result::Stop);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
    const QStringList f = Frames();
    for (const QString& fr : f)
        EXPECT_FALSE(fr.startsWith("84")) << fr.toStdString();
    EXPECT_EQ(f.last(), "90 101EA5"); // test mode left again
    EXPECT_FALSE(Amp().TestModeOn(0));
}

TEST_F(StartSeq, AbortAfterTheParameterChangeWritesItBack) {
    // A variant-2 model stays in test mode, as every cancel of a measurement
    // leaves it; the parameter goes back all the same.
    for (int variant : {0, 2}) {
        SCOPED_TRACE(variant);
        Open(10);
        sslink::Sys().ModelVariant = variant;
        Amp().SetParam(0, no3.toInt(nullptr, 16), {'0', '0', 0x000203});
        Amp().PushFault({}, 8);
        Amp().PushFault({sim::FaultKind::ErrorLetter, 'D', 0}, 4); // the amplitude write
        // The write is refused, the mode write refused too: the sequence stops
        // there and undoes its changes.
        Amp().PushFault({sim::FaultKind::ErrorLetter, 'D', 0}, 4);
        Amp().PushFault({sim::FaultKind::ErrorLetter, 'D', 0}, 4);
        EXPECT_EQ(Start(), Result::Stop);
        const QStringList f = Frames();
        EXPECT_EQ(f.contains("90 101EA5"), variant != 2);
        EXPECT_EQ(f.last(), "84 " + no3 + "00000203");
        EXPECT_EQ(Param(no3.toInt(nullptr, 16)), 0x203);
        EXPECT_EQ(Amp().TestModeOn(0), variant == 2);
        TearDown();
        boxes.shown.clear();
        ui = StartSeqUi();
        seq = AnaStartSeq();
    }
}

TEST_F(StartSeq, SilentAmplifierStopsAtTheIdentification) {
    Open(10);
    Amp().PushFault({sim::FaultKind::Silence, 'B', 0}, 8);
    EXPECT_EQ(Start(), Result::Stop);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0001"});
    EXPECT_EQ(ui.IdRead, 0);
    for (const QString& fr : Frames())
        EXPECT_EQ(fr, "1F 80");
}

} // namespace

namespace {

TEST_F(StartSeq, ClickDuringTheSequenceIsIgnored) {
    Open(10);
    Result second = Result::Confirm;
    StartSeqUi ui2;
    // Window events run inside the link's waits: a second click lands there.
    QTimer::singleShot(0, [&] { second = seq.Run(ui2, "03 02"); });
    ASSERT_EQ(Start(), Result::Confirm);
    EXPECT_EQ(second, Result::Busy);
    EXPECT_EQ(Frames().count("1F 80"), 1);
    EXPECT_EQ(Frames().size(), 12);
    EXPECT_FALSE(seq.Running());
}

TEST_F(StartSeq, AlarmAtTheIdentificationStopsAfterReadingIt) {
    Open(10);
    Amp().SetAlarm(0, 0x21);
    EXPECT_EQ(Start(), Result::Stop);
    EXPECT_EQ(ui.IdRead, 1);
    EXPECT_EQ(ui.Label2_1, "SIM1");
    EXPECT_EQ(boxes.shown.size(), 1);         // the alarm notice, once
    EXPECT_FALSE(sslink::Sys().AlarmSeen[0]); // so the next start reports it again
    for (const QString& f : Frames())
        EXPECT_TRUE(f == "1F 80" || f.startsWith("03")) << f.toStdString();
}

// The simulator's analyser mode: an excitation records the two-inertia
// machine at the period set, exactly as the generator measures it.
TEST_F(StartSeq, ExcitationRecordsTheMachine) {
    Open(10);
    auto ask = [](const QByteArray& cmd, const QByteArray& data, int len) {
        sslink::SendCmd(cmd, data);
        return sslink::RecvReply(len);
    };
    ASSERT_EQ(Start(), Result::Confirm);
    EXPECT_EQ(ask("AD", "030001", 5).mid(1, 1), "A");
    EXPECT_EQ(ask("AD", "00" + QByteArray(sslink::GuardValue), 5).mid(1, 1), "A");
    // Busy until its 256 samples have taken their time on the amplifier's
    // clock: however many polls that takes, within a generous bound.
    int polls = 0;
    QElapsedTimer waited;
    waited.start();
    while (ask("2D", "00", 9).mid(2, 4) == "0001") {
        ++polls;
        ASSERT_LT(waited.elapsed(), 60000) << "the excitation still busy after " << polls << " polls";
    }
    EXPECT_GE(polls, 2) << "it answers busy at first";
    EXPECT_EQ(ask("2D", "10", 13).mid(2, 8), "00002710");
    machinesim::Excitation x;
    x.amplitude = 0.16; // setting 50 of the rated 0.32 N m
    const machinesim::RawSet raw = machinesim::measure(machinesim::TwoInertia(), x, 1);
    for (int k : {0, 1, 77, 255}) {
        const QByteArray r =
            ask("2E", QByteArray::number(k, 16).toUpper().rightJustified(2, '0'), 13);
        EXPECT_EQ(qint16(r.mid(2, 4).toUShort(nullptr, 16)), raw.torque[size_t(k)]) << k;
        EXPECT_EQ(qint16(r.mid(6, 4).toUShort(nullptr, 16)), raw.speed[size_t(k)]) << k;
    }
    // Leaving test mode ends the analyser mode.
    EXPECT_EQ(ask("90", "10" + QByteArray(sslink::GuardValue), 5).mid(1, 1), "A");
    EXPECT_EQ(ask("00", "12", 9).mid(5, 1), "0");
}

} // namespace

namespace {

TEST_F(StartSeq, BadReplyToTheTestModeEntryIsReportedAndTheSequenceGoesOn) {
    Open(14);
    Amp().SetAnaSide(0, '0', true, 6);
    Amp().PushFault({}, 5);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'D', 0}, 4);
    ASSERT_EQ(Start(), Result::Confirm);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
    const QStringList f = Frames();
    const int at = int(f.lastIndexOf("90 001EA5"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(f[at + 1], "12 00"); // the ready bits of type 14 come next
    EXPECT_EQ(f.last(), "8B 000006");
}

} // namespace
