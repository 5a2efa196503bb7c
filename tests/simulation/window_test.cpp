// The simulation from the program's menu against the simulated amplifier:
// the gains from the amplifier and from a parameter file, the machine and
// pattern dialogs (the machine dialog's own numbers in three locales), and a
// run checked against the SciPy reference of the same sampled loop
// (make_run_reference.py).
#include "person.h"
#include "simfixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextStream>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

using namespace simtest;
using simulation::Msim;

namespace {

// A parameter file of 70-byte records; record p + 1 holds parameter p, its
// name left blank.
QByteArray PrmFile(const std::map<int, QString>& values) {
    QByteArray out;
    for (int p = 0; p <= 20; ++p) {
        const QString v = values.count(p) ? values.at(p) : QString();
        const QString rec = QStringLiteral("%1").arg(p, 3, 10, QLatin1Char('0')) +
                            QString(29, ' ') + v.leftJustified(8) + QString(15, ' ') +
                            QString(13, ' ');
        out += rec.toLatin1() + "\r\n";
    }
    return out;
}

struct Reference {
    std::array<double, 2> info{};
    int points = 0;
    std::map<int, std::array<double, 11>> at;
};

Reference LoadReference() {
    Reference r;
    std::ifstream in(SIMULATION_TEST_DIR "/run_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        ls.imbue(std::locale::classic());
        std::string key;
        ls >> key;
        if (key == "info")
            ls >> r.info[0] >> r.info[1];
        else if (key == "points")
            ls >> r.points;
        else if (key == "point") {
            int k;
            std::array<double, 11> v{};
            ls >> k;
            for (double& x : v)
                ls >> x;
            r.at[k] = v;
        }
    }
    return r;
}

} // namespace

class SimWindow : public SimProgram {};

TEST_F(SimWindow, GainsFromAmplifierAndFileThenATwoMassRunMatchesTheReference) {
    Start(10);
    OpenSimulation();
    const QStringList defaults = {"35", "177", "35", "817", "48"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Text("msimu_frm", QStringLiteral("Text%1").arg(i + 1)), defaults[i]);

    // The amplifier's gains go into the boxes only.
    Click("msimu_frm", "Command3(0)");
    const QStringList amp = {"37", "823", "35", "817", "34"}; // PG1, VG1, PG2, VG2, VIC
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Text("msimu_frm", QStringLiteral("Text%1").arg(i + 1)), amp[i]);
    EXPECT_EQ(Msim().PG1, 35);

    // The parameter file's gains, by the simulation table's numbers.
    const auto no = [](int entry) { return sslink::Sys().SimTbl[size_t(entry)].No.toInt(); };
    folder.Write(QStringLiteral("gains.prm"),
                 PrmFile({{no(3), "40"}, {no(4), "40"}, {no(5), "250"}, {no(6), "902"}, {no(7), "30"}}));
    files.Answer(folder.File(QStringLiteral("gains.prm")));
    Click("msimu_frm", "Command3(1)");
    const QStringList file = {"40", "250", "40", "902", "30"};
    for (int i = 0; i < 5; ++i) {
        const QString box = QStringLiteral("Text%1").arg(i + 1);
        EXPECT_EQ(Text("msimu_frm", box), file[i]);
        Confirm("msimu_frm", box);
    }
    EXPECT_EQ(Msim().PG1, 40);
    EXPECT_EQ(Msim().VG2, 902);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();

    ManualMachine(QStringLiteral("SMA40"), QStringLiteral("3"), QStringLiteral("150"));
    EXPECT_FALSE(Window("msimumot_frm"));
    EXPECT_EQ(Msim().MachineSet, 1);
    EXPECT_EQ(Msim().Mass[0], 1.0f);
    EXPECT_EQ(Msim().Mass[1], 3.0f);
    Pattern({"10", "50", "80", "50", "110", "2000", "0", "0"});
    EXPECT_FALSE(Window("msimusp_frm"));
    Run();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    EXPECT_EQ(Msim().VG2Eff, 226); // 902 / 4 = 225.5 goes to the even neighbour
    ASSERT_TRUE(Graph());
    EXPECT_EQ(ActiveName(), "msimGraph_frm");
    EXPECT_EQ(Text("msimGraph_frm", "lblSampling(2)"), "0.11");

    const Reference ref = LoadReference();
    ASSERT_GT(ref.at.size(), 100u) << "reference data missing";
    EXPECT_DOUBLE_EQ(Msim().Info[0], ref.info[0]);
    EXPECT_EQ(Msim().Info[1], ref.info[1]);
    // Gates as for the loop simulation's own reference: 0.2 % of full scale
    // for positions and speeds, 0.5 % for the torque commands.
    const int args[11] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
    auto group = [](int k) { return k <= 2 ? 0 : k <= 7 ? 1 : 2; };
    std::array<double, 3> scale{};
    std::array<double, 11> err{};
    for (const auto& [n, v] : ref.at)
        for (int k = 0; k < 11; ++k) {
            scale[size_t(group(k))] = std::max(scale[size_t(group(k))], std::fabs(v[size_t(k)]));
            err[size_t(k)] = std::max(err[size_t(k)],
                                      std::fabs(Msim().Arr[size_t(args[k])][size_t(n)] - v[size_t(k)]));
        }
    for (int k = 0; k < 11; ++k) {
        const double rel = err[size_t(k)] / scale[size_t(group(k))];
        EXPECT_LE(rel, group(k) == 2 ? 0.005 : 0.002) << "argument " << args[k];
    }
    // The graph shows the motor speed in r/min: it reaches the pattern's 2000.
    const auto* g = Graph();
    double top = 0;
    for (int n = 0; n < g->m_clsGraph2->BuffSize(); ++n)
        top = std::max(top, g->m_clsGraph2->ACh(0, n));
    EXPECT_NEAR(top, 2000, 2000 * 0.05);
}

