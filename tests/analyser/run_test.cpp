// The machine analyser as the program wires it, against the simulated
// amplifier on a pty: the screen opened from its menu, the start, the two
// confirmations, the measurement run with its uploads and the analysis of
// the simulated machine, the amplifier restored on every way out, the result
// files through the File menu's routines and the printout.
#include "analyser/anastate.h"
#include "analyser/anawin.h"
#include "interruptedsave.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "linkfixture.h"
#include "machine_sim.h"
#include "mainwin/dispatch.h"
#include "mainwin/filemenu.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/numlibs.h"
#include "mainwin/program.h"
#include "mainwin/version.h"
#include "pdfwords.h"
#include "platform/clock.h"
#include "platform/filedialog.h"
#include "platform/windows.h"
#include "printdialog.h"
#include "programfixture.h"
#include "qstringprint.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"
#include "tuning/tunforms.h"
#include "typing.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

using namespace analyser;
using sslink::Sys;

namespace {

class Dialog : public platform::FileDialogPresenter {
  public:
    QString next;
    QString Choose(const platform::FileDialogRequest&) override { return next; }
};

class AnaRun : public testsupport::LinkFixture {
  public:
    void Start(int type, int variant = 0) {
        sim::AmpOptions o;
        o.ampType = type;
        o.modelVariant = variant;
        o.stations = {0};
        o.sysFolder = folder.Path();
        // The excitation's seconds pass fifty times faster on the
        // amplifier's clock.
        o.timeScale = 50;
        // A slow clock: a busy machine must not turn a late reply into a resend.
        StartLink(o, 5.0);
        sslink::Link().SysPath = folder.Path();
        sslink::Link().StaChar = "0";
        sslink::Sys().Reset();
        sslink::MainMenus().Reset();
        mainwin::MainWinHooksGet().Reset();
        mainwin::NumLibsReset();
        platform::WindowsReset();
        AnaStateReset();
        Sys().AmpType = type;
        Sys().ModelVariant = variant;
        Sys().PicPath = folder.Path();
        sslink::IdxLookupAll(folder.Path(), type, 0, variant, true);
        Sys().DispTextFile = QString::fromLatin1(sslink::ReadDispChr(folder.Path(), type));
        sslink::ReadSharedTexts(folder.File(Sys().DispTextFile), type);
        boxes.shown.clear();
        sslink::FormTableReset();
        tuning::RegisterTuningForms();
        RegisterAnalyserForms();
        mainwin::InstallDispatch();
        mainwin::ShowMain();
        sslink::Link().StaChar = "0";
        sslink::ParaTblLoad(Sys().AnaTbl, "paramana.dat");
        no3 = sslink::AnaNo(3).toInt(nullptr, 16);
        Amp().SetParam(0, no3, {'0', '0', 0x00000002});
        if (type == 14)
            Amp().SetAnaSide(0, '0', true, 6); // the ready bits of the status word
        platform::SetFileDialog(&dialog);
    }
    void TearDown() override {
        platform::SetFileDialog(nullptr);
        for (int i = platform::WindowCount() - 1; i >= 0; --i)
            if (QWidget* w = platform::WindowAt(i); w && !w->parentWidget())
                delete w;
        platform::WindowsReset();
        sslink::FormTableReset();
        QApplication::processEvents();
        mainwin::NumLibsReset();
        LinkFixture::TearDown();
    }

