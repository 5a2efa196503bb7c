// The main window headless: settings gate, the whole download with its
// confirmations and report, recent files, the end confirmation, the hidden
// mode and the single instance. Boxes are answered by script; the settings
// dialog is driven as a user would.
#include "platform/clock.h"
#include "platform/serialport.h"
#include "sim/romburn/flashsim.h"
#include "tests/romburn/support.h"
#include "tests/support/person.h"
#include "tests/support/qtworkers.h"
#include "tests/support/testclocks.h"
#include "tools/romburn/common.h"
#include "tools/romburn/dwnld.h"
#include "tools/romburn/forms.h"
#include "tools/romburn/frmsetting2.h"
#include "tools/romburn/frmsvdwld.h"
#include "tools/romburn/settings.h"
#include "tools/romburn/sfmt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

using namespace romburn;
using flashsim::FaultKind;
using flashsim::Xchg;

namespace {
const QString CrLf = "\r\n";

// Acts on the settings dialog once it is up (it runs modally).
void WhenSettingsShown(std::function<void(frmSetting2*)> act, int tries = 200) {
    // The dialog runs its own event loop inside the call that opens it, so this must be armed
    // before that call; the timer then fires within that loop. With 200 tries there are 201 looks
    // 10 ms apart, about two seconds, after which it gives up without a word.
    QTimer::singleShot(10, [act, tries] {
        // The cast gives null while no modal window is up and also while a different one is, so a
        // message box in between only costs another try.
        if (auto* d = qobject_cast<frmSetting2*>(QApplication::activeModalWidget())) {
            act(d);
            return;
        }
        if (tries > 0)
            WhenSettingsShown(act, tries - 1);
    });
}

// The border a window manager is asked to give a window: title-bar buttons
// from the window's flags, and no resizing or maximising because its
// smallest and largest sizes agree. Under an X server the window's own
// properties are read back as the window manager sees them.
void ExpectFixedBorder(QWidget* w, bool minimiseBox) {
    const Qt::WindowFlags f = w->windowFlags();
    // With CustomizeWindowHint Qt takes the title-bar buttons from the flags alone. Without it the
    // window manager's defaults could come back, and the checks on single buttons below would
    // prove little.
    EXPECT_TRUE(f & Qt::CustomizeWindowHint) << "buttons other than those asked for";
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(bool(f & Qt::WindowMinimizeButtonHint), minimiseBox);
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->size(), w->minimumSize());
    // Centred on the screen, whether or not its owner is shown (the frame's
    // corner is placed, the window manager adds the frame around it).
    const QRect free = w->screen()->availableGeometry();
    // Halves are rounded down on both sides, so two units of distance are allowed. On an 800 by
    // 600 screen center() is (399, 299), since QRect's right edge is 799; a 300 wide window placed
    // at 250 has its centre at 400. One off in each axis makes 2.
    const QPoint centre = w->pos() + QPoint(w->width() / 2, w->height() / 2);
    EXPECT_LE((centre - free.center()).manhattanLength(), 2)
        << w->metaObject()->className() << " at " << w->x() << "," << w->y();
    // The checks from here on need a real X server and the xprop tool. Elsewhere, as on the
    // offscreen platform main() chooses by default, the function ends with the checks on Qt's own
    // view of the window.
    const QString xprop = QStandardPaths::findExecutable("xprop");
    if (QGuiApplication::platformName() != "xcb" || xprop.isEmpty())
        return;
    QProcess p;
    p.start(xprop, {"-id", QString::number(w->winId()), "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS"});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    // The \S* swallows the property's type in parentheses. Three hexadecimal words follow: which
    // hints are valid, the functions and the decorations. Only the last two are used.
    const QRegularExpressionMatch m =
        QRegularExpression(R"(_MOTIF_WM_HINTS\S* = (\w+), (\w+), (\w+))").match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    // Base 16 accepts the 0x that xprop prints. In Motif's hints 0x10 among the functions is
    // maximise; among the decorations 0x20 is the minimise box and 0x40 the maximise box.
    const uint functions = m.captured(2).toUInt(nullptr, 16),
               decorations = m.captured(3).toUInt(nullptr, 16);
    EXPECT_FALSE(functions & 0x10) << "maximise offered: " << out.toStdString();
    EXPECT_FALSE(decorations & 0x40) << "maximise box: " << out.toStdString();
    EXPECT_EQ(bool(decorations & 0x20), minimiseBox) << out.toStdString();
    // xprop words the size limits as "minimum size: W by H". Both must equal the present size,
    // which is how X is told that a window cannot be resized.
    const QString size = QStringLiteral("%1 by %2").arg(w->width()).arg(w->height());
    EXPECT_TRUE(out.contains("minimum size: " + size) && out.contains("maximum size: " + size))
        << out.toStdString();
}

