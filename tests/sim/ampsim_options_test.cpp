// The ampsim program's command line and signals: every option is checked
// whole before anything is served (a bad one ends the program with its usage
// and status 2, no pseudo-terminal offered), the states the options set are
// what the amplifier then answers, and the README lists every option.
#include "sim/ampsim_options.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ampsimprocess.h"

namespace {

class AmpsimOptions : public AmpsimProcessTest {
  protected:
    bool Start(const QStringList& args) { return StartAmpsim(args); }
};

TEST_F(AmpsimOptions, ABadOptionEndsTheProgramWithItsUsageBeforeAnythingIsServed) {
    const QString sys = QStringLiteral(SERVOSTAT_SYSDATA_DIR);
    const QStringList cases[] = {
        {"--no-such-option"},
        {"--type"},      // no value
        {"--type", "9"}, // no such type
        {"--type", "x"},
        {"--variant", "12"},
        {"--stations", "0,40"},
        {"--baud", "100"},
        {"--time-scale", "0"},
        {"--alarm", "XY"},
        {"--alarm-after", "-1"},
        {"--alarm-station", "3"}, // a station not served
        {"--history", "16@5,ZZ"},
        {"--stroke-end", "up"},
        {"--steady=1"}, // a flag with a value
        {"--fault", "hum"},
        {"--graph-channels", "100"},
        {"--program-flip", "126"},
        {"--fc-encoder", "3D,hot"},
        {"--sysfolder", "/no/such/folder"},
        {"--wire-log="},
        {"stray"},
        // Known only to the amplifier once built: checked before serving.
        {"--type", "10", "--sysfolder", sys, "--param", "999=1"},
        {"--type", "10", "--sysfolder", sys, "--param", "19=XYZ"},
        // Outside the definition's range (1-1000; 0000-040Fh digit by digit).
        {"--type", "1", "--sysfolder", sys, "--param", "4=99999"},
        {"--type", "1", "--sysfolder", sys, "--param", "4=0"},
        {"--type", "10", "--sysfolder", sys, "--param", "8=300.1"},
        {"--type", "10", "--sysfolder", sys, "--param", "2=050C"},
        {"--type", "10", "--sysfolder", sys, "--param", "2=0110"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        p.start(QStringLiteral(AMPSIM_PATH), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << "no line was offered";
        const QByteArray err = p.readAllStandardError();
        EXPECT_TRUE(err.contains("Usage: ampsim")) << err.constData();
    }
    QProcess help;
    help.start(QStringLiteral(AMPSIM_PATH), {"--help"});
    ASSERT_TRUE(help.waitForFinished(60000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().contains("--stroke-end"));
}

// Type 14's stroke-end inputs: both free by default (the analyser's check of
// input-word bits 1 and 2 passes); an active one clears its bit there and in
// the test operation's stroke-end word.
TEST_F(AmpsimOptions, StrokeEndInputsAreFreeByDefaultAndSettable) {
    ASSERT_TRUE(Start({"--type", "14"}));
    EXPECT_EQ(Ask("12", "00"), "A00000006");
    EXPECT_EQ(Ask("2A", "05"), "A00000006");
    TearDown();
    ASSERT_TRUE(Start({"--type", "14", "--stroke-end", "fwd"}));
    EXPECT_EQ(Ask("12", "00"), "A00000004");
    EXPECT_EQ(Ask("2A", "05"), "A00000004");
}

// An alarm raised by the signal goes into the history, newest first, at
// the hours the power-on counter shows.
TEST_F(AmpsimOptions, ARaisedAlarmIsRecordedInTheHistory) {
    ASSERT_TRUE(Start({"--type", "10", "--alarm", "2C", "--history", "33@100,16@50", "--power-on", "9,1234"}));
    EXPECT_EQ(Ask("33", "10"), "A0033");
    ::kill(pid_t(proc.processId()), SIGUSR1);
    QByteArray alarm;
    for (int i = 0; i < 600 && alarm != "a002C"; ++i) {
        usleep(20000);
        alarm = Ask("03", "02");
    }
    ASSERT_EQ(alarm, "a002C");
    EXPECT_EQ(Ask("33", "10"), "a002C");
    EXPECT_EQ(Ask("33", "20"), "a000004D2");
    EXPECT_EQ(Ask("33", "11"), "a0033");
    EXPECT_EQ(Ask("33", "12"), "a0016");
    TearDown();
    // Raised at the start: the history was empty.
    ASSERT_TRUE(Start({"--type", "10", "--alarm-after", "0"}));
    QByteArray first;
    for (int i = 0; i < 600 && !first.endsWith("16"); ++i) {
        usleep(20000);
        first = Ask("33", "10");
    }
    EXPECT_EQ(first, "a0016");
    EXPECT_EQ(Ask("33", "11"), "a00FF");
}

// The graph offers analog channels 80h and 81h (the defaults of its channel
// dialog) after the eight internal ones.
TEST_F(AmpsimOptions, TheGraphOffersTheAnalogInputs) {
    ASSERT_TRUE(Start({"--type", "10"}));
    EXPECT_EQ(Ask("41", "00"), "A000A");
    EXPECT_EQ(Ask("41", "19"), "A0080");
    EXPECT_EQ(Ask("41", "1A"), "A0081");
    TearDown();
    ASSERT_TRUE(Start({"--type", "10", "--graph-channels", "1,2,81"}));
    EXPECT_EQ(Ask("41", "00"), "A0003");
    EXPECT_EQ(Ask("41", "13"), "A0081");
}

// Step feed's load value follows the motor: none at rest.
TEST_F(AmpsimOptions, TheLoadIsNoneAtRestOrAsSet) {
    ASSERT_TRUE(Start({"--type", "1"}));
    EXPECT_EQ(Ask("2A", "00"), "A0000");
    TearDown();
    ASSERT_TRUE(Start({"--type", "1", "--load", "40"}));
    EXPECT_EQ(Ask("2A", "00"), "A0028");
}

// The program memory damaged from outside: at the start (a sample program
// whose word no longer matches the checksum) and by SIGUSR2.
TEST_F(AmpsimOptions, TheProgramMemoryCanBeDamagedFromOutside) {
    ASSERT_TRUE(Start({"--type", "1", "--program-damaged", "--damage-word", "2"}));
    quint32 sum = 0;
    std::vector<quint32> words;
    for (int a = 0; a <= 125; ++a) {
        const QByteArray r = Ask("19", QByteArray::number(a, 16).toUpper().rightJustified(2, '0'));
        ASSERT_EQ(r.size(), 9) << a;
        words.push_back(r.mid(1).toUInt(nullptr, 16));
        if (a < 125)
            sum += words.back();
    }
    EXPECT_EQ(words[1], 0x20000064u);
    EXPECT_EQ(words[2], 0x210000C9u) << "STC(200) with bit 0 turned over";
    EXPECT_EQ(sum, words[125] + 1);
    ::kill(pid_t(proc.processId()), SIGUSR2);
    QByteArray w;
    for (int i = 0; i < 600 && w != "A210000C8"; ++i) {
        usleep(20000);
        w = Ask("19", "02");
    }
    EXPECT_EQ(w, "A210000C8") << "the signal turns the bit over again";
}

// A parameter set on the command line by its number, as its kind wants:
// the block setting in hexadecimal, a gain as a decimal number.
TEST_F(AmpsimOptions, ParametersTakeTheirValueByTheirKind) {
    ASSERT_TRUE(Start({"--type", "10", "--sysfolder", SERVOSTAT_SYSDATA_DIR, "--param", "19=000A",
                       "--param", "8=12.5"}));
    EXPECT_EQ(Ask("15", "13"), "A0000000A");
    EXPECT_EQ(Ask("15", "08"), "A1200007D");
    TearDown();
    // The ends of the ranges are taken.
    ASSERT_TRUE(Start({"--type", "1", "--sysfolder", SERVOSTAT_SYSDATA_DIR, "--param", "4=1000",
                       "--param", "3=1"}));
    EXPECT_EQ(Ask("15", "04"), "A100003E8");
    EXPECT_EQ(Ask("15", "03"), "A10000001");
}

// The software number of the older types reaches every request that reads
// it: the class choice's "07"/"02" and Diagnosis > Software Number's
// "0B"/"02" (its window shows the reply's last fifteen characters).
TEST_F(AmpsimOptions, TheSoftwareNumberIsTheOneGiven) {
    for (const char* type : {"1", "2", "3"}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(Start({"--type", type, "--software-no", "SVB-0207-S1"}));
        EXPECT_EQ(Ask("07", "02"), "A0SVB-0207-S1    ");
        EXPECT_EQ(Ask("0B", "02"), "A SVB-0207-S1    ");
        TearDown();
    }
}

// A fault on every n-th request: here every second one goes unanswered.
TEST_F(AmpsimOptions, AFaultOnEveryNthRequest) {
    ASSERT_TRUE(Start({"--type", "10", "--fault", "error-E:2"}));
    EXPECT_EQ(Ask("03", "02"), "A00FF");
    EXPECT_EQ(Ask("03", "02"), "E");
    EXPECT_EQ(Ask("03", "02"), "A00FF");
}

// The wire log: every frame on the line, the program's and the amplifier's,
// in the order they went, each with its time and direction; an EOT too. A
// log that cannot be written ends the program before a line is offered.
TEST_F(AmpsimOptions, TheWireLogHoldsEveryFrameWithItsTimeAndDirection) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wire.log"));
    // Every second request answered with the status letter E.
    ASSERT_TRUE(Start({"--type", "10", "--fault", "error-E:2", "--wire-log", path}));
    auto request = [](const QByteArray& cmd, const QByteArray& data) {
        const QByteArray body = cmd + '\x02' + data + '\x03';
        return '\x01' + body + Sum(body);
    };
    auto answer = [](const QByteArray& body) { return '\x02' + body + '\x03' + Sum(body + '\x03'); };
    QList<QPair<QByteArray, QByteArray>> want; // direction, frame
    const struct {
        QByteArray cmd, data, reply;
    } asked[] = {{"03", "02", "A00FF"}, {"05", "10", "E"}, {"03", "02", "A00FF"}};
    for (const auto& a : asked) {
        if (&a == &asked[2]) {
            // The program's line reset between two requests.
            ASSERT_EQ(::write(fd, "\x04", 1), 1);
            want.append(qMakePair(QByteArray("in"), QByteArray("\x04")));
        }
        const QByteArray req = request(a.cmd, a.data);
        ASSERT_EQ(::write(fd, req.constData(), size_t(req.size())), req.size());
        const QByteArray got = ReadAnswer(fd);
        ASSERT_EQ(got, answer(a.reply));
        want.append(qMakePair(QByteArray("in"), req));
        want.append(qMakePair(QByteArray("out"), got));
    }
    TearDown(); // the program ends; its log is whole
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.takeFirst().startsWith("# ampsim wire log"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    ASSERT_EQ(lines.size(), want.size()) << f.fileName().toStdString();
    // The control characters by name, every other character as it is.
    auto shown = [](const QByteArray& frame) {
        static const char* const names[] = {"", "<SOH>", "<STX>", "<ETX>", "<EOT>"};
        QByteArray out;
        for (char c : frame)
            out += c >= 1 && c <= 4 ? QByteArray(names[int(c)]) : QByteArray(1, c);
        return out;
    };
    double before = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        ASSERT_EQ(fields.size(), 3);
        bool ok = false;
        const double t = fields[0].toDouble(&ok);
        EXPECT_TRUE(ok);
        EXPECT_GE(t, before) << "in the order they went";
        before = t;
        EXPECT_EQ(fields[1], want[i].first);
        EXPECT_EQ(fields[2], shown(want[i].second));
    }

    QProcess refused;
    refused.start(QStringLiteral(AMPSIM_PATH), {"--wire-log", dir.filePath(QStringLiteral("no/such/wire.log"))});
    ASSERT_TRUE(refused.waitForFinished(60000));
    EXPECT_NE(refused.exitCode(), 0);
    EXPECT_TRUE(refused.readAllStandardOutput().isEmpty()) << "no line was offered";
    EXPECT_TRUE(refused.readAllStandardError().contains("wire log"));
}

// Every option of the program has its row in the README's table, as the
// program's own table words it.
TEST(AmpsimReadme, ListsEveryOption) {
    QFile f(QStringLiteral(SERVOSTAT_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray readme = f.readAll();
    auto cell = [](const char* text) { return QByteArray(text).replace("|", "\\|"); };
    for (const sim::StandaloneOption& o : sim::StandaloneOptions()) {
        QByteArray row = QByteArray("| `--") + o.name;
        if (*o.value)
            row += ' ' + cell(o.value);
        row += "` | " + cell(o.does) + " | " + cell(o.opens) + " |\n";
        EXPECT_TRUE(readme.contains(row)) << row.constData();
    }
}

} // namespace