    template <class W> W* Win(const char* name) {
        return qobject_cast<W*>(platform::WindowFind(QLatin1String(name)));
    }
    // Lets events run until `done` or a generous limit.
    bool Until(const std::function<bool()>& done, int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    // Lets the events a click leaves run (activations, deferred deletes).
    void Settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The screen from its menu item (a disabled item opens nothing); it is
    // activated as the main window activates it.
    macana_frm* OpenScreen() {
        EXPECT_TRUE(testsupport::ChooseMenuItem(8, 0)) << "the analyser's menu item is off";
        Settle();
        return Win<macana_frm>("macana_frm");
    }
    // Start, the operation check, and OK or Cancel on the confirmations.
    // Returns the confirmation window reached once its activation's mode
    // check is done.
    manaope_frm* Confirm(macana_frm* s) {
        // The sequence's own "00 12", then the mode check's.
        const int checks = int(Frames("00").filter("00 12").size()) + 2;
        s->Command1[0]->click();
        if (!Until([this, checks] {
                auto* o = Win<manaope_frm>("manaope_frm");
                return o && Frames("00").filter("00 12").size() >= checks &&
                       o->findChild<QPushButton*>("Command1(0)")->isEnabled();
            })) {
            ADD_FAILURE()
                << "waited for the operation confirmation after its mode check; messages: "
                << boxes.Numbers().join(",").toStdString();
            return nullptr;
        }
        return Win<manaope_frm>("manaope_frm");
    }
    // File item `item` (0 Open, 1 Save) chosen from the main window's menu
    // with the file dialog answered `path`; a disabled item fails.
    void FileItem(int item, const QString& path) {
        QAction* a = mainwin::MainForm()->Item(1, item);
        ASSERT_TRUE(a && a->isEnabled()) << "File item " << item << " is off";
        dialog.next = path;
        a->trigger();
        Settle();
    }
    // `text` typed into the box `w` as a person types it, Tab to leave.
    void TypeIn(QWidget* w, const QString& text) {
        testsupport::Type(w, text);
        testsupport::KeyToFocus(Qt::Key_Tab);
        QApplication::processEvents();
    }
    void Press(QWidget* w, const char* button) {
        w->findChild<QPushButton*>(QLatin1String(button))->click();
    }
    // The whole way from the screen to the end of the run.
    bool Measure(macana_frm* s) {
        manaope_frm* ope = Confirm(s);
        if (!ope)
            return false;
        Press(ope, "Command1(0)");
        auto* msg = Win<manamsg_frm>("manamsg_frm");
        if (!msg)
            return false;
        // The vertical-axis warning stands on the middle of the main
        // window's area, to be answered: no minimise, maximise or close box.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(msg->parentWidget())) {
            const QRect area = sub->mdiArea()->viewport()->rect();
            EXPECT_LE(std::abs(sub->geometry().center().x() - area.center().x()), 1);
            EXPECT_LE(std::abs(sub->geometry().center().y() - area.center().y()), 1);
            EXPECT_TRUE(area.contains(sub->geometry()));
            EXPECT_EQ(sub->windowFlags() &
                          (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowCloseButtonHint),
                      Qt::WindowFlags());
            EXPECT_TRUE(sub->windowFlags() & Qt::CustomizeWindowHint);
        } else {
            ADD_FAILURE() << "the warning is not a child of the main window";
        }
        Press(msg, "Command1(0)");
        // The measurement window runs from its activation by the main window.
        auto* run = Win<manadat_frm>("manadat_frm");
        if (!run)
            return false;
        ExpectPercentBesideEachBar(run);
        if (!Until([this] { return !platform::WindowLoaded("manadat_frm"); })) {
            ADD_FAILURE() << "waited for the end of the run; messages: "
                          << boxes.Numbers().join(",").toStdString();
            return false;
        }
        // The closing shows the screen again; a click on it activates it.
        Settle();
        testsupport::ActivateChild(s);
        return true;
    }
    // Each of the four bars has its "%" beside it, on its right on its row.
    static void ExpectPercentBesideEachBar(QWidget* run) {
        const auto bars = run->findChildren<QProgressBar*>();
        EXPECT_EQ(bars.size(), 4);
        for (QProgressBar* bar : bars) {
            const QRect b(bar->mapTo(run, QPoint(0, 0)), bar->size());
            bool beside = false;
            for (QLabel* l : run->findChildren<QLabel*>()) {
                const QRect r(l->mapTo(run, QPoint(0, 0)), l->size());
                beside |= l->isVisible() && l->text() == "%" && r.left() >= b.right() &&
                          r.top() < b.bottom() && r.bottom() > b.top();
            }
            EXPECT_TRUE(beside) << bar->objectName().toStdString();
        }
    }
    QStringList Frames(const QByteArray& cmd = {}) {
        QStringList out;
        for (const sim::LogEntry& e : Amp().Log())
            if (e.kind == sim::LogEntry::Frame && (cmd.isEmpty() || e.cmd == cmd))
                out << QString::fromLatin1(e.cmd + " " + e.data);
        return out;
    }
    int Param(int no) {
        sim::Item it;
        EXPECT_TRUE(Amp().GetParam(0, no, it));
        return int(it.raw);
    }
    // What the analyser must leave in the amplifier: the parameter written
    // back, and the test mode left (type 14 keeps it where the analyser mode
    // was never ended).
    void ExpectRestored(bool testModeOn) {
        EXPECT_EQ(Param(no3), 2) << "the changed parameter is written back";
        EXPECT_EQ(Amp().TestModeOn(0), testModeOn);
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
    Dialog dialog;
    int no3 = 0;
};

// Frequencies the method sees: identified in the 1.777 ms band, a pole or
// zero at w appears where the bilinear transform puts it.
double Warped(double w) {
    const double T = machinesim::kPeriods[1];
    return 2 / T * std::tan(w * T / 2);
}

TEST_F(AnaRun, MeasuresTheSimulatedMachineOnTypes10And14) {
    for (int type : {10, 14}) {
        SCOPED_TRACE(type);
        Start(type);
        macana_frm* s = OpenScreen();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(Measure(s)) << boxes.Numbers().join(",").toStdString();
        // Type 14 without the variant-2 model shows no message either.
        EXPECT_TRUE(boxes.Numbers().isEmpty()) << boxes.Numbers().join(",").toStdString();
        EXPECT_EQ(Sys().AnaMeasFlag, 1);
        EXPECT_EQ(Sys().AnaShownFlag, 1);

        const machinesim::Truth truth = machinesim::truth(machinesim::TwoInertia{});
        const AnaState& a = Ana();
        EXPECT_NEAR(a.AnaWz1 / Warped(truth.wz), 1.0, 0.10) << a.AnaWz1;
        EXPECT_NEAR(a.AnaWp1 / Warped(truth.wp), 1.0, 0.10) << a.AnaWp1;
        EXPECT_NEAR(a.AnaJe / (10000 * truth.J), 1.0, 0.10) << a.AnaJe;
        EXPECT_DOUBLE_EQ(a.AnaJm, 1.0); // 1e-4 kg m^2 as the amplifier reports it
        EXPECT_EQ(a.AnaMotName, "SM-A10/SMA10");
        EXPECT_EQ(Sys().AnaWd[1], 300);

        // Three phases of 256 samples each, then the restoring in its order.
        EXPECT_EQ(Frames("2E").size(), 3 * 256);
        const QStringList f = Frames();
        const int amp = int(f.lastIndexOf("AD 010032"));
        ASSERT_GT(amp, 0) << "the full amplitude is restored";
        const QStringList tail = f.mid(amp + 1);
        if (type == 10)
            EXPECT_EQ(tail,
                      (QStringList{"92 0000000000", "90 101EA5",
                                   "84 " + QString::fromLatin1(sslink::AnaNo(3)) + "00000002"}));
        else
            EXPECT_EQ(tail,
                      (QStringList{"84 " + QString::fromLatin1(sslink::AnaNo(3)) + "00000002"}));
        ExpectRestored(false);

        // The screen shows the result: curves, marker texts.
        EXPECT_TRUE(s->Text3->isEnabled());
        EXPECT_EQ(s->Text4->text().toDouble(), std::nearbyint(a.AnaWp1 / kTwoPi));
        EXPECT_FALSE(s->Pic1.Lines().empty());
        TearDown();
    }
}

TEST_F(AnaRun, AnInterruptedResultSaveLeavesTheOldFileOrTheNew) {
    Start(10);
    macana_frm* s = OpenScreen();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(Measure(s));
    const QString path = folder.File("result.hgf");
    testsupport::CheckInterruptedSaves(
        path, [&] { folder.Write("result.hgf", "old result\r\n"); }, [&] { FileItem(1, path); });
}

TEST_F(AnaRun, RunScenariosLeaveTheAmplifierRestored) {
    // Amplitude 1: 3/5 rounds to 1, 2/5 to 0, which goes out as 1.
    Start(10);
    macana_frm* s = OpenScreen();
    ASSERT_NE(s, nullptr);
    TypeIn(s->Text1[0], "1");
    ASSERT_TRUE(Measure(s));
    EXPECT_EQ(Frames("AD").filter("AD 01"),
              (QStringList{"AD 010001", "AD 010001", "AD 010001", "AD 010001"}));
    ExpectRestored(false);
    TearDown();

    // Status 2 just before phase 3: "0001", and the measurement completes.
    // Polls: phase 1 before (0), busy, busy, done; phase 2 likewise (4-7).
    Start(10);
    Amp().SetAnaStatusAt(0, 8, 2);
    s = OpenScreen();
    ASSERT_TRUE(Measure(s));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0001"});
    EXPECT_EQ(Sys().AnaMeasFlag, 1);
    ExpectRestored(false);
    TearDown();

    // An unknown motor: no name, the analysis still runs.
    Start(10);
    Amp().SetAnaMotor(0, "ZZZZZZ", 131072);
    s = OpenScreen();
    ASSERT_TRUE(Measure(s));
    EXPECT_EQ(Ana().AnaMotName, "");
    EXPECT_EQ(Sys().AnaMeasFlag, 1);
    TearDown();

    // A stop in the middle of the first upload: no analysis, the modes left
    // and the parameter written back.
    Start(10);
    s = OpenScreen();
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [this] {
        if (Frames("2E").size() >= 10)
            if (auto* run = Win<manadat_frm>("manadat_frm"); run && run->AnaStopReq == 0)
                Press(run, "Command1");
    });
    stopper.start(1);
    ASSERT_TRUE(Measure(s));
    stopper.stop();
    EXPECT_LT(Frames("2E").size(), 256);
    EXPECT_FALSE(Frames().contains("2D 11"));
    EXPECT_EQ(Sys().AnaMeasFlag, 0);
    EXPECT_TRUE(Frames().contains("8B 000000"));
    ExpectRestored(false);
    TearDown();
}

TEST_F(AnaRun, CancelAtEitherConfirmationRestoresTheAmplifier) {
    struct Case {
        int type;
        const char* where;
    } cases[] = {
        {10, "manaope_frm"}, {10, "manamsg_frm"}, {14, "manaope_frm"}, {14, "manamsg_frm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.where);
        Start(c.type);
        macana_frm* s = OpenScreen();
        manaope_frm* ope = Confirm(s);
        ASSERT_NE(ope, nullptr);
        QWidget* at = ope;
        if (QLatin1String(c.where) == QLatin1String("manamsg_frm")) {
            Press(ope, "Command1(0)");
            at = Win<manamsg_frm>("manamsg_frm");
            ASSERT_NE(at, nullptr);
        }
        Amp().ClearLog();
        Sys().AnaMeasFlag = 1;
        Press(at, "Command1(1)");
        QApplication::processEvents();
        const QString back = "84 " + QString::fromLatin1(sslink::AnaNo(3)) + "00000002";
        if (c.type == 10)
            EXPECT_EQ(Frames(), (QStringList{"8B 000000", "90 101EA5", back}));
        else
            EXPECT_EQ(Frames(), QStringList{back});
        EXPECT_EQ(Sys().AnaMeasFlag, 0);
        EXPECT_FALSE(platform::WindowLoaded(QLatin1String(c.where)));
        EXPECT_FALSE(platform::WindowLoaded("manadat_frm"));
        ExpectRestored(c.type == 14);
        TearDown();
    }
}

// OK on the operation confirmation records the start in "manadat.log": the
// date and the time with its seconds, in the locale's own forms.
TEST_F(AnaRun, TheLogRecordsTheStartToTheSecond) {
    const struct {
        QLocale locale;
        const char* line; // the whole line
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates),
         R"(^"\d{1,2}/\d{1,2}/\d\d \d{1,2}:\d\d:\d\d [AP]M"\r\n$)"},
        {QLocale(QLocale::German, QLocale::Germany), R"(^"\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d"\r\n$)"},
    };
    struct Restore {
        QLocale keep;
        ~Restore() { QLocale::setDefault(keep); }
    } restore;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        Start(10);
        macana_frm* s = OpenScreen();
        manaope_frm* ope = Confirm(s);
        ASSERT_NE(ope, nullptr);
        Press(ope, "Command1(0)");
        auto* msg = Win<manamsg_frm>("manamsg_frm");
        ASSERT_NE(msg, nullptr);
        QFile log(sslink::Link().SysPath + "/manadat.log");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString line = QString::fromLatin1(log.readAll());
        EXPECT_TRUE(QRegularExpression(QLatin1String(c.line)).match(line).hasMatch())
            << line.toStdString();
        Press(msg, "Command1(1)");
        QApplication::processEvents();
        TearDown();
    }
}