// Gives a test its own working folder, a script that answers and records message boxes, and a
// simulated amplifier. A test calls Sim() before Form_Load(), because the window finds its port
// through the registry file that Sim() writes. PreStore() also comes before Form_Load(); without
// it the window starts as on a first run and asks for its settings.
class RomburnWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        InstanceLock::SetFolder(ws.dir.path());
        // media.d plays the folder a user picks files from, apart from the working folder, so a
        // test can tell whether files were copied across. The write-control program is renamed to
        // fw.sub because the settings dialog looks for it beside fw.inf under the same base name.
        QDir(ws.dir.path()).mkdir("media.d");
        media = ws.Path("media.d/");
        QFile::copy(ws.Path("fw.inf"), media + "fw.inf");
        QFile::copy(ws.Path("wrctl.sub"), media + "fw.sub");
        QFile::copy(ws.Path("app.mot"), media + "app.mot");
        ASSERT_TRUE(flashsim::ReadLayout(ws.Path("fw.inf").toStdString(), layout));
        // The expected flash contents come from converting app.mot here. Tests compare the first
        // image.size() bytes of the simulated flash with them; what lies behind the image is not
        // compared.
        ASSERT_TRUE(makeMap(ws.Path("app.mot"), ws.Path("expect.dat"), false));
        image = rbtest::ReadFile(ws.Path("expect.dat"));
        // Rom() is shared by the tests in this process, and the conversion above may have used it,
        // so the reset comes last.
        RomReset();
    }
    void TearDown() override {
        // sim is null if the test never called Sim(). GoogleTest also runs TearDown when an ASSERT
        // in SetUp has failed, so nothing here may rely on a finished set-up.
        if (sim)
            sim->Stop();
        InstanceLock::SetFolder(QString());
        // The environment belongs to the process and would outlive this test, pointing the next
        // one at a registry file in a folder that is no longer its own.
        qunsetenv("SERVOSTAT_REGISTRY");
        if (HasFailure())
            std::cerr << "boxes shown:\n" << boxes.Dump();
    }
    flashsim::FlashTarget& Sim(flashsim::Mode mode) {
        // A second call replaces the amplifier and destroys the one before, so references returned
        // earlier must not be used after it. The new one takes the layout as it stands now; a test
        // with another layout has to read it first.
        sim = std::make_unique<flashsim::FlashTarget>(layout, mode);
        EXPECT_TRUE(sim->Start());
        // The file is written anew with COM1 alone, so a test that wants a COM2 entry must write
        // its own version after calling Sim().
        rbtest::WriteFile(ws.Path("registry.ini"),
                          QByteArray("[Ports]\nCOM1=") + sim->SlavePath().c_str() + "\n");
        qputenv("SERVOSTAT_REGISTRY", ws.Path("registry.ini").toLocal8Bit());
        return *sim;
    }
    // Settings as a previous run left them.
    void PreStore() {
        // The stored settings name fw.dat, so it has to exist. With the information file, the
        // converted program and the port all in place, Form_Load() finds the settings complete and
        // opens no dialog.
        ASSERT_TRUE(makeMap2(ws.Path("wrctl.sub"), ws.Path("fw.dat"), ws.Path("fw.inf")));
        // QSettings writes its values to the file at the latest when s is destroyed at the end of
        // this function, which is before the window reads them.
        QSettings s(ws.Path("settings.ini"), QSettings::IniFormat);
        s.setValue("Settings/InfoPath", ws.Path("fw.inf"));
        s.setValue("Settings/WrCntPrgPath", ws.Path("fw.dat"));
        s.setValue("Settings/RsCh", "1");
        s.setValue("Settings/frmSvDwLdPATH", media);
        // Resetting after the conversion makes sure that what a test later finds in Rom() was
        // loaded from the settings file and is not left over from makeMap2.
        RomReset();
    }
    QStringList Titles() const {
        QStringList t;
        for (const auto& b : boxes.shown)
            t << b.title;
        return t;
    }
    QByteArray Flash() const { return rbtest::Bytes(sim->Flash()); }

    rbtest::Workspace ws;
    // Answers are queued with Answer() and used up in order, so they must be queued before the
    // action that raises the box. The tests that queue none for a download rely on its
    // confirmations being accepted. Boxes are kept in shown until a test clears it, so indexes
    // count from the last clear.
    rbtest::ScriptedPresenter boxes;
    testsupport::PeerClock clock{20, 0, sim};
    // Declared after clock, so it is destroyed first and the platform is not left with a clock
    // that has gone.
    platform::ClockGuard guard{&clock};
    flashsim::Layout layout;
    std::unique_ptr<flashsim::FlashTarget> sim;
    QString media;
    QByteArray image;
};

TEST_F(RomburnWindow, FirstStartAsksForSettingsAndConvertsWriteControlProgram) {
    Sim(flashsim::Mode::Boot);
    // Nothing is stored, so Form_Load() below opens the settings dialog inside itself and returns
    // only once it is closed. The script must be armed first.
    WhenSettingsShown([this](frmSetting2* d) {
        // The list starts with COM1, so index 0 becomes ComPortNo 1 in the checks below.
        d->cboPortNo->setCurrentIndex(0);
        d->txtPath->setText(media + "fw.txt");
        // The refusal raises box 722 and must leave the dialog open, or the second path could not
        // be entered.
        d->cmdGo->click(); // not an information file
        d->txtPath->setText(media + "fw.inf");
        d->cmdGo->click();
    });
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].body, ResText(710));
    EXPECT_EQ(boxes.shown[0].title, ResText(605));
    EXPECT_EQ(boxes.shown[1].body, ResText(722));
    // The information file and the program were brought into the working
    // folder and the program converted there.
    EXPECT_EQ(Rom().InfPath, ws.Path("fw.inf"));
    // The path of the write-control image was never typed: it follows from the information file's
    // base name, fw.inf giving fw.dat in the working folder.
    EXPECT_EQ(Rom().WrCtlPath, ws.Path("fw.dat"));
    EXPECT_EQ(Rom().ComPortNo, 1);
    EXPECT_TRUE(QFile::exists(ws.Path("fw.sub")));
    EXPECT_TRUE(rbtest::ReadFile(ws.Path("fw.dat")) ==
                rbtest::SrecCatImage(media + "fw.sub", 0x20000));
    EXPECT_TRUE(w.comSV.isOpen());
    EXPECT_EQ(w.windowTitle(), ResText(350));
    EXPECT_EQ(w.cboFilter->count(), 2);
}

// A write-control program that boot mode could never send (over 32768
// bytes) is refused in the settings dialog with a box that says why, not at
// every download; the dialog stays open and a fitting choice is taken.
TEST_F(RomburnWindow, SettingsRefuseAWriteControlProgramOverThirtyTwoKilobytes) {
    Sim(flashsim::Mode::Boot);
    // Moving the end of the user area from 207FF to 2FFFF makes room for the large program. It is
    // then refused for its size and not for lying outside the area.
    rbtest::WriteFile(media + "big.inf",
                      rbtest::ReadFile(ws.Path("fw.inf")).replace("207FF", "2FFFF"));
    // One data byte is enough, since an image reaches from the start of the area to its last byte.
    // The byte at offset 36863 makes it 36864 bytes long, 4096 over the limit of 32768.
    rbtest::WriteFile(media + "big.sub", (rbtest::Rec('0', 0, "") + CrLf +
                                          rbtest::Rec('2', 0x20000 + 36863, "\x5A") + CrLf)
                                             .toLatin1());
    bool stayed = false;
    WhenSettingsShown([&](frmSetting2* d) {
        d->cboPortNo->setCurrentIndex(0);
        d->txtPath->setText(media + "big.inf");
        d->cmdGo->click();
        // Read inside the script, between the two clicks, because the good choice that follows
        // closes the dialog.
        stayed = d->isVisible();
        d->txtPath->setText(media + "fw.inf");
        d->cmdGo->click();
    });
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    EXPECT_TRUE(stayed);
    // The first box is the notice of a first start, 710; the refusal is the second.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].body, ResText(769) + CrLf + "(" + media + "big.sub : 36864 bytes)");
    EXPECT_TRUE(boxes.shown[1].body.contains("32768"));
    EXPECT_EQ(boxes.shown[1].title, ResText(602));
    EXPECT_EQ(boxes.shown[1].icon, MsgIcon::Error);
    EXPECT_FALSE(QFile::exists(ws.Path("big.dat"))) << "no unusable image is left";
    EXPECT_EQ(Rom().InfPath, ws.Path("fw.inf"));
    EXPECT_EQ(Rom().WrCtlPath, ws.Path("fw.dat"));
}