// The window's first activation comes after its load: reopened, its boxes
// show the gains its load has just set (those Run uses), and gains read from
// the amplifier stay in the boxes when the window is activated again.
TEST_F(SimWindow, BoxesShowTheGainsOfThisOpeningAndKeepWhatWasRead) {
    Start(10);
    OpenSimulation();
    Enter("msimu_frm", "Text1", "40");
    ASSERT_EQ(Msim().PG1, 40);
    auto* sub = qobject_cast<QMdiSubWindow*>(Window("msimu_frm")->parentWidget());
    ASSERT_TRUE(sub);
    sub->close();
    QApplication::processEvents();
    ASSERT_FALSE(Window("msimu_frm"));
    OpenSimulation();
    EXPECT_EQ(Msim().PG1, 35);
    EXPECT_EQ(Text("msimu_frm", "Text1"), "35") << "the boxes show the last opening's gains";

    Click("msimu_frm", "Command3(0)");
    const QString read = Text("msimu_frm", "Text1");
    // Another window in front, then this one again.
    ASSERT_TRUE(testsupport::ChooseMenuItem(3, 3));
    ASSERT_NE(ActiveName(), "msimu_frm");
    Activate(QStringLiteral("msimu_frm"));
    EXPECT_EQ(Text("msimu_frm", "Text1"), read) << "the gains read were replaced";
}

// The run reads a motor line only where it takes a value: a line blank in
// its rated speed's columns (100-105, the analyser machine's only) runs on
// the entered machine. Before, the run required numbers in every column up
// to 111 and stopped with "0039" 13.
TEST_F(SimWindow, AMotorLineBlankWhereTheRunDoesNotReadRuns) {
    QFile motors(folder.File(QStringLiteral("MotCnst.dat")));
    ASSERT_TRUE(motors.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = motors.readAll().split('\n');
    motors.close();
    bool blanked = false;
    for (QByteArray& l : lines)
        if (l.startsWith("SMA40") && l.size() >= 111) {
            l.replace(99, 6, QByteArray(6, ' '));
            blanked = true;
        }
    ASSERT_TRUE(blanked);
    folder.Write(QStringLiteral("MotCnst.dat"), lines.join('\n'));
    Start(10);
    OpenSimulation();
    ManualMachine(QStringLiteral("SMA40"), QStringLiteral("3"), QStringLiteral("150"));
    Pattern({"10", "50", "80", "50", "110", "2000", "0", "0"});
    ASSERT_FALSE(Window("msimusp_frm"));
    boxes.shown.clear();
    Run();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    EXPECT_TRUE(Graph());
}

TEST_F(SimWindow, RunRefusals) {
    Start(10);
    OpenSimulation();
    // Never confirmed since this opening: no run.
    Run();
    EXPECT_EQ(boxes.Numbers(), QStringList({"0085"}));
    // The pattern was set for another motor: 5001 r/min suits SMA40 (6000)
    // but not SMB75 (5000).
    ManualMachine(QStringLiteral("SMA40"), QStringLiteral("1"), QStringLiteral("300"));
    Pattern({"0", "60", "80", "60", "300", "5001", "0", "0"});
    ManualMachine(QStringLiteral("SMB75"), QStringLiteral("1"), QStringLiteral("300"));
    boxes.shown.clear();
    Run();
    ASSERT_EQ(boxes.Numbers(), QStringList({"0163"}));
    EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("5001 : 5000"))) << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(Graph());

    // Closing and opening again resets the gains and asks for the machine.
    CloseByBox(QStringLiteral("msimu_frm"));
    ASSERT_FALSE(Window("msimu_frm"));
    OpenSimulation();
    EXPECT_EQ(Msim().Speed, 2000);
    EXPECT_EQ(Text("msimu_frm", "Text4"), "817");
    boxes.shown.clear();
    Run();
    EXPECT_EQ(boxes.Numbers(), QStringList({"0085"}));
}

