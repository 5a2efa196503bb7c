// The auto-tuning page through its window, opened from the tuning menu:
// the response level stepped within 1 to 15, the mode switch, the sampling
// time of the inertia monitor and the monitor itself under the program's
// clock, following the simulated machine's inertia.
#include "ticks.h"
#include "person.h"
#include "tunfixture.h"

#include "tuning/tunreal.h"

#include <QComboBox>
#include <QLocale>
#include <QLineEdit>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tuning;
using sslink::Sys;

namespace {

class AutoPage : public tuntest::TunFixture {
  public:
    // The tuning menu with the amplifier in auto tuning: block setting B1,
    // tuning-mode word `mode`, control-mode word `ctl`.
    tunreal_frm* OpenAuto(quint32 mode, quint32 ctl = 0) {
        SetHex(24, ctl);
        Amp().ClearLog();
        return qobject_cast<tunreal_frm*>(OpenTuningPage(mode));
    }
    static QString Pic(QWidget* w) { return w->property("PicFile").toString().section('/', -1); }
};

TEST_F(AutoPage, OpensFromTheMenuAndShowsTheModeItReads) {
    struct Case {
        int type;
        quint32 mode;
        bool mode1;
        int level;
    } cases[] = {{10, 0x010C, true, 12}, {12, 0x0209, false, 9}, {11, 0x0001, true, 12},
                 {13, 0x0003, false, 12}, {14, 0x0105, true, 5}, {15, 0x020F, false, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        tunreal_frm* p = OpenAuto(c.mode);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Auto Tuning"));
        EXPECT_EQ(Sys().TunMode[1], 1);
        // The load splices level 5 in, the first activation reads the amplifier's.
        EXPECT_EQ(Tun().TunRespLevel, c.level);
        EXPECT_EQ(Pic(p->Picture8), QStringLiteral("12m%1.bmp").arg(c.level, 2, 10, QChar('0')));
        EXPECT_EQ(Pic(p->Command16), c.mode1 ? QStringLiteral("07n01.bmp") : QStringLiteral("07n02.bmp"));
        EXPECT_EQ(!p->Text8->isHidden(), !c.mode1);
        EXPECT_EQ(!p->Label3->isHidden(), c.mode1);
        EXPECT_EQ(p->Command3->isEnabled(), c.mode1);
        EXPECT_EQ(p->Label3->text(), QStringLiteral("7.0"));
        EXPECT_EQ(Tun().TunSampTime, 1.0f);
        EXPECT_EQ(Tun().TunOnline, 0);
        EXPECT_EQ(p->Command14->isEnabled(), c.type == 10 || c.type == 12 || c.type == 15);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
        // On screen the page shows whole, as it paints itself: its right end
        // (the load-inertia box, the output arrow) not the area's ground.
        QApplication::processEvents();
        QApplication::processEvents();
        const QPoint at = p->mapToGlobal(QPoint(0, 0));
        const QImage shown =
            p->screen()->grabWindow(0, at.x(), at.y(), p->width(), p->height()).toImage();
        const QImage own = p->grab().toImage();
        ASSERT_EQ(shown.size(), own.size());
        // Within the part of the page the main window's area shows.
        const QRect seen = p->visibleRegion().boundingRect();
        ASSERT_GT(seen.width(), own.width() / 2);
        int differ = 0;
        for (int y = seen.top(); y <= seen.bottom(); y += 4)
            for (int x = seen.left() + seen.width() / 2; x <= seen.right(); x += 4)
                differ += shown.pixel(x, y) != own.pixel(x, y);
        EXPECT_EQ(differ, 0) << "pixels of the page's right half not shown";
        TearDown();
    }
}

TEST_F(AutoPage, ResponseLevelStepsWithinOneToFifteen) {
    struct Case {
        int type;
        quint32 word;     // the level entry in the amplifier (2, or 25 on 11 and 13)
        const char* keys; // "+" up, "-" down
        int online;
        int level;
        const char* cached;
        int writes;
    } cases[] = {
        {10, 0x0109, "+", 0, 10, "010A", 0}, // the digit is upper-case hexadecimal
        {10, 0x010D, "+++", 1, 15, "010F", 3},
        {10, 0x0102, "--", 0, 1, "0101", 0},
        {10, 0x0100, "-", 0, 0, "0100", 0}, // level 0 read: no step down
        {10, 0x0100, "+", 0, 1, "0101", 0},
        {13, 0x000C, "-", 1, 11, "000B", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.word << " " << c.keys);
        Start(c.type);
        const int entry = c.type == 13 ? 25 : 2;
        if (entry == 25)
            SetHex(25, c.word);
        tunreal_frm* p = OpenAuto(entry == 25 ? 0x0001 : c.word);
        ASSERT_NE(p, nullptr);
        Tun().TunOnline = c.online;
        Amp().ClearLog();
        for (const char* k = c.keys; *k; ++k)
            (*k == '+' ? p->Command13 : p->Command12)->click();
        EXPECT_EQ(Tun().TunRespLevel, c.level);
        EXPECT_EQ(Pic(p->Picture8), QStringLiteral("12m%1.bmp").arg(c.level, 2, 10, QChar('0')));
        EXPECT_EQ(Sys().TunVal[size_t(entry)], QLatin1String(c.cached));
        EXPECT_EQ(Writes().size(), c.writes);
        if (c.writes) {
            EXPECT_EQ(Param(entry).raw, QByteArray(c.cached).toUInt(nullptr, 16));
        }
        EXPECT_TRUE(p->Command12->isEnabled() && p->Command13->isEnabled());
        TearDown();
    }
}

TEST_F(AutoPage, ALevelStepTakesTheFirstDigitsFromTheAmplifier) {
    Start(10);
    tunreal_frm* p = OpenAuto(0x0105);
    // The mode switch offline changes only the cache ...
    p->Command16->click();
    EXPECT_EQ(Sys().TunVal[2], QStringLiteral("0205"));
    EXPECT_TRUE(Writes().isEmpty());
    // ... and a step afterwards brings the amplifier's mode digit back.
    p->Command13->click();
    EXPECT_EQ(Sys().TunVal[2], QStringLiteral("0106"));
    EXPECT_EQ(Pic(p->Command16), QStringLiteral("07n02.bmp"));
    // A failed read changes the level and its picture, not the cache.
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    p->Command13->click();
    EXPECT_EQ(Tun().TunRespLevel, 7);
    EXPECT_EQ(Pic(p->Picture8), QStringLiteral("12m07.bmp"));
    EXPECT_EQ(Sys().TunVal[2], QStringLiteral("0106"));
    EXPECT_EQ(boxes.Numbers(), QStringList({"0002"}));
}

TEST_F(AutoPage, ModeSwitchWritesOnlyOnlineAndStopsTheMonitor) {
    struct Case {
        int type;
        quint32 mode;
        const char *toOther, *back;
    } cases[] = {{10, 0x010C, "020C", "010C"}, {11, 0x0001, "0003", "0001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        tunreal_frm* p = OpenAuto(c.mode);
        p->Command3->click();
        EXPECT_GT(p->Interval(), 0);
        Tun().TunOnline = 1;
        Amp().ClearLog();
        p->Command16->click();
        EXPECT_EQ(Sys().TunVal[2], QLatin1String(c.toOther));
        EXPECT_EQ(Writes(), Dns({2}));
        EXPECT_EQ(Param(2).raw, QByteArray(c.toOther).toUInt(nullptr, 16));
        // Mode 2: the ratio is typed; the monitor stopped and its buttons off.
        EXPECT_EQ(p->Interval(), 0);
        EXPECT_FALSE(p->Timer1->isActive());
        EXPECT_FALSE(p->Text8->isHidden());
        EXPECT_EQ(p->Text8->text(), QStringLiteral("7.0"));
        EXPECT_FALSE(p->Command3->isEnabled());
        p->Command16->click();
        EXPECT_EQ(Sys().TunVal[2], QLatin1String(c.back));
        EXPECT_TRUE(p->Command3->isEnabled());
        EXPECT_FALSE(p->Label3->isHidden());
        TearDown();
    }
}

TEST_F(AutoPage, SamplingTimeOfTheInertiaMonitor) {
    Start(10);
    tunreal_frm* p = OpenAuto(0x010C);
    struct Case {
        const char* typed;
        bool accepted;
        int interval; // ms of the program's clock after a start
    } cases[] = {
        {"0.2", true, 200}, {"10", true, 10000}, {"64.9", true, 64900}, {"65", false, 0},
        {"0", false, 0},    {"-1", false, 0},    {"1e1", false, 0},     {"", false, 0},
        {"0.0004", true, 0}, // rounds to 0 ms: the monitor stays idle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.shown.clear();
        p->Command6->click();
        auto* d = Find<tungain_frm>("tungain_frm");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Combo2->count(), 6);
        Tun().TunSampTime = 1;
        d->Combo2->setCurrentText(QLatin1String(c.typed));
        d->findChild<QPushButton*>("Command1")->click();
        EXPECT_EQ(platform::WindowLoaded(QStringLiteral("tungain_frm")), !c.accepted);
        EXPECT_EQ(boxes.Numbers(), c.accepted ? QStringList() : QStringList({"0014"}));
        if (!c.accepted) {
            EXPECT_EQ(Tun().TunSampTime, 1.0f);
            d->findChild<QPushButton*>("Command2")->click();
            continue;
        }
        p->Command3->click();
        EXPECT_FALSE(p->Command3->isEnabled());
        EXPECT_EQ(p->Interval(), c.interval);
        EXPECT_EQ(p->Timer1->isActive(), c.interval > 0);
        p->Command4->click();
        EXPECT_TRUE(p->Command3->isEnabled());
        EXPECT_FALSE(p->Timer1->isActive());
    }
    // Every load of the page starts again at 1 s.
    p->Command7->click();
    p = OpenAuto(0x010C);
    EXPECT_EQ(Tun().TunSampTime, 1.0f);
}

// The sampling time the dialog shows, its own OK takes back in every locale:
// before, a time of 0.00004 s showed as "4e-05" and OK refused it with
// "0014" at the next opening.
TEST_F(AutoPage, SamplingTimeShownPassesItsOwnCheck) {
    struct Restore {
        QLocale was;
        ~Restore() { QLocale::setDefault(was); }
    } restore;
    for (const char* name : {"C", "en_US", "de_DE"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const QString sep = QLocale().decimalPoint();
        Start(10);
        tunreal_frm* p = OpenAuto(0x010C);
        ASSERT_NE(p, nullptr);
        auto ok = [](QWidget* d) {
            auto* b = d->findChild<QPushButton*>("Command1");
            ASSERT_TRUE(b);
            testsupport::person::Click(b);
        };
        auto* d = qobject_cast<tungain_frm*>(PageButton(p, "Command6", "tungain_frm"));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Combo2->itemText(0), QString("0.2").replace(u'.', sep));
        testsupport::Type(d->Combo2, QString("0.00004").replace(u'.', sep));
        ok(d);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
        EXPECT_EQ(Tun().TunSampTime, 0.00004f);
        for (int opening = 0; opening < 2; ++opening) {
            d = qobject_cast<tungain_frm*>(PageButton(p, "Command6", "tungain_frm"));
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->Combo2->currentText(), QString("0.00004").replace(u'.', sep));
            ok(d);
            EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
            EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("tungain_frm")));
            EXPECT_EQ(Tun().TunSampTime, 0.00004f);
        }
        TearDown();
    }
}