TEST_F(RomburnWindow, IncompleteSettingsEndTheProgramOnlyWhenConfirmed) {
    Sim(flashsim::Mode::Boot);
    WhenSettingsShown([this](frmSetting2* d) {
        // click() returns only after the box it raises has been answered, so the answer has to be
        // waiting already. No keeps the dialog open, and Yes closes it and ends the program, which
        // Form_Load() reports as false.
        boxes.Answer(MsgResult::No);
        d->CmdCancel->click();
        EXPECT_TRUE(d->isVisible());
        boxes.Answer(MsgResult::Yes);
        d->CmdCancel->click();
    });
    frmSvDwLd w;
    EXPECT_FALSE(w.Form_Load());
    EXPECT_TRUE(w.ended());
    // The notice of the first start comes first, then the same question twice, once for each
    // Cancel.
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[1].body, ResText(720) + CrLf + ResText(702));
    EXPECT_EQ(boxes.shown[1].icon, MsgIcon::Question);
    // Nothing was stored on the way out.
    EXPECT_FALSE(
        QSettings(ws.Path("settings.ini"), QSettings::IniFormat).contains("Settings/InfoPath"));
}

TEST_F(RomburnWindow, WholeBootDownloadWithConfirmationsAndReport) {
    PreStore();
    auto& t = Sim(flashsim::Mode::Boot);
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    ASSERT_TRUE(boxes.shown.empty());
    EXPECT_EQ(w.folder(), QDir(media).absolutePath());
    // Setting the text is enough for the window to follow: the file is selected in the list and
    // its name appears in the status panel, without a click in either.
    w.txtPath->setText(media + "app.mot");
    ASSERT_EQ(w.filePath->selectedItems().size(), 1);
    EXPECT_EQ(w.stsPanel[0]->text(), "app.mot");
    // Window events run between exchanges: look at the window meanwhile.
    // Closing the progress window or the main window from the window
    // manager meanwhile is refused: the download goes on to its end.
    w.show();
    bool sawDisabled = false, sawProgress = false, triedClose = false;
    bool progressStayed = false, mainStayed = false;
    // The download runs inside the click below and lets window events through between exchanges. A
    // timer is therefore the way to look at the window while it is busy.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // The flags gather over many ticks with |=, so one sighting is enough. The window and its
        // button must be disabled at the same moment, or a second download could be started from
        // within the first.
        sawDisabled |= !w.isEnabled() && !w.cmdGoQ4T->isEnabled();
        for (auto* p : w.findChildren<frmState*>()) {
            sawProgress |= p->isVisible() && !p->isEnabled();
            // windowHandle() is null until the native window has been created, hence the test
            // before it is used. triedClose is set before closing, so the attempt is made once
            // although the timer goes on firing.
            if (p->isVisible() && !triedClose && p->windowHandle()) {
                triedClose = true;
                EXPECT_FALSE(p->windowFlags() &
                             (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
                // Closing the QWindow brings a close event to the widget as the window manager's
                // button would. The window is looked at straight afterwards, while the download is
                // still running.
                p->windowHandle()->close();
                progressStayed = p->isVisible();
                w.windowHandle()->close();
                mainStayed = w.isVisible();
            }
        }
    });
    probe.start(1);
    // Returns when the download and its boxes are over, so the probe has to be started before this
    // line and is stopped right after it.
    w.cmdGoQ4T->click();
    probe.stop();
    EXPECT_TRUE(sawDisabled);
    EXPECT_TRUE(sawProgress);
    ASSERT_TRUE(triedClose);
    EXPECT_TRUE(progressStayed);
    EXPECT_TRUE(mainStayed);
    // The confirmation of the file, the prompt for boot mode and the result, in that order. The
    // file's name is shown in capitals, APP.MOT, while the recent list below keeps it as it was
    // typed.
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].body,
              ResText(726) + CrLf + ResText(705) + CrLf + CrLf + "   " + ResText(727) + "APP.MOT");
    EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(boxes.shown[1].body, ResText(728));
    EXPECT_EQ(boxes.shown[2].body, ResText(729) + CrLf + ResText(730));
    EXPECT_EQ(boxes.shown[2].title, ResText(601));
    EXPECT_TRUE(Flash().left(image.size()) == image);
    EXPECT_TRUE(t.Violations().empty());
    EXPECT_TRUE(w.isEnabled());
    // The download converts app.mot into app.dat in the working folder. The converted copy must be
    // gone again at the end.
    EXPECT_FALSE(QFile::exists(ws.Path("app.dat")));
    // Entry 0 of the menu shows whenever there is at least one recent file, and the files
    // themselves start at entry 1.
    EXPECT_TRUE(w.mnuFileMRU[0]->isVisible());
    EXPECT_EQ(w.mnuFileMRU[1]->text(), media + "app.mot");
    EXPECT_EQ(MruList(), QStringList{media + "app.mot"});
    // Idle again, the window closes as ever.
    boxes.Answer(MsgResult::Yes);
    w.windowHandle()->close();
    EXPECT_FALSE(w.isVisible());
}

