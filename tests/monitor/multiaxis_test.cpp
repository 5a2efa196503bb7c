// The multi-axis monitor against a simulated unit with three axes: items
// chosen axis by axis and polled in display order at their own stations,
// the 16-item limit, Cancel, the check of the stored choice against the
// unit's axes, the clear, and a single-axis type.
#include "link/globals.h"
#include "link/link.h"
#include "monifixture.h"
#include "monitor/monishared.h"
#include "monitor/tjkmoni_frm.h"
#include "typing.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <utility>

using namespace sslink;
using monitor::TjkMoni_frm;
using monitor::TjkSel_frm;

namespace {

// Lines to select per combo entry, in the order the engineer visits them.
struct Visit {
    int entry;
    QList<int> lines;
};

class MultiAxis : public testsupport::MoniFixture {
  protected:
    void SetUp() override { monitor::Moni().Reset(); }

    QPointer<TjkMoni_frm> Open() {
        QPointer<TjkMoni_frm> w = testsupport::OpenForm<TjkMoni_frm>("TjkMoni_frm");
        Settle();
        if (w)
            Amp().ClearLog();
        return w;
    }
    // Visits the entries, selecting lines; then `finish` (0 OK, 1 Cancel).
    void Select(TjkMoni_frm* w, QList<Visit> visits, int finish = 0) {
        testsupport::OnDialog<TjkSel_frm>("TjkSel_frm", [=, this](TjkSel_frm* d) {
            for (int i = 0; i < d->Combo1->count(); ++i)
                entries << d->Combo1->itemText(i);
            for (const Visit& v : visits) {
                if (v.entry != d->Combo1->currentIndex()) {
                    d->Combo1->setCurrentIndex(v.entry);
                    emit d->Combo1->activated(v.entry);
                }
                shownEntry << d->Combo1->currentIndex();
                for (int i : v.lines)
                    d->List1->item(i)->setSelected(true);
            }
            d->Command1[finish]->click();
            // Read before the poll's next tick, which takes the mark.
            skipAtFinish = monitor::Moni().MultiMoniSkip;
            if (watchFirstTick)
                WatchFirstTick(w);
            if (d->isVisible()) {
                stayed = true;
                d->Command1[1]->click();
            }
        });
        w->Command1[0]->click();
        Settle();
    }
    // From the dialog's end: the requests sent and the first value shown
    // when the poll's first tick has ended (the tick may come as soon as
    // the event loop runs, before the test looks).
    void WatchFirstTick(TjkMoni_frm* w) {
        Amp().ClearLog();
        QObject::connect(w->Timer1, &QTimer::timeout, w, [this, w] {
            if (firstTickRequests < 0) {
                firstTickRequests = int(Requests().size());
                firstTickValue = w->Label3[0]->text();
            }
        });
    }
    // The requests at their stations, without a request the program sent
    // again after the line's reset (a reply the loaded machine made late).
    QStringList PolledRequests() const {
        QStringList out;
        bool reset = false;
        for (const QString& r : StationRequests()) {
            if (r.startsWith(QLatin1String("-1:")))
                reset = true;
            else if (!std::exchange(reset, false) || out.isEmpty() || out.last() != r)
                out << r;
        }
        return out;
    }
    static QStringList Column(const std::array<QLabel*, 16>& labels) {
        QStringList l;
        for (QLabel* x : labels)
            l << x->text();
        return l;
    }
    // Starts `guard` so that an item choice still up when it fires is
    // rejected, and `shown` says it was.
    static void RejectChoiceAt(QTimer& guard, bool& shown, int ms) {
        QObject::connect(&guard, &QTimer::timeout, [&shown] {
            if (auto* d = qobject_cast<TjkSel_frm*>(platform::WindowFind("TjkSel_frm"));
                d && d->isVisible()) {
                shown = true;
                d->reject();
            }
        });
        guard.start(ms);
    }
    QStringList entries;
    QList<int> shownEntry;
    bool stayed = false;
    int skipAtFinish = 0;
    bool watchFirstTick = false;
    int firstTickRequests = -1;
    QString firstTickValue;
};

TEST_F(MultiAxis, SixteenItemsPolledInDisplayOrderAtTheirStations) {
    StartType(13); // unit at station 0, axes at stations 1 to 3; current station 1
    auto w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Multi-Axis Monitor");
    // Axis 3 first, then the unit, then axis 1: the rows keep display order.
    watchFirstTick = true;
    Select(w, {{3, {0, 4, 5, 6, 7}}, {0, {0, 1, 2, 3, 4, 5}}, {1, {4, 6, 8, 10, 12}}});
    EXPECT_EQ(entries, QStringList({"Unit", "Axis No.1", "Axis No.2", "Axis No.3"}));
    EXPECT_TRUE(boxes.shown.isEmpty());
    ASSERT_TRUE(w);
    const QStringList captions = Column(w->Label5);
    EXPECT_EQ(captions.count("Unit"), 6);
    EXPECT_EQ(captions.mid(6, 5), QStringList(5, "Axis No.1"));
    EXPECT_EQ(captions.mid(11, 5), QStringList(5, "Axis No.3"));
    EXPECT_EQ(w->Label2[0]->text(), "Main circuit voltage");
    EXPECT_EQ(w->Label4[0]->text(), "V");
    EXPECT_TRUE(w->Command1[1]->isEnabled());
    EXPECT_TRUE(w->Timer1->isActive()) << "the poll restarts when the dialog closes";
    // The first tick after the dialog sends one request and drops its
    // reply; the next polls the sixteen items.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w && PolledRequests().size() >= 17; },
                                       "the first two ticks after the dialog"));
    EXPECT_EQ(firstTickRequests, 1);
    EXPECT_TRUE(firstTickValue.isEmpty());
    QStringList expected;
    for (int i : {0, 1, 2, 3, 4, 5})
        expected << QStringLiteral("0:09/8%1").arg(i);
    for (int i : {4, 6, 8, 10, 12})
        expected << QStringLiteral("1:09/%1").arg(0x80 + i, 0, 16).toUpper();
    for (int i : {0, 4, 5, 6, 7})
        expected << QStringLiteral("3:09/8%1").arg(i);
    EXPECT_EQ(PolledRequests().mid(1, 16), expected);
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            for (QLabel* v : w->Label3)
                if (v->text().isEmpty())
                    return false;
            return true;
        },
        "a value in every row"));
    for (QLabel* v : w->Label3)
        EXPECT_FALSE(v->text().isEmpty());

    // A 17th item on any axis is refused; the axis keeps its previous lines.
    Select(w, {{2, {3}}});
    EXPECT_EQ(boxes.Numbers(), QStringList{"0150"});
    EXPECT_TRUE(stayed) << "OK refused: the dialog stayed until Cancel";
    EXPECT_EQ(Column(w->Label5), captions);
    int used = 0;
    for (int r = 0; r < 9; ++r)
        used += monitor::MultiUsed(monitor::Moni().MultiMoniWork, r);
    EXPECT_EQ(used, 16);
}