TEST_F(AnaRun, ResultFilesRoundTripAndADamagedFileIsRefused) {
    Start(10);
    macana_frm* s = OpenScreen();
    ASSERT_TRUE(Measure(s));
    QTemporaryDir dir;
    const QString path = dir.filePath("result.hgf");
    // Saved and opened through the File menu with the screen active.
    FileItem(1, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    f.close();
    ASSERT_EQ(first.size(), 960 * 58);
    for (int r = 0; r < 960; ++r)
        ASSERT_EQ(first.mid(r * 58 + 56, 2), "\r\n") << r;
    EXPECT_EQ(first.mid(58 * 959, 4), "#001");
    EXPECT_EQ(first.mid(58 * 959 + 12, 3), "050");

    FileItem(0, path);
    EXPECT_EQ(Sys().AnaFileFlag, 1);
    EXPECT_EQ(s->Label2[0]->text(), path);
    EXPECT_EQ(s->Label2[1]->text(), "SIM1");
    const std::array<double, 303> magd = Sys().AnaMagd;
    const QString path2 = dir.filePath("again.hgf");
    FileItem(1, path2);
    QFile g(path2);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), first) << "what was read is written back byte for byte";

    // A file cut short is refused whole: the result shown stays.
    const QString cut = dir.filePath("cut.hgf");
    QFile c(cut);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write(first.left(58 * 500));
    c.close();
    boxes.shown.clear();
    FileItem(0, cut);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0242"});
    // Where the file falls short and the file's name.
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_TRUE(boxes.shown[0].text.contains("\r\nThe file ends after line 500") &&
                boxes.shown[0].text.contains("(" + cut + ")"))
        << boxes.shown[0].text.toStdString();
    EXPECT_EQ(Sys().AnaMagd, magd);
    EXPECT_EQ(s->Label2[0]->text(), path);
    // An older 959-record file whose torque figure gives a rate beyond a
    // 16-bit number: an overflow is reported, the rate box keeps the value
    // the reset screen gives it and the rest of the file is shown.
    QByteArray older = first.left(58 * 959);
    older.replace(58 * 445, 18, QByteArray("1.0E+300").leftJustified(18, ' '));
    const QString big = dir.filePath("big.hgf");
    QFile o(big);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(older);
    o.close();
    boxes.shown.clear();
    FileItem(0, big);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
    EXPECT_EQ(s->Text1[0]->text(), "50");
    EXPECT_EQ(Sys().AnaMagd, magd);
    EXPECT_EQ(s->Label2[0]->text(), big);
    // The same file of the older form as the run made it: its torque figure
    // over the motor's constant gives back the amplitude set (50).
    const QString plain = dir.filePath("older.hgf");
    QFile p(plain);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(first.left(58 * 959));
    p.close();
    TypeIn(s->Text1[0], "7");
    boxes.shown.clear();
    FileItem(0, plain);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    EXPECT_EQ(s->Text1[0]->text(), "50");

    // A path that names no file is an error and creates none.
    FileItem(0, dir.filePath("none.hgf"));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.hgf")));
}