// The README's try-out, step by step as it words it: at the first start the
// settings with port COM1 and the sample information file, then the sample
// application typed into the path box and Download pressed. The files are
// the ones the README names, in the source tree.
TEST_F(RomburnWindow, TheReadmeSampleDownloadsThroughTheWindow) {
    QFile f(QStringLiteral(ROMBURN_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // simplified() turns line breaks and runs of blanks into single blanks, so the sentence is
    // found wherever the README wraps it. Rewording the sentence there breaks the match, and the
    // pattern must then change with it.
    const QString readme = QString::fromUtf8(f.readAll()).simplified();
    const QRegularExpressionMatch m =
        QRegularExpression(
            R"(Choose port COM1 and the information file (\S+)\. Then choose (\S+) as the file to download)")
            .match(readme);
    ASSERT_TRUE(m.hasMatch()) << "the README's Romburn steps";
    const QString inf = QStringLiteral(ROMBURN_SOURCE_DIR "/") + m.captured(1);
    const QString app = QStringLiteral(ROMBURN_SOURCE_DIR "/") + m.captured(2);
    ASSERT_TRUE(QFile::exists(inf)) << inf.toStdString();
    ASSERT_TRUE(QFile::exists(app)) << app.toStdString();
    // Replaces the layout that SetUp read from the workspace. It must come before Sim(), which
    // builds the amplifier from it, and the expected image is made anew from the README's
    // application for the same reason.
    ASSERT_TRUE(flashsim::ReadLayout(inf.toStdString(), layout));
    ASSERT_TRUE(makeMap(app, ws.Path("expect.dat"), false));
    image = rbtest::ReadFile(ws.Path("expect.dat"));
    RomReset();
    auto& t = Sim(flashsim::Mode::Boot);
    WhenSettingsShown([&](frmSetting2* d) {
        d->cboPortNo->setCurrentIndex(0);
        d->txtPath->setText(inf);
        d->cmdGo->click();
    });
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    // The notice of the first start alone: the sample information file is accepted at the first
    // try.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].body, ResText(710));
    w.show();
    QApplication::setActiveWindow(&w);
    w.txtPath->setFocus();
    QTest::keyClicks(w.txtPath, app);
    ASSERT_EQ(w.txtPath->text(), app);
    // Drops the notice of the first start, so the indexes below count the boxes of the download.
    boxes.shown.clear();
    QTest::mouseClick(w.cmdGoQ4T, Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 3u) << boxes.Dump();
    const QString name = QFileInfo(app).fileName().toUpper();
    EXPECT_EQ(boxes.shown[0].body,
              ResText(726) + CrLf + ResText(705) + CrLf + CrLf + "   " + ResText(727) + name);
    EXPECT_EQ(boxes.shown[1].body, ResText(728));
    EXPECT_EQ(boxes.shown[2].body, ResText(729) + CrLf + ResText(730));
    EXPECT_TRUE(Flash().left(image.size()) == image);
    // The whole set of erased blocks is compared, so a block erased needlessly fails as well as
    // one left out.
    EXPECT_EQ(t.ErasedBlocks(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(t.Violations().empty());
    EXPECT_EQ(MruList(), QStringList{app});
    boxes.Answer(MsgResult::Yes);
    w.windowHandle()->close();
}

TEST_F(RomburnWindow, DamagedRecordIsNamedInTheResultBox) {
    PreStore();
    auto& t = Sim(flashsim::Mode::Program);
    QList<QByteArray> lines = rbtest::ReadFile(media + "app.mot").split('\n');
    QByteArray& line = lines[40];
    // Splitting at the line feed leaves the carriage return as the last character, so size() - 2
    // is the last hex digit of the record's sum. A 0 becomes 1 and any other digit becomes 0, so
    // the digit changes in every case: a sum ending in 3A ends in 30.
    line[line.size() - 2] = line[line.size() - 2] == '0' ? '1' : '0'; // the record's sum
    rbtest::WriteFile(media + "bad.mot", lines.join('\n'));
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    // Program mode is the one whose failure can bring the software-erased warning, so its absence
    // below shows that the warning depends on what was sent and not on the mode alone.
    w.optMode[1]->click();
    w.txtPath->setText(media + "bad.mot");
    w.cmdGoQ4T->click();
    // The Part's text 745 named neither the damage nor the line; the box
    // now says the record sum is wrong on line 41. Nothing was sent, so
    // there is no software-erased warning.
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[2].body, ResText(740) + CrLf + "(" + ResText(738) + "41)" + CrLf +
                                       ResText(747) + CrLf + CrLf + ResText(730));
    EXPECT_EQ(boxes.shown[2].title, ResText(602));
    EXPECT_EQ(t.BytesReceived(), 0u);
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(RomburnWindow, FailedProgramModeDownloadWarnsSoftwareErased) {
    PreStore();
    // The simulator answers the checksum exchange with a refusal, so the download breaks off after
    // data has gone out, and not before as in the test above.
    Sim(flashsim::Mode::Program).AddFault({FaultKind::Nak, Xchg::Checksum, 1});
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    w.optMode[1]->click();
    EXPECT_EQ(Rom().DlMode, 1);
    w.txtPath->setText(media + "app.mot");
    w.cmdGoQ4T->click();
    // The confirmation, program mode's own prompt 768 in place of boot mode's 728, the failure,
    // and the separate warning that the software in the amplifier is erased.
    ASSERT_EQ(boxes.shown.size(), 4u);
    EXPECT_EQ(boxes.shown[1].body, ResText(768));
    EXPECT_EQ(boxes.shown[2].body,
              ResText(756) + CrLf + ResText(752) + "15" + CrLf + CrLf + ResText(730));
    EXPECT_EQ(boxes.shown[2].title, ResText(602));
    EXPECT_EQ(boxes.shown[3].body, ResText(732) + CrLf + ResText(733));
    EXPECT_EQ(boxes.shown[3].title, ResText(607));
    // The error details are cleared once they have been shown; otherwise the report of the next
    // download could repeat them.
    EXPECT_TRUE(Rom().ErrTrace.empty());
    EXPECT_TRUE(Rom().ErrText.isEmpty());
    // A file enters the recent list when its download succeeds, not when it is chosen.
    EXPECT_TRUE(MruList().isEmpty());
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(RomburnWindow, RefusalsBeforeAnyByteIsSent) {
    PreStore();
    auto& t = Sim(flashsim::Mode::Boot);
    // A chosen file is converted under its base name in the working folder, as app.mot becomes
    // app.dat. The image of fw.mot would be fw.dat, the name of the write-control image in use, so
    // it has to be refused.
    QFile::copy(media + "app.mot", media + "fw.mot");
    QFile::copy(media + "app.mot", media + "nodot");
    rbtest::WriteFile(media + "notes.mot", "not S-records\r\n");
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    // A case without a body is not compared with a whole text, and one without answers is expected
    // to end in a single box. The last two cases are no faults in the file but the user pressing
    // Cancel at the second and at the first box.
    struct Case {
        QString path;
        QString body;
        QList<MsgResult> answers;
    } cases[] = {
        {media, ResText(714), {}},
        {media + "gone.mot", ResText(715), {}},
        {media + "notes.mot", ResText(748) + CrLf + ResText(747), {}},
        {media + "fw.mot", ResText(724) + CrLf + ResText(725), {}},
        {media + "nodot", "", {}},
        {media + "app.mot", ResText(728), {MsgResult::Ok, MsgResult::Cancel}},
        {media + "app.mot", QString(), {MsgResult::Cancel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The window is the same for all cases, so a refusal must also leave it ready for the next
        // attempt.
        boxes.shown.clear();
        for (MsgResult r : c.answers)
            boxes.Answer(r);
        w.txtPath->setText(c.path);
        w.cmdGoQ4T->click();
        ASSERT_FALSE(boxes.shown.empty());
        if (!c.body.isEmpty()) {
            EXPECT_EQ(boxes.shown.back().body, c.body);
        }
        if (c.path.endsWith("nodot")) {
            // Only the start of this text is compared; what follows it is left open here.
            EXPECT_TRUE(boxes.shown.back().body.startsWith(ResText(703) + CrLf));
            EXPECT_EQ(boxes.shown.back().title, ResText(602));
        }
        // One box for each queued answer, and one for a case that queues none: OK then Cancel
        // makes two, Cancel alone makes one. Since the answers are used up exactly, none is left
        // to upset the next case.
        EXPECT_EQ(int(boxes.shown.size()), std::max(1, int(c.answers.size())));
    }
    // Checked once after the loop, so it covers all seven cases together.
    EXPECT_EQ(t.BytesReceived(), 0u);
    EXPECT_TRUE(MruList().isEmpty());
}

TEST_F(RomburnWindow, RefusedInformationFileAndDeadPortAtStart) {
    PreStore();
    Sim(flashsim::Mode::Boot);
    // Serves both starts below. It takes the good information file from the media folder and COM1,
    // whatever was stored.
    auto fill = [&](frmSetting2* d) {
        d->txtPath->setText(media + "fw.inf");
        d->cboPortNo->setCurrentIndex(0);
        d->cmdGo->click();
    };
    const QByteArray good = rbtest::ReadFile(ws.Path("fw.inf"));
    // Spoils the copy in the working folder, which the stored settings name. The one in the media
    // folder stays good and is what the dialog brings back.
    rbtest::WriteFile(ws.Path("fw.inf"), "no keywords here\r\n");
    {
        WhenSettingsShown(fill);
        // The window lives in a block of its own, so it is destroyed, and its hold on the port
        // ended, before the second start.
        frmSvDwLd w;
        ASSERT_TRUE(w.Form_Load());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].body, ResText(711) + CrLf + ResText(712));
        EXPECT_EQ(boxes.shown[0].title, ResText(605));
        EXPECT_EQ(rbtest::ReadFile(ws.Path("fw.inf")), good);
    }
    // A stored port that cannot be opened: its own box, then 713 and the dialog.
    boxes.shown.clear();
    // Without the reset the second start could go on with the values of the first instead of
    // reading the changed store.
    RomReset();
    {
        QSettings s(ws.Path("settings.ini"), QSettings::IniFormat);
        s.setValue("Settings/RsCh", "2");
    }
    // COM2 is known to the registry but its device does not exist, so the failure comes from
    // opening the port and not from a missing entry.
    rbtest::WriteFile(ws.Path("registry.ini"), QByteArray("[Ports]\nCOM1=") +
                                                   sim->SlavePath().c_str() +
                                                   "\nCOM2=/dev/romburn-no-such-port\n");
    WhenSettingsShown(fill);
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].title, ResText(603));
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(boxes.shown[1].body, ResText(713));
    // The stored 2 has given way to the port chosen in the dialog.
    EXPECT_EQ(Rom().ComPortNo, 1);
    EXPECT_TRUE(w.comSV.isOpen());
}

// An information file the settings refuse changes nothing: not the flash
// layout in use, not the files in use in the working folder (the refused
// file bears their name). Chosen through File > Settings, cut anywhere, or
// whole with a write-control program the dialog refuses, it is refused,
// Cancel keeps the settings, and the good image downloads as before. The
// refused file's blocks used to stay: "image ends at 8FFF, flash at
// 3FFF(9)" until the program was started again.
TEST_F(RomburnWindow, ARefusedInformationFileChangesNothingAndTheGoodImageDownloads) {
    namespace person = testsupport::person;
    PreStore();
    Sim(flashsim::Mode::Boot);
    const QByteArray good = rbtest::ReadFile(ws.Path("fw.inf"));
    const QByteArray program = rbtest::ReadFile(ws.Path("fw.dat"));
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Works as a person would: a click sets the focus, Ctrl+A selects what is there, and typing
    // replaces it. Without the selection the new path would be added to the old one.
    auto type = [](QWidget* box, const QString& text) {
        person::Click(box);
        person::Key(Qt::Key_A, Qt::ControlModifier);
        person::Type(text);
    };
    const QString done = ResText(729) + CrLf + ResText(730);
    // A whole boot download of the good image into an amplifier switched
    // on afresh in boot mode.
    auto download = [&] {
        // A new amplifier for each download: flash contents left by an earlier one could otherwise
        // pass for a success.
        Sim(flashsim::Mode::Boot);
        boxes.shown.clear();
        person::Activate(&w);
        type(w.txtPath, media + "app.mot");
        person::Click(w.cmdGoQ4T);
        // An ASSERT inside a lambda leaves only the lambda. It guards back() on an empty list
        // here, but the test itself goes on.
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.back().body, done);
        EXPECT_TRUE(Flash().left(image.size()) == image);
        EXPECT_TRUE(sim->Violations().empty());
    };
    // Shows that the settings and the image work before anything is refused, so that a later
    // failure can be put down to the refusal.
    download();

    // The file is cut before block 4 and gets a whole user area of its own. It reads without error
    // with fewer blocks, and its program, 36864 bytes long, is what gets refused. By then the
    // smaller layout has been read, and it must not stay in use.
    rbtest::WriteFile(media + "small.inf", good.left(good.indexOf(": Flash Memory Range BLOCK 4")) +
                                               ": User Program Area\r\n20000\r\n2FFFF\r\n");
    rbtest::WriteFile(media + "small.sub", (rbtest::Rec('0', 0, "") + CrLf +
                                            rbtest::Rec('2', 0x20000 + 36863, "\x5A") + CrLf)
                                               .toLatin1());
    // Keeps the text up to offset characters past the first place where at occurs. cut("207FF", 4)
    // ends with 207F, inside the number; cut("207FF", 0) ends just before it, so the line is
    // missing altogether.
    auto cut = [&](const char* at, int offset) { return good.left(good.indexOf(at) + offset); };
    const QString refused = ResText(711) + CrLf + ResText(747);
    const QString pastEnd = "Input past end of file(62)";
    const QByteArray goodSub = rbtest::ReadFile(media + "fw.sub");
    const QString noHeader = ResText(748) + CrLf + ResText(747);
    // A case names the file to choose, what to write into it first, and the program to lay beside
    // it. Where body is left empty, the number of boxes and the title are still checked but not
    // the text.
    struct Case {
        const char* name;
        QString file;
        QByteArray text; // empty: the file as it lies
        QString body;
        QByteArray sub = {}; // the write-control program beside it; empty: the good one
    };
    const Case cases[] = {
        {"nothing", "fw.inf", "", refused},
        {"inside the block size", "fw.inf", cut("byte 128", 7), refused},
        {"block 3 without its end line", "fw.inf", cut("4000\r\n", 6), pastEnd},
        {"inside the end of block 4", "fw.inf", cut("FFFF", 2), refused},
        {"the user area without its end line", "fw.inf", cut("207FF", 0), pastEnd},
        {"inside the user area's end", "fw.inf", cut("207FF", 4), refused},
        {"whole, blocks to 7FFF, its program too large", "small.inf", "",
         ResText(769) + CrLf + "(" + media + "small.sub : 36864 bytes)"},
        // The files in use bear the same name: the refused program used
        // to replace them, and the image in use was gone.
        {"whole, its program without its header", "fw.inf", good, noHeader, "S5 garbage\r\n"},
        {"whole, its program with a damaged record", "fw.inf", good, "",
         goodSub.left(goodSub.indexOf("\nS2") + 1) + "S2zz\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file == "fw.inf")
            rbtest::WriteFile(media + c.file, c.text);
        // Written anew in each round, so a damaged program from one case does not reach the next.
        // small.inf is not affected, since its program is small.sub.
        rbtest::WriteFile(media + "fw.sub", c.sub.isEmpty() ? goodSub : c.sub);
        boxes.shown.clear();
        bool stayed = false;
        WhenSettingsShown([&](frmSetting2* d) {
            person::Activate(d);
            type(d->txtPath, media + c.file);
            person::Click(d->cmdGo);
            // Taken between the refusal and Cancel, as the dialog is gone by the time the menu
            // call returns.
            stayed = d->isVisible();
            person::Click(d->CmdCancel); // the settings in use are complete: no question
        });
        QMenuBar* bar = w.menuBar();
        ASSERT_TRUE(person::ChooseByMouse(bar, bar->actions().at(0), w.mnuFileSetCom));
        EXPECT_TRUE(stayed);
        ASSERT_EQ(boxes.shown.size(), 1u);
        if (!c.body.isEmpty()) {
            EXPECT_EQ(boxes.shown[0].body, c.body);
        }
        EXPECT_EQ(boxes.shown[0].title, ResText(602));
        // Paths, files and the layout held in memory are separate things to keep. The first two
        // are compared here; the layout is proved by the download that ends the round.
        EXPECT_EQ(Rom().InfPath, ws.Path("fw.inf"));
        EXPECT_EQ(Rom().WrCtlPath, ws.Path("fw.dat"));
        EXPECT_EQ(rbtest::ReadFile(ws.Path("fw.inf")), good);
        // ASSERT and not EXPECT: without this image the download below could not succeed, and its
        // failure would hide the cause.
        ASSERT_EQ(rbtest::ReadFile(ws.Path("fw.dat")), program) << "the image in use is gone";
        // fw.sub may be absent or hold something else; only the refused bytes count as a failure.
        EXPECT_FALSE(QFileInfo::exists(ws.Path("fw.sub")) &&
                     rbtest::ReadFile(ws.Path("fw.sub")) == c.sub)
            << "the refused program stayed in the working folder";
        // No file with this ending may be left in the working folder once the refusal is over.
        EXPECT_TRUE(QDir(ws.dir.path()).entryList({"*.kept"}).isEmpty());
        download();
    }
    boxes.Answer(MsgResult::Yes);
    w.close();
}

TEST_F(RomburnWindow, FailedPortTestKeepsPreviousPort) {
    PreStore();
    Sim(flashsim::Mode::Boot);
    rbtest::WriteFile(ws.Path("registry.ini"), QByteArray("[Ports]\nCOM1=") +
                                                   sim->SlavePath().c_str() +
                                                   "\nCOM2=/dev/romburn-no-such-port\n");
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    bool stayed = false;
    WhenSettingsShown([&](frmSetting2* d) {
        // Index 1 is COM2, whose device does not exist. The information file is good, so the port
        // is the only reason for the refusal.
        d->cboPortNo->setCurrentIndex(1);
        d->txtPath->setText(media + "fw.inf");
        d->cmdGo->click();
        stayed = d->isVisible();
        d->CmdCancel->click(); // complete settings: closes without asking
    });
    w.mnuFileSetCom->trigger();
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, ResText(603));
    EXPECT_EQ(Rom().ComPortNo, 1);
    EXPECT_TRUE(w.comSV.isOpen());
    // The number alone would not be enough: the port must be open on the amplifier's device again
    // after the failed try with the other one.
    EXPECT_EQ(w.comSV.device().toStdString(), sim->SlavePath());
}

TEST_F(RomburnWindow, PortLostBeforeDownloadAsksForSettingsAndGoesOn) {
    PreStore();
    Sim(flashsim::Mode::Boot);
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    // The port moved: COM1 is gone, the amplifier now hangs on COM2.
    rbtest::WriteFile(ws.Path("registry.ini"),
                      QByteArray("[Ports]\nCOM1=/dev/romburn-no-such-port\nCOM2=") +
                          sim->SlavePath().c_str() + "\n");
    bool noPortChosen = false;
    WhenSettingsShown([&](frmSetting2* d) {
        // A port that has just failed is not offered as the choice, so the user has to pick one.
        // The first click on Go shows what happens when none is picked.
        noPortChosen = d->cboPortNo->currentIndex() < 0;
        d->txtPath->setText(media + "fw.inf");
        d->cmdGo->click(); // no port chosen yet: 721
        d->cboPortNo->setCurrentIndex(1);
        d->cmdGo->click();
    });
    w.txtPath->setText(media + "app.mot");
    // One click covers it all: the failed port, the settings dialog and then the download itself,
    // without Download being pressed again.
    w.cmdGoQ4T->click();
    EXPECT_TRUE(noPortChosen);
    const QStringList titles = Titles();
    // The missing port, the request for settings, the refusal without a port, the two
    // confirmations of the download and its result.
    ASSERT_EQ(boxes.shown.size(), 6u);
    EXPECT_EQ(titles[0], ResText(603)); // the platform's text for a missing port
    EXPECT_EQ(boxes.shown[1].body, ResText(716) + CrLf + ResText(717));
    EXPECT_EQ(boxes.shown[2].body, ResText(721));
    EXPECT_EQ(titles[3], ResText(610));
    EXPECT_EQ(titles[4], ResText(610));
    EXPECT_EQ(boxes.shown[5].body, ResText(729) + CrLf + ResText(730));
    EXPECT_EQ(Rom().ComPortNo, 2);
    EXPECT_TRUE(Flash().left(image.size()) == image);
}

TEST_F(RomburnWindow, PortHeldByAnotherProgram) {
    PreStore();
    Sim(flashsim::Mode::Boot);
    platform::SerialPort other;
    other.setComPort(1);
    // An open port is held exclusively, even against another opening in the same process, so this
    // object can stand for the other program.
    ASSERT_EQ(other.open(), platform::PortStatus::Ok);
    // Form_Load() is not called, so the window holds no port and the one in the way is the port
    // opened above.
    frmSvDwLd w;
    Rom().ComPortNo = 1;
    platform::SerialPort mine;
    EXPECT_FALSE(ComOpen(mine, 1));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].body, ResText(764) + CrLf + CrLf + ResText(765));
    EXPECT_EQ(boxes.shown[0].title, ResText(602));
}