TEST_F(MultiAxis, SeventeenthItemKeepsThePreviousAxisInTheDialog) {
    StartType(12); // unit at station 3, axes at stations 0, 1, 2
    auto w = Open();
    // 16 items over the unit and axis 1; moving on from axis 2 with one more
    // is refused with "0182" and the dialog stays on axis 2.
    Select(w, {{0, {0, 1, 2, 3, 4, 5}}, {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {2, {0}}, {3, {}}});
    EXPECT_EQ(entries, QStringList({"Unit", "Axis No.0", "Axis No.1", "Axis No.2"}));
    EXPECT_EQ(shownEntry.last(), 2);
    // OK is refused too while the 17th is selected; Cancel leaves the table
    // as it was before the dialog.
    EXPECT_EQ(boxes.Numbers(), QStringList({"0182", "0182"}));
    EXPECT_TRUE(stayed);
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(monitor::MultiUsed(monitor::Moni().MultiMoniWork, r), 0) << r;
}

TEST_F(MultiAxis, CancelRestoresTheChoiceAndThePollResumes) {
    StartType(13);
    auto w = Open();
    Select(w, {{1, {2, 3}}});
    const QStringList names = Column(w->Label2);
    const monitor::MultiTable before = monitor::Moni().MultiMoniWork;
    Select(w, {{1, {5}}, {2, {0, 1}}, {0, {2}}}, 1);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(Column(w->Label2), names);
    const monitor::MultiTable& after = monitor::Moni().MultiMoniWork;
    for (int r = 0; r < 9; ++r)
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(after[size_t(r)][size_t(k)].No, before[size_t(r)][size_t(k)].No);
            EXPECT_EQ(after[size_t(r)][size_t(k)].Text, before[size_t(r)][size_t(k)].Text);
        }
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(skipAtFinish, -1) << "the first poll after the dialog drops its reply";
}