TEST_F(SimWindow, AnalyserModelTheLibraryRefusesShowsAMessageNotACurve) {
    Start(10);
    sslink::Sys().AnaMeasFlag = 1;
    analyser::AnaState& a = analyser::Ana();
    a.AnaMotName = QStringLiteral("SM-A40/SMA40");
    a.AnaJe = 1.48;
    // A model longer than the loop simulation's delay lines.
    a.AnaNumd[0] = a.AnaDend[0] = 1;
    a.AnaNumd[1] = a.AnaDend[1] = 100;
    for (int i = 2; i < 102; ++i)
        a.AnaNumd[size_t(i)] = a.AnaDend[size_t(i)] = 1.0 / i;
    OpenSimulation();
    EXPECT_EQ(a.AnaMotName, QStringLiteral("SMA40").leftJustified(12));
    Click("msimu_frm", "Command5");
    Click("msimumot_frm", "Command3(0)");
    ASSERT_FALSE(Window("msimumot_frm")) << boxes.Numbers().join(' ').toStdString() << " "
                                         << Text("msimumot_frm", "Text1").toStdString() << "|"
                                         << Text("msimumot_frm", "Text5").toStdString();
    EXPECT_EQ(Msim().UseAnaModel, 1);
    Run();
    EXPECT_EQ(boxes.Numbers(), QStringList({"0167"}));
    EXPECT_FALSE(Graph());
    EXPECT_FALSE(Msim().HaveResult);
}

TEST_F(SimWindow, MotorAndMachineEntryChecks) {
    Start(10);
    OpenSimulation();
    struct Row {
        const char* motor;
        const char* ratio;
        const char* freq;
        const char* torque; // nullptr: leave the motor's limit
        const char* message;
    } rows[] = {
        {"SMA40", "301", "150", nullptr, "0014"},
        {"SMA40", "abc", "150", nullptr, "0014"},
        {"SMA40", "2.5", "150", nullptr, ""},
        {"SMA40", "3", "150.5", nullptr, "0014"},
        {"SMA40", "3", "9", nullptr, "0014"},
        {"SMA40", "3", "2000", "300", ""},
        {"SMA40", "3", "2000", "301", "0014"},
        {"NOSUCH", "3", "150", nullptr, "0014"},
        // Listed without data: reported when chosen and when confirmed, never
        // replaced by another motor.
        {"SMX99", "3", "150", nullptr, "0151 0151"},
    };
    for (const Row& r : rows) {
        boxes.shown.clear();
        // The machine's tab first: showing the motor's tab again puts the
        // stored motor back into its list.
        Activate(QStringLiteral("msimu_frm"));
        Click("msimu_frm", "Command5");
        MachineTab(1);
        Click("msimumot_frm", "Option1(1)");
        Type("msimumot_frm", "Text3", QString::fromLatin1(r.ratio));
        Type("msimumot_frm", "Text4", QString::fromLatin1(r.freq));
        MachineTab(0);
        ChooseMotor(QString::fromLatin1(r.motor));
        if (r.torque)
            Type("msimumot_frm", "Text1", QString::fromLatin1(r.torque));
        Click("msimumot_frm", "Command3(0)");
        const QString want = QString::fromLatin1(r.message);
        EXPECT_EQ(boxes.Numbers().join(' '), want) << r.motor << " " << r.ratio << " " << r.freq;
        EXPECT_EQ(bool(Window("msimumot_frm")), !want.isEmpty()) << r.ratio;
        // A refused torque limit falls back to the motor's own.
        if (r.torque && !want.isEmpty()) {
            EXPECT_EQ(Msim().TrqLimit, 0);
        }
        if (Window("msimumot_frm"))
            CloseByBox(QStringLiteral("msimumot_frm"));
        ASSERT_FALSE(Window("msimumot_frm"));
    }
    EXPECT_EQ(Msim().SubDlg, 0);
}