TEST_F(RomburnWindow, VersionWindowNamesInformationFile) {
    PreStore();
    Sim(flashsim::Mode::Boot);
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    QString inf, ver;
    // Armed before the menu item is triggered, because that call returns only when the version
    // window is closed. There is a single look after 50 ms, and the click on OK inside it is what
    // lets the test go on.
    QTimer::singleShot(50, [&] {
        if (auto* v = qobject_cast<frmVer*>(QApplication::activeModalWidget())) {
            inf = v->lblInf->text();
            ver = v->lblVer->text();
            v->cmdOK->click();
        }
    });
    w.mnuVerInfo->trigger();
    // The name alone is shown, without its folder.
    EXPECT_EQ(inf, ResText(301) + "fw.inf");
    EXPECT_TRUE(ver.startsWith("Ver ")) << ver.toStdString();
}

TEST_F(RomburnWindow, WindowsHaveFixedBordersAndOpenCentred) {
    Sim(flashsim::Mode::Boot);
    // The settings asked for at the first start, before the main window shows.
    bool settingsSeen = false;
    WhenSettingsShown([&](frmSetting2* d) {
        settingsSeen = true;
        // The main window is not shown yet at this point, so the dialog has no visible owner to be
        // placed over and must be centred on the screen by itself.
        ExpectFixedBorder(d, false);
        d->cboPortNo->setCurrentIndex(0);
        d->txtPath->setText(media + "fw.inf");
        d->cmdGo->click();
    });
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    ASSERT_TRUE(settingsSeen);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ExpectFixedBorder(&w, true);
    EXPECT_FALSE(w.windowIcon().isNull());
    // The version window shows the program's icon.
    bool versionSeen = false;
    QTimer::singleShot(50, [&] {
        if (auto* v = qobject_cast<frmVer*>(QApplication::activeModalWidget())) {
            versionSeen = true;
            ExpectFixedBorder(v, false);
            EXPECT_FALSE(v->Image1->pixmap().isNull());
            v->cmdOK->click();
        }
    });
    w.mnuVerInfo->trigger();
    EXPECT_TRUE(versionSeen);
    // From the menu the settings dialog is the same.
    settingsSeen = false;
    WhenSettingsShown([&](frmSetting2* d) {
        settingsSeen = true;
        ExpectFixedBorder(d, false);
        // The settings are complete by now, so Cancel closes the dialog without a question and no
        // answer needs to be queued.
        d->CmdCancel->click();
    });
    w.mnuFileSetCom->trigger();
    EXPECT_TRUE(settingsSeen);
    boxes.Answer(MsgResult::Yes);
    w.close();
}