// An axis that reports no item leaves the list empty, which closes the
// dialog: at its first list (the current station's axis) and when the
// engineer chooses such an axis. The poll goes on with the choice it had.
class MultiAxisNoItems : public MultiAxis {
  protected:
    void Run(int emptyStation, int chooseEntry) {
        StartType(13); // unit at station 0, axes at stations 1 to 3; current station 1
        auto w = Open();
        ASSERT_TRUE(w);
        Amp().SetMoniCount(emptyStation, 0);
        bool leftOpen = false;
        QTimer guard;
        guard.setSingleShot(true);
        RejectChoiceAt(guard, leftOpen, 5000);
        if (chooseEntry >= 0)
            testsupport::OnDialog<TjkSel_frm>("TjkSel_frm", [chooseEntry](TjkSel_frm* d) {
                d->Combo1->setCurrentIndex(chooseEntry);
                emit d->Combo1->activated(chooseEntry);
            });
        w->Command1[0]->click();
        Settle();
        EXPECT_FALSE(leftOpen) << "the dialog stayed open with an empty list";
        EXPECT_FALSE(platform::WindowLoaded("TjkSel_frm"));
        EXPECT_TRUE(boxes.shown.isEmpty());
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->Timer1->isActive()) << "the poll restarts when the dialog closes";
    }
};

TEST_F(MultiAxisNoItems, AtTheFirstList) {
    Run(1, -1);
}

TEST_F(MultiAxisNoItems, WhenThatAxisIsChosen) {
    Run(2, 2);
}

// Select, and the monitor's close box while the selection dialog's opening
// awaits the axis list: the monitor closes at once, the dialog is never
// shown and nothing more is sent. Before, the dialog went with the monitor
// inside its own load, and Select then used it (a crash).
TEST_F(MultiAxis, MonitorClosedWhileTheChoiceOpensShowsNoChoice) {
    for (int type : {12, 13}) {
        SCOPED_TRACE(type);
        StartType(type);
        auto w = Open();
        ASSERT_TRUE(w);
        bool shown = false;
        QTimer guard;
        RejectChoiceAt(guard, shown, 5);
        int sentAtClose = -1;
        {
            testsupport::AtFirstWait close([&] {
                sentAtClose = Amp().FrameCount();
                testsupport::CloseBox(w);
            });
            QTest::mouseClick(w->Command1[0], Qt::LeftButton);
        }
        Settle();
        EXPECT_GE(sentAtClose, 1) << "no reply was awaited";
        EXPECT_FALSE(shown) << "the choice came up for a closed monitor";
        EXPECT_FALSE(w);
        EXPECT_FALSE(platform::WindowLoaded("TjkSel_frm"));
        EXPECT_EQ(Amp().FrameCount(), sentAtClose) << "sent after the close";
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
    }
}