TEST_F(AutoPage, InertiaMonitorFollowsTheMachineAndNeverWritesTheEstimate) {
    Start(10);
    // A load of three times the motor's inertia.
    machinesim::TwoInertia m;
    m.JL = 3 * m.Jm;
    Amp().SetMachine(station, m);
    tunreal_frm* p = OpenAuto(0x010C);
    Tun().TunOnline = 1;
    p->Command3->click();
    // One tick a second of the program's clock.
    EXPECT_EQ(p->Interval(), 1000);
    EXPECT_EQ(p->Timer1->interval(), platform::CurrentClock().RealMs(1.0));
    Amp().ClearLog();
    QTRY_VERIFY_WITH_TIMEOUT(Reads().size() >= 2, 5000);
    // Each look at the estimate finds it further along the machine's ratio.
    double last = 7.0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(testsupport::Ticks(p->Timer1));
        const double shown = p->Label3->text().toDouble();
        EXPECT_LE(shown, last);
        last = shown;
        EXPECT_EQ(p->Text8->text(), p->Label3->text());
        EXPECT_EQ(Sys().TunVal[8], p->Label3->text());
    }
    EXPECT_NEAR(last, 3.0, 0.15);
    EXPECT_TRUE(Writes().isEmpty()); // the amplifier's own estimate is never written back
    EXPECT_TRUE(boxes.shown.isEmpty());
    // A read that fails shows 0.0 and the monitor goes on.
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return p->Label3->text() == QLatin1String("0.0"); },
                                       "the failed read's 0.0"));
    EXPECT_TRUE(p->Timer1->isActive());
    // The stop button stops it.
    p->Command4->click();
    EXPECT_FALSE(p->Timer1->isActive());
    EXPECT_TRUE(p->Command3->isEnabled());
    // Closing stops it first.
    p->Command7->click();
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("tunreal_frm")));
    EXPECT_EQ(Sys().TunMode[1], 0);
}

TEST_F(AutoPage, ControlModeFourDimsTheTuningOnTheAxisTypes) {
    for (int type : {10, 14}) {
        SCOPED_TRACE(type);
        Start(type);
        Sys().TunMode[0] = 4;
        tunreal_frm* p = OpenAuto(0x020C, 0x0004);
        const bool dimmed = type == 10;
        for (QWidget* w : std::initializer_list<QWidget*>{p->Command12, p->Command13, p->Command16,
                                                          p->Text8, p->L("Label13")})
            EXPECT_EQ(w->isEnabled(), !dimmed) << w->objectName().toStdString();
        // The write button offers the filter page instead.
        p->Command8->click();
        EXPECT_TRUE(platform::WindowLoaded(dimmed ? QStringLiteral("ampprwrtflt_frm")
                                                  : QStringLiteral("ampprwrtrl2_frm")));
        TearDown();
    }
}

} // namespace