TEST_F(RomburnWindow, RecentFilesKeepFourNewestFirst) {
    PreStore();
    Sim(flashsim::Mode::Boot);
    QStringList paths;
    for (int i = 1; i <= 5; ++i) {
        paths << media + QString("f%1.mot").arg(i);
        QFile::copy(media + "app.mot", paths.back());
        MruAdd(paths.back());
    }
    // Five were added and four are kept, newest first: f5, f4, f3, f2. The oldest, f1, has dropped
    // out.
    EXPECT_EQ(MruList(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));
    // A file already in the list moves to the front and is not entered twice, so the length stays
    // at four.
    MruAdd(paths[2]);
    EXPECT_EQ(MruList(), (QStringList{paths[2], paths[4], paths[3], paths[1]}));
    // Case is kept: this file system tells App.mot from app.mot.
    MruAdd(media + "F1.MOT");
    EXPECT_EQ(MruList().first(), media + "F1.MOT");

    // A gap ends the list; the next change stores it without what follows.
    {
        QSettings s(ws.Path("settings.ini"), QSettings::IniFormat);
        // Empties the second place while the third and fourth stay filled. The list is then read
        // as F1.MOT alone, and the menu must agree with it.
        s.setValue("Settings/FileMRU2", "");
    }
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    EXPECT_TRUE(w.mnuFileMRU[1]->isVisible());
    EXPECT_FALSE(w.mnuFileMRU[2]->isVisible());
    EXPECT_EQ(MruList(), QStringList{media + "F1.MOT"});
    // A recent file that has gone is reported and dropped.
    w.mnuFileMRU_Click(1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].body, ResText(715));
    EXPECT_EQ(boxes.shown[0].title, ResText(602));
    EXPECT_TRUE(MruList().isEmpty());
    EXPECT_FALSE(w.mnuFileMRU[0]->isVisible());
    // One that exists goes into the path box.
    MruAdd(paths[0]);
    // MruAdd is given no window, so the test puts the path into the menu entry itself before
    // clicking it.
    w.mnuFileMRU[1]->setText(paths[0]);
    w.mnuFileMRU_Click(1);
    EXPECT_EQ(w.txtPath->text(), paths[0]);
}

