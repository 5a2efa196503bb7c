// The monitor pages as the program wires them: the main window with the
// program's own table of windows, each page opened from its menu item for
// every type whose menu offers it, and the values at the last alarm saved,
// read and printed through the File menu.
#include "dispatchfixture.h"
#include "monifixture.h"

#include "link/globals.h"
#include "mainwin/main_forms.h"
#include "monitor/alarmdsp_frm.h"
#include "monitor/highmoni_frm.h"
#include "monitor/tjkmoni_frm.h"
#include "printdialog.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <set>

namespace mwtest {
namespace {

struct Page {
    int array, index;
    const char* form;
    const char* cls; // the class that opens there
};
const Page kPages[] = {
    {3, 1, "highmoni_frm", "monitor::highmoni_frm"},
    {3, 2, "TjkMoni_frm", "monitor::TjkMoni_frm"},
    {4, 2, "alarmdsp_frm", "monitor::alarmdsp_frm"},
    {5, 0, "didodsp_frm", "monitor::didodsp_frm"},
    {5, 10, "unitlst_frm", "monitor::unitlst_frm"},
};

class ProgramPages : public DispatchTest {
  protected:
    void SetUp() override {
        DispatchTest::SetUp();
        mainwin::RegisterFeatureForms();
    }
    // Waits until no page does its first reads any more.
    void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

class EveryType : public ProgramPages, public ::testing::WithParamInterface<int> {};

TEST_P(EveryType, EachPageOpensFromItsMenuWhereOffered) {
    const int type = GetParam();
    OpenFor(type);
    StartAmp(type);
    int opened = 0;
    std::vector<Page> pages(std::begin(kPages), std::end(kPages));
    if (type == 12)
        pages.push_back({5, 1, "funcdsp2_frm", "monitor::funcdsp2_frm"});
    if (type == 14)
        pages.push_back({5, 1, "funcdsp_frm", "monitor::funcdsp_frm"});
    for (const Page& p : pages) {
        SCOPED_TRACE(p.form);
        QAction* item = Item(p.array, p.index);
        ASSERT_TRUE(item);
        if (!item->isEnabled())
            continue;
        item->trigger();
        Settle();
        QWidget* w = platform::WindowFind(p.form);
        ASSERT_TRUE(w) << "opened and still open";
        EXPECT_STREQ(w->metaObject()->className(), p.cls);
        EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(w->parentWidget())) << "a child of the main window";
        EXPECT_FALSE(w->windowTitle().isEmpty());
        // The frame holds the whole page with its loaded texts, nothing cut.
        EXPECT_GE(w->width(), w->sizeHint().width());
        EXPECT_GE(w->height(), w->sizeHint().height());
        const bool functions = p.array == 5 && p.index == 1;
        if (functions) {
            EXPECT_FALSE(Item(7, 3)->isEnabled()) << "no forced output beside the functions";
        }
        ++opened;
        platform::WindowUnload(w);
        Settle();
        EXPECT_FALSE(platform::WindowLoaded(p.form));
        if (functions) {
            EXPECT_TRUE(Item(7, 3)->isEnabled()) << "closed at the unit station";
        }
    }
    EXPECT_GE(opened, 3);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
}
INSTANTIATE_TEST_SUITE_P(Types, EveryType,
                         ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15));

TEST_F(ProgramPages, AlarmValuesThroughTheFileMenu) {
    OpenFor(10);
    StartAmp(10);
    amp_->SetMotorSpeed(AmpStation(), 750);
    amp_->SetMoniRipple(AmpStation(), false);
    amp_->RaiseAlarm(AmpStation(), 0x16);
    Item(4, 2)->trigger();
    Settle();
    auto* w = qobject_cast<monitor::alarmdsp_frm*>(platform::WindowFind("alarmdsp_frm"));
    ASSERT_TRUE(w);
    ASSERT_EQ(ActiveName(), "alarmdsp_frm");
    EXPECT_TRUE(Item(1, 1)->isEnabled()) << "the File menu serves the page while it is active";
    w->Command1[0]->click();
    EXPECT_EQ(w->Label2[4]->text(), "750");
    QTemporaryDir dir;
    const QString amo = dir.filePath("values.amo");
    ScriptedFileDialog dialogs;
    dialogs.Answer(amo);
    Item(1, 1)->trigger(); // Save As...
    EXPECT_EQ(w->Label5[1]->text(), amo);
    QFile f(amo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 16 * 55);
    f.close();
    EXPECT_EQ(dialogs.asked.last().filter, "*.amo|*.amo|All File|*.*");
    // Another value on screen, then the file read back over it.
    w->Label2[4]->setText("0");
    w->Label5[1]->clear();
    dialogs.Answer(amo);
    Item(1, 0)->trigger();
    EXPECT_EQ(w->Label2[4]->text(), "750");
    EXPECT_EQ(w->Label5[1]->text(), amo);
    // A damaged file changes nothing, the file name shown included.
    const QString bad = dir.filePath("bad.amo");
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("not an alarm-time file\r\n");
    b.close();
    w->Label2[4]->setText("shown");
    dialogs.Answer(bad);
    Item(1, 0)->trigger();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0242"});
    EXPECT_EQ(w->Label2[4]->text(), "shown");
    EXPECT_EQ(w->Label5[1]->text(), amo);
    // Printed: the headings and the rows, the file name in the first line.
    const QString pdf = dir.filePath("values.pdf");
    testsupport::ScriptedPrintDialog printDialog;
    printDialog.AnswerFile(pdf);
    Item(1, 2)->trigger();
    ASSERT_EQ(printDialog.shown.size(), 1);
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(amo)) << text.toStdString();
    EXPECT_TRUE(text.contains("Motor speed")) << text.toStdString();
    // Leaving the page takes the File menu's items with it.
    platform::WindowUnload(w);
    Settle();
    EXPECT_FALSE(Item(1, 1)->isEnabled());
}