TEST(HgfForms, NumberFormsOfTheFile) {
    EXPECT_EQ(HgfMant2(0.5), "5.00E-01");
    EXPECT_EQ(HgfMant2(12), "1.20E+01");
    EXPECT_EQ(HgfMant9(1), "1.000000000E+0");
    EXPECT_EQ(HgfMant9(-12.5), "-1.250000000E+1");
    EXPECT_EQ(HgfMant9(0.001234), "1.234000000E-3");
}

TEST_F(AnaRun, PrintoutToPdfCarriesTheCompositeMarkScaleAndPath) {
    Start(10);
    macana_frm* s = OpenScreen();
    ASSERT_TRUE(Measure(s));
    QTemporaryDir dir;
    const QString path = dir.filePath("r.hgf");
    FileItem(1, path);
    // The composite display is switched on from a measured result only, by
    // its key typed into the result box.
    const QKeyCombination k = sslink::HiddenKey();
    testsupport::FocusOn(s->Text3);
    testsupport::KeyToFocus(k.key(), k.keyboardModifiers());
    EXPECT_TRUE(s->Label11->isVisibleTo(s));
    TypeIn(s->Combo1, "10");
    EXPECT_EQ(s->Combo1->currentText(), "10");
    const QString pdf = dir.filePath("print.pdf");
    // File > Print, the print dialog answered: the layout's words on one
    // page, the composite mark and the gain scale among them, the frequency
    // axis's end label whole.
    testsupport::ScriptedPrintDialog printDialog;
    printDialog.AnswerFile(pdf);
    QAction* print = mainwin::MainForm()->Item(1, 2);
    ASSERT_TRUE(print->isEnabled());
    print->trigger();
    ASSERT_EQ(printDialog.shown.size(), 1);
    const testsupport::PdfText t = testsupport::ReadPdf(pdf);
    ASSERT_EQ(t.pages.size(), 1u);
    const QString words = t.PageText(1);
    for (const QString& w : s->Label11->text().split(' ', Qt::SkipEmptyParts))
        EXPECT_TRUE(words.contains(w)) << w.toStdString() << " in " << words.toStdString();
    EXPECT_TRUE(t.Find(s->Combo1->currentText() + QStringLiteral("dB/div")) ||
                words.contains(s->Combo1->currentText() + QStringLiteral(" dB/div")))
        << words.toStdString();
    EXPECT_TRUE(t.Find("2kHz")) << words.toStdString();
    // The scale typed and the screen's file entry stand on the page.
    EXPECT_TRUE(t.Find(QStringLiteral("10dB/div")) || words.contains(QStringLiteral("10 dB/div")))
        << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("File: ") + s->Label2[0]->text()))
        << words.toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    EXPECT_FALSE(platform::WindowLoaded("prtmacana_frm"));
}

} // namespace