TEST_F(RomburnWindow, EndAsksAndStoresSettings) {
    PreStore();
    Sim(flashsim::Mode::Boot);
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    w.show();
    boxes.Answer(MsgResult::No);
    w.cmdEnd->click();
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].body, ResText(701) + CrLf + ResText(705));
    // Port and folder are changed after loading, so the values found in the file at the end must
    // have been written on leaving and cannot be those PreStore() put there.
    Rom().ComPortNo = 3;
    w.setFolder(ws.dir.path());
    boxes.Answer(MsgResult::Yes);
    w.cmdEnd->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.comSV.isOpen());
    QSettings s(ws.Path("settings.ini"), QSettings::IniFormat);
    EXPECT_EQ(s.value("Settings/RsCh").toString(), "3");
    EXPECT_EQ(s.value("Settings/frmSvDwLdPATH").toString(), QDir(ws.dir.path()).absolutePath());
    EXPECT_EQ(s.value("Settings/InfoPath").toString(), ws.Path("fw.inf"));
}

TEST_F(RomburnWindow, HiddenKeyRevealsProgramModeTwo) {
    PreStore();
    Sim(flashsim::Mode::Boot);
    frmSvDwLd w;
    ASSERT_TRUE(w.Form_Load());
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // isHidden() asks about the button's own state, so the result does not depend on whether its
    // parents are shown.
    EXPECT_TRUE(w.optMode[2]->isHidden());
    QTest::keyClick(&w, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(w.optMode[2]->isHidden());
    w.optMode[2]->click();
    EXPECT_EQ(Rom().DlMode, 2);
    boxes.Answer(MsgResult::Yes);
    w.close();
}

TEST_F(RomburnWindow, SecondInstanceIsRefused) {
    PreStore();
    Sim(flashsim::Mode::Boot);
    QProcess holder;
    // The lock has to be held by another process. The helper is this same test program, started in
    // the mode handled at the top of main() and given the same lock folder.
    holder.start(QCoreApplication::applicationFilePath(), {"--hold-instance-lock", ws.dir.path()});
    // The helper prints its line only after it has the lock. Going on sooner would let the window
    // win the race.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "locked");
    {
        frmSvDwLd w;
        EXPECT_FALSE(w.Form_Load());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].body, ResText(700));
        EXPECT_EQ(boxes.shown[0].title, ResText(600));
        EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Warning);
    }
    // The end of its input is the helper's signal to leave. Waiting for it to finish makes sure
    // the lock is free before the next window tries.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    frmSvDwLd again;
    EXPECT_TRUE(again.Form_Load());
    boxes.Answer(MsgResult::Yes);
    again.close();
}