// Watches a poll timer: for every timeout it delivers, how many frames the
// amplifier had seen before the handler ran and after it returned. A
// timeout that arrives while a tick runs (its receives let events run)
// returns at once and is paired with its own handler's return.
class TickWatch : public QObject {
  public:
    TickWatch(QTimer* timer, std::function<int()> frames) : timer_(timer), frames_(std::move(frames)) {
        timer->installEventFilter(this);
        // Connected after the window's own handler: runs when it returns.
        connect(timer, &QTimer::timeout, this, [this] {
            if (open_.empty())
                return;
            if (open_.back() >= 0 && frames_() > open_.back())
                ++started;
            open_.pop_back();
        });
    }
    // Timeouts of the timer's period whose handler sent requests (a tick the
    // page runs at once after one that overran is none of them).
    int started = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Timer) {
            open_.push_back(timer_->interval() > 0 ? frames_() : -1);
            periods.insert(timer_->interval());
        }
        return false;
    }

  public:
    // The timer's interval at each of its timeouts: its period, or 0 for a
    // tick that follows one that overran.
    std::set<int> periods;

  protected:

  private:
    QTimer* timer_;
    std::function<int()> frames_;
    std::vector<int> open_;
};

// The monitor opened from its menu item on a line of 2400 bit/s, where one
// poll of four items takes the wire about half a second: five periods of
// its timer. Four items are chosen in its dialog; the poll must then run
// back to back, the next tick following the last at once, not at the next
// timeout (which would leave the line idle for up to a period each time).
class SlowLine : public ProgramPages {
  protected:
    template <class Dialog>
    void PollsBackToBack(int type, int index, const char* form, const char* dialog);
};

template <class Dialog>
void SlowLine::PollsBackToBack(int type, int index, const char* form, const char* dialog) {
    SlowLine& t = *this;
    t.OpenFor(type);
    t.StartAmp(type, 2400);
    platform::SetClock(nullptr); // the waits in real time: the wire is slow
    ASSERT_TRUE(t.Item(3, index)->isEnabled());
    t.Item(3, index)->trigger();
    t.Settle();
    QWidget* page = platform::WindowFind(form);
    ASSERT_TRUE(page);
    auto* timer = page->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_TRUE(timer);
    auto* select = page->findChild<QPushButton*>(QStringLiteral("Command1(0)"));
    ASSERT_TRUE(select);
    bool chosen = false;
    testsupport::OnDialog<Dialog>(dialog, [&chosen](Dialog* d) {
        for (int i = 0; i < 4; ++i)
            d->List1->item(i)->setSelected(true);
        d->Command1[0]->click();
        chosen = true;
    });
    select->click();
    t.Settle();
    ASSERT_TRUE(chosen) << "the dialog listed its items and took four";
    ASSERT_TRUE(timer->isActive());
    const int mark = int(t.amp_->Log().size());
    auto polled = [&] { return int(t.amp_->Log().size()) - mark; };
    TickWatch watch(timer, polled);
    QTimer wake; // events keep coming even if the page were to stop
    wake.start(200);
    const int want = 4 * 7;
    QDeadlineTimer limit(120000);
    while (polled() < want && !limit.hasExpired() && platform::WindowLoaded(form))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_GE(polled(), want) << "waited for seven polls of four items; saw " << polled()
                              << " requests";
    // Only the first tick after the dialog waits for its timeout (for the
    // multi-axis monitor also the one that drops the reply read while the
    // dialog closed); every later one follows its predecessor.
    EXPECT_LE(watch.started, 2) << "ticks started by a timeout in " << polled() << " requests";
    // The period stays the designed one; only a tick after an overrun has none.
    EXPECT_TRUE(watch.periods.count(platform::TimerMs(100)) == 1 && watch.periods.size() <= 2 &&
                (watch.periods.size() == 1 || watch.periods.count(0) == 1))
        << "the timer's periods: " << testing::PrintToString(watch.periods);
    EXPECT_TRUE(t.msgs.shown.isEmpty()) << t.msgs.Numbers().join(' ').toStdString();
    // Closed while a poll waits for its reply (the polls run back to back):
    // the poll ends there and no tick follows.
    QTimer::singleShot(0, page, [page] { platform::WindowUnload(page); });
    QDeadlineTimer gone(30000);
    while (platform::WindowLoaded(form) && !gone.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_FALSE(platform::WindowLoaded(form)) << "waited for the page to close";
    const int atClose = polled();
    QDeadlineTimer after(1000);
    while (!after.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    t.Settle();
    EXPECT_EQ(polled(), atClose) << "requests after the page closed";
}

TEST_F(SlowLine, HighSpeedMonitorPollsAtTheWiresPace) {
    PollsBackToBack<monitor::highsel_frm>(10, 1, "highmoni_frm", "highsel_frm");
}

TEST_F(SlowLine, MultiAxisMonitorPollsAtTheWiresPace) {
    PollsBackToBack<monitor::TjkSel_frm>(2, 2, "TjkMoni_frm", "TjkSel_frm");
}

} // namespace
} // namespace mwtest