// The selection dialog's close box while it reads the items of the axis
// just chosen: the dialog closes at once and is not shown again, the
// choice is as it was and the monitor's poll runs on. Before, that close
// came to nothing while the dialog stayed up.
TEST_F(MultiAxis, ChoiceClosedWhileItReadsAnAxisKeepsTheChoice) {
    StartType(13);
    auto w = Open();
    ASSERT_TRUE(w);
    Select(w, {{1, {2, 3}}});
    const QStringList names = Column(w->Label2);
    const monitor::MultiTable before = monitor::Moni().MultiMoniWork;
    bool hiddenAtOnce = false, leftOpen = false;
    QTimer guard;
    guard.setSingleShot(true);
    RejectChoiceAt(guard, leftOpen, 10000);
    testsupport::OnDialog<TjkSel_frm>("TjkSel_frm", [&](TjkSel_frm* d) {
        QPointer<TjkSel_frm> dialog(d);
        testsupport::AtFirstWait close([&, dialog] {
            if (dialog) {
                dialog->close();
                hiddenAtOnce = dialog && !dialog->isVisible();
            }
        });
        testsupport::ChooseEntry(d->Combo1, 2);
    });
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    Settle();
    EXPECT_TRUE(hiddenAtOnce) << "the close waited";
    EXPECT_FALSE(leftOpen);
    EXPECT_FALSE(platform::WindowLoaded("TjkSel_frm"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
    ASSERT_TRUE(w);
    EXPECT_EQ(Column(w->Label2), names);
    const monitor::MultiTable& after = monitor::Moni().MultiMoniWork;
    for (int r = 0; r < 9; ++r)
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(after[size_t(r)][size_t(k)].No, before[size_t(r)][size_t(k)].No);
    EXPECT_TRUE(w->Timer1->isActive()) << "the poll restarts when the dialog closes";
}

TEST_F(MultiAxis, StoredChoiceCheckedAgainstTheUnitsAxes) {
    struct Case {
        int type;
        int row;         // axis row of the stored item
        const char* sta; // its AxisSta
        const char* message;
    } cases[] = {
        {13, 3, "3", ""},     // axis 3 is there
        {13, 5, "5", "0187"}, // no axis 5 on this unit
        {12, 1, "0", ""},     // axis 1 at station 0, as chosen
        {12, 2, "7", "0186"}, // axis 2 has moved from station 7 to 1
        {12, 0, "3", ""},     // the unit
        {12, 0, "4", "0186"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " row " + std::to_string(c.row));
        TearDown();
        StartType(c.type);
        boxes.shown.clear();
        auto& table = c.type == 12 ? Sys().MultiMoniTbl : Sys().MultiMoniTbl13;
        sslink::MultiMoniItem& it = table[size_t(c.row)][0];
        it.Text = {"Motor speed", "r/min", "09 84", "Axis", c.sta};
        it.No = 4;
        auto w = Open();
        ASSERT_TRUE(w);
        if (*c.message) {
            EXPECT_EQ(boxes.Numbers(), QStringList{c.message});
            EXPECT_EQ(table[size_t(c.row)][0].No, -1) << "the stored choice is cleared";
            EXPECT_TRUE(w->Label2[0]->text().isEmpty());
            EXPECT_FALSE(w->Command1[1]->isEnabled());
            if (w->Timer1->isActive())
                testsupport::Ticks(w->Timer1);
            EXPECT_TRUE(Requests().isEmpty());
        } else {
            EXPECT_TRUE(boxes.shown.isEmpty());
            EXPECT_EQ(w->Label2[0]->text(), "Motor speed");
            EXPECT_EQ(w->Label5[0]->text(), "Axis");
            testsupport::Ticks(w->Timer1);
            EXPECT_EQ(PollRound(Requests(), 1).size(), 1);
        }
        testsupport::CloseBox(w);
        Settle();
    }
}

TEST_F(MultiAxis, ChoiceKeptForTheNextOpeningWithItsCaptions) {
    StartType(13);
    auto w = Open();
    Select(w, {{2, {4}}});
    EXPECT_EQ(w->Label5[0]->text(), "Axis No.2");
    testsupport::CloseBox(w);
    Settle();
    EXPECT_EQ(Sys().MultiMoniTbl13[2][0].Text[monitor::AxisCaption], "Axis No.2");
    EXPECT_EQ(Sys().MultiMoniTbl13[2][0].Text[monitor::AxisSta], "2");
    w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Label5[0]->text(), "Axis No.2");
    EXPECT_EQ(w->Label2[0]->text(), "Motor speed");
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(PollRound(StationRequests(), 1), QStringList{"2:09/84"});
}

TEST_F(MultiAxis, RepliesToDisplayTextAtEachStation) {
    StartType(13);
    struct Case {
        int row, item; // axis row (station), item index
        quint32 raw;
        const char* text;
    } cases[] = {
        {0, 2, 0x000001A0, "41.6"},  // unit temperature, one decimal
        {1, 1, 0x0000FFFF, "65535"}, // command pulses: 32-bit, positive
        {2, 1, 0x80000000, "-2147483648"},
        {3, 3, 0xFFFFFFFB, "-0.05"},     // command pulse frequency, two decimals
        {3, 15, 0x00000C81, "00000C81"}, // inputs, shown as they come
    };
    std::array<int, 9> used{};
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        Amp().SetMoniValue(c.row, c.item, c.raw);
        MultiMoniItem& it = Sys().MultiMoniTbl13[size_t(c.row)][size_t(used[size_t(c.row)]++)];
        it.Text = {"Item", "", QStringLiteral("09 %1").arg(0x80 + c.item, 2, 16).toUpper(), "", ""};
        it.No = c.item;
    }
    auto w = Open();
    testsupport::Ticks(w->Timer1);
    for (size_t n = 0; n < std::size(cases); ++n)
        EXPECT_EQ(w->Label3[n]->text(),
                  QString::fromLatin1(cases[n].text).replace('.', QLocale().decimalPoint()))
            << n;
}