TEST_F(SimWindow, PatternEntryChecks) {
    Start(10);
    OpenSimulation();
    struct Row {
        QStringList boxes;
        const char* message;
        bool stays;
    } rows[] = {
        {{"0", "0", "80", "60", "300", "2000", "0", "0"}, "0014", true},      // T2 of 0
        {{"", "60", "", "60", "", "2000", "", ""}, "", false},               // empty = 0 where allowed
        {{"100001", "60", "80", "60", "300", "2000", "0", "0"}, "0014", true},
        {{"0", "60", "80", "60", "300", "4500", "4500", "0"}, "", false},     // at the maximum
        {{"0", "60", "80", "60", "300", "1000", "1001", "0"}, "0014", true},  // Wm1 above the typed speed
        {{"0", "60", "80", "60", "300", "0", "0", "0"}, "0111", true},        // stored, then refused
    };
    for (const Row& r : rows) {
        boxes.shown.clear();
        Pattern(r.boxes);
        EXPECT_EQ(boxes.Numbers().join(' '), QString::fromLatin1(r.message)) << r.boxes.join(',').toStdString();
        EXPECT_EQ(bool(Window("msimusp_frm")), r.stays) << r.boxes.join(',').toStdString();
        // Closed by its close box, a refused box left as it is: no further
        // message.
        const qsizetype shown = boxes.shown.size();
        if (Window("msimusp_frm"))
            CloseByBox(QStringLiteral("msimusp_frm"));
        ASSERT_FALSE(Window("msimusp_frm"));
        EXPECT_EQ(boxes.shown.size(), shown) << boxes.Numbers().join(' ').toStdString();
    }
    EXPECT_EQ(Msim().Speed, 0); // the zero speed stays stored
    EXPECT_EQ(Msim().SubDlg, 0);
}

// Every number the machine dialog fills in, its own OK takes back in every
// locale. Before, the resonance frequency's 2000 showed as "2,000" (the
// group separator of an English locale) and OK refused it with "0014", again
// at every opening.
class MachineLocale : public SimProgram, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        SimProgram::SetUp();
        before_ = QLocale();
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    }
    void TearDown() override {
        SimProgram::TearDown();
        QLocale::setDefault(before_);
    }
    // A click of the mouse on a control of the machine dialog (an option
    // button on its round mark).
    void Press(const char* control) {
        auto* b = Ctl<QAbstractButton>("msimumot_frm", QString::fromLatin1(control));
        ASSERT_TRUE(b && b->isEnabled() && b->isVisible()) << control;
        QPoint at;
        if (auto* option = qobject_cast<QRadioButton*>(b)) {
            QStyleOptionButton o;
            o.initFrom(option);
            at = option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &o, option).center();
        }
        testsupport::person::Click(b, at);
    }
    // The machine dialog opened from the simulation window's button.
    void OpenMachine() {
        Activate(QStringLiteral("msimu_frm"));
        auto* b = Ctl<QAbstractButton>("msimu_frm", "Command5");
        ASSERT_TRUE(b);
        testsupport::person::Click(b);
        ASSERT_TRUE(Window("msimumot_frm"));
    }
    QLocale before_;
};

TEST_P(MachineLocale, TheDialogsOwnNumbersPassItsOk) {
    const QLocale loc;
    ASSERT_EQ(loc.name(), QLocale(QString::fromLatin1(GetParam())).name());
    Start(10);
    OpenSimulation();
    OpenMachine();
    MachineTab(1);
    Press("Option1(1)");
    MachineTab(0);
    ChooseMotor(QStringLiteral("SMA40"));
    // The motor's own torque limit, 300 %.
    EXPECT_EQ(Text("msimumot_frm", "Text1"), "300");
    // The machine tab as the dialog fills it, taken by its OK as it stands:
    // first the defaults, then (opening after opening) a ratio with decimals
    // typed as the locale writes it.
    const struct {
        double ratio;
        int freq;
        bool typed;
    } openings[] = {{1, 2000, false}, {2.5, 1500, true}, {2.5, 1500, false}, {2.5, 1500, false}};
    for (const auto& o : openings) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(o.ratio).arg(o.freq).toStdString());
        if (!Window("msimumot_frm"))
            OpenMachine();
        MachineTab(1);
        if (o.typed) {
            Type("msimumot_frm", "Text3", loc.toString(o.ratio));
            Type("msimumot_frm", "Text4", QString::number(o.freq));
        } else {
            EXPECT_EQ(Text("msimumot_frm", "Text3"), loc.toString(o.ratio));
            EXPECT_EQ(Text("msimumot_frm", "Text4"), QString::number(o.freq));
        }
        Press("Command3(1)");
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
        EXPECT_FALSE(Window("msimumot_frm"));
        EXPECT_EQ(Msim().LoadRatio, float(o.ratio));
        EXPECT_EQ(Msim().ResFreq, float(o.freq));
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, MachineLocale, ::testing::Values("C", "en_US", "de_DE"),
                         [](const auto& info) { return std::string(info.param); });