TEST(RomburnProgress, SegmentsAndPercentage) {
    frmState s(nullptr);
    // A total of 0 gives no percentage to show, so it is refused and the window stays hidden.
    EXPECT_FALSE(s.setIni(0, "x", ""));
    EXPECT_FALSE(s.isVisible());
    ASSERT_TRUE(s.setIni(200, ResText(757), ""));
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.lblState->text(), ResText(757));
    // 100 of 200 is half, which is 50% and 15 of the 30 segments.
    s.setCnt(100, "");
    EXPECT_EQ(s.lblPer2->text(), "50%");
    EXPECT_EQ(s.shownSegments(), 15); // segments 0 .. e-1 with e = 15
    // 1 of 200 is 0.5%, a tie that goes to the even neighbour 0 and not up to 1.
    s.setCnt(1, "");
    EXPECT_EQ(s.lblPer2->text(), "0%"); // 0.5 rounds to even
    // More than the total is not cut off in the percentage, 300 of 200 being 150%, while the bar
    // still stands at 15 segments.
    s.setCnt(300, "");
    EXPECT_EQ(s.lblPer2->text(), "150%");
    EXPECT_EQ(s.shownSegments(), 15);
    // A new phase starts over in the same window: the segments go out and the percentage is blank
    // until the first count arrives.
    ASSERT_TRUE(s.setIni(10, ResText(759), ""));
    EXPECT_EQ(s.shownSegments(), 0);
    EXPECT_TRUE(s.lblPer2->text().isEmpty());
    s.setCnt(10, "");
    EXPECT_EQ(s.shownSegments(), 30);
    EXPECT_EQ(s.lblPer2->text(), "100%");
}

TEST(RomburnCaptions, ShrinkUntilTheyFit) {
    QLabel l;
    SetCaptions(&l, ResText(765), ResText(2), 11, 1500);
    // The long text does not fit at 11 points, so a smaller size is chosen, but not one below 4.
    EXPECT_LT(l.font().pointSize(), 11);
    EXPECT_GE(l.font().pointSize(), 4);
    // The same label gets a short text next. The size starts from 11 again and not from the
    // smaller one the long text left behind.
    SetCaptions(&l, "OK", ResText(2), 11, 1500);
    EXPECT_EQ(l.font().pointSize(), 11);
}

} // namespace

int main(int argc, char** argv) {
    // Helper mode of the single-instance test: hold the lock until stdin ends.
    if (argc == 3 && std::string(argv[1]) == "--hold-instance-lock") {
        // No window is opened in this mode, so the core application is enough and no display is
        // needed.
        QCoreApplication app(argc, argv);
        InstanceLock::SetFolder(QString::fromLocal8Bit(argv[2]));
        InstanceLock lock;
        if (!lock.Acquire())
            return 1;
        // endl flushes, which matters because the output goes to a pipe. Left in the buffer, the
        // line would not reach the waiting test.
        std::cout << "locked" << std::endl;
        std::string line;
        // What arrives is ignored; the loop only holds the process, and with it the lock, until
        // the input ends.
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    // Headless unless a display server is asked for (the border test under X).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The result and the worker names are kept outside the block, because the application has to
    // be destroyed before the wait below and before the return.
    int rc = 0;
    QSet<QString> workers;
    {
        // Created before InitGoogleTest and the tests, since widgets need a QApplication. It lives
        // until the end of the block, after the last test.
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
        // Collected while the application still exists. The wait for these workers to end follows
        // once it is gone.
        workers = testsupport::QtPoolWorkers();
    }
    testsupport::WaitForQtPoolWorkers(workers);
    return rc;
}