TEST_F(MultiAxis, ClearGoesToEachItemsStation) {
    StartType(13);
    auto w = Open();
    Select(w, {{0, {0}}, {3, {0}}});
    // The dialog restarted the poll; the test drives the ticks, so that no
    // tick's read falls between the clearing's requests.
    w->Timer1->stop();
    Amp().ClearLog();
    w->Command1[1]->click();
    EXPECT_EQ(StationRequests(), QStringList({"0:09/80", "0:89/001EA5", "3:09/80", "3:89/001EA5"}));
    EXPECT_EQ(Amp().MoniClears(3), 1);
    EXPECT_EQ(Sys().CommErrFlag, 0);
}

TEST_F(MultiAxis, SingleAxisTypeWatchesTheCurrentStation) {
    StartType(2);
    auto w = Open();
    Select(w, {{0, {4}}});
    EXPECT_EQ(entries.size(), 1);
    EXPECT_EQ(w->Label2[0]->text(), "Motor speed");
    testsupport::Ticks(w->Timer1); // the reply after the dialog is dropped
    Amp().ClearLog();
    Amp().SetMoniRipple(0, false);
    Amp().SetMotorSpeed(0, 1500);
    testsupport::Ticks(w->Timer1);
    // On a slow machine the running poll may have ticked more than once.
    const QStringList polled = Requests();
    EXPECT_FALSE(polled.isEmpty());
    EXPECT_EQ(polled.count(QStringLiteral("09/84")), polled.size())
        << polled.join(' ').toStdString();
    EXPECT_EQ(w->Label3[0]->text(), "1500");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

} // namespace
