// A stop wherever it falls in a start or a resume of the test pages that
// move the motor: at a 9600-baud pace, the page's Stop button or Shift
// pressed while the k-th request since the start's click is on the wire
// (for every k of the start and a little past it). The wire must show a
// stop word after the press and, from the first stop word on, nothing that
// only a start sends; the motor must stand and still stand 2 s later. The
// same start left alone turns the motor. What a stop sends and what only a
// start sends are this file's own tables, from the command table's rows.
#include "person.h"
#include "programrun.h"
#include "wirelog.h"

#include "mainwin/mdimain.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

using apptest::Kind;
using apptest::ProgramRun;
namespace person = testsupport::person;

std::string Str(const QString& s) {
    return s.toStdString();
}

// The program of `kind` against the simulator at a 9600-baud pace, its
// clock in real time; with `program`, the automatic start opens program
// operation with that program (written into `dir`). Null, with a failure,
// when it does not come up.
std::unique_ptr<ProgramRun> StartAt9600(const Kind& kind, const QTemporaryDir* dir = nullptr,
                                        const QByteArray& program = {}) {
    auto run = std::make_unique<ProgramRun>(kind);
    run->baud = 9600;
    run->clockFactor = 1.0; // the line's pace is real time
    if (!program.isEmpty()) {
        const QString path = dir ? dir->filePath(QStringLiteral("run.prg")) : QString();
        QFile f(path);
        if (!dir || !dir->isValid() || !f.open(QIODevice::WriteOnly) ||
            f.write(program) != program.size()) {
            ADD_FAILURE() << "the program file cannot be written";
            return nullptr;
        }
        run->autoope = "1\r\n" + path.toLatin1() + "\r\n";
    }
    QString why;
    if (!run->Start(&why)) {
        ADD_FAILURE() << Str(why);
        return nullptr;
    }
    return run;
}

// Questions (the test modes') answered with Return as they come, by `answer`.
void AnswerQuestions(QTimer& answer) {
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            person::Activate(box);
            person::Key(Qt::Key_Return);
        }
    });
    answer.start(20);
}

// A page that starts a motion: its Test menu item, its start and Stop
// buttons, what is typed into its entries first, and whether its Stop
// holds what it began (a start then resumes it). A positioning move is
// made long and slow (46 s), so that it cannot run to its end unseen; the
// step feed's longest is 3 s.
struct Typed {
    const char* entry;
    const char* text;
};
struct Page {
    const char* window;
    int item;
    const char* start;
    const char* stop;
    std::vector<Typed> typed;
    bool holds;
};
const Page kJog{"jogope_frm", 0, "Command2(0)", "Command1(0)", {}, false};
const Page kPos{
    "posope_frm", 1, "Command1(0)", "Command1(2)", {{"Text1", "10"}, {"Text3", "999999"}}, true};
const Page kStep{"stepsend_frm", 5, "Command1(0)", "Command1(1)", {{"Text1", "30"}}, true};

enum class How { Button, Shift };

struct Case {
    Kind kind;
    const Page* page;
    How how;
    bool resume;    // the stop falls in the resume of a held motion
    bool stopSends; // false: the page's Stop sends nothing on this type
};

// Requests as the wire shows them: command, a blank, the data field.
using Frame = QString;

// The signal word a page forces (command A1, data number 00).
bool SignalWord(const Frame& f) {
    return f.startsWith(QLatin1String("A1 00")) && f.size() == 5 + 8;
}
quint32 SignalOf(const Frame& f) {
    return f.mid(5).toUInt(nullptr, 16);
}
// The bits a stop may raise: the hold (24) and the bit that goes with it (17).
constexpr quint32 kHoldBits = (1u << 24) | (1u << 17);

// What a stop sends: the signal word (with no bit rising but the hold),
// the JOG speed written 0, and the stop of the move.
bool StopWord(const Page& p, const Frame& f) {
    if (SignalWord(f))
        return true;
    if (&p == &kJog)
        return f == QLatin1String("A0 110000");
    return f.startsWith(QLatin1String("A0 13"));
}

// What only a start or a resume sends: its settings and the limits it
// reads, the parameters it reads and writes, the move and feed rows, the
// ready read, a speed other than 0.
bool StartOnly(const Frame& f) {
    static const char* const heads[] = {"A0 10", "A0 12", "A0 14", "A0 15", "84 ",
                                        "05 ",   "12 80", "2A 03", "2A 04", "2A 06",
                                        "2A 07", "2A 08", "2A 0C"};
    for (const char* h : heads)
        if (f.startsWith(QLatin1String(h)))
            return true;
    return f.startsWith(QLatin1String("A0 11")) && f != QLatin1String("A0 110000");
}

// A test against the simulator at a 9600-baud pace: the program's run, the
// questions answered while it goes, the frame hook taken off at the end.
template <class Param> class AtLinePace : public ::testing::TestWithParam<Param> {
  protected:
    void TearDown() override {
        if (run)
            run->Amp().SetFrameHook({});
        answer.stop();
        run.reset();
    }
    std::unique_ptr<ProgramRun> run;
    QTimer answer;
};

class StopWords : public AtLinePace<Case> {
  protected:
    bool Start() {
        const Case& c = GetParam();
        run = StartAt9600(c.kind);
        if (!run)
            return false;
        AnswerQuestions(answer);
        mainwin::mdimain_frm* main = run->Main();
        QAction* entry = main->Item(0, 7 - 1);
        QAction* item = main->Item(7, c.page->item);
        if (!entry || !item || !item->isEnabled() ||
            !person::ChooseByMouse(main->menuBar(), entry, item) ||
            !QTest::qWaitFor([&] { return Amp().TestState(0).mode != '0'; }, 30000)) {
            ADD_FAILURE() << "the Test menu's item does not enter test operation";
            return false;
        }
        page = platform::WindowFind(QLatin1String(c.page->window));
        start = Button(c.page->start);
        stop = Button(c.page->stop);
        if (!page || !start || !stop) {
            ADD_FAILURE() << "the page or its buttons are missing";
            return false;
        }
        // Type 7's positioning takes its own items (the amplifier's point
        // table): its move is left as the page sets it.
        const bool ownItems = c.page == &kPos && c.kind.type == 7;
        for (const Typed& t : ownItems ? std::vector<Typed>{} : c.page->typed) {
            auto* box = page->findChild<QLineEdit*>(QLatin1String(t.entry));
            if (!box) {
                ADD_FAILURE() << "the page has no " << t.entry;
                return false;
            }
            person::Click(box);
            person::Key(Qt::Key_A, Qt::ControlModifier);
            person::Type(QLatin1String(t.text));
            person::Key(Qt::Key_Tab);
            if (box->text() != QLatin1String(t.text)) {
                ADD_FAILURE() << t.entry << " holds " << Str(box->text());
                return false;
            }
        }
        return Quiet();
    }

    sim::AmpSim& Amp() { return run->Amp(); }
    QAbstractButton* Button(const char* name) const {
        return page ? page->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
    }

    // The requests on the wire since `from` (a log position).
    std::vector<Frame> Frames(size_t from = 0) const {
        return testsupport::WireFrames(run->Amp(), from);
    }
    size_t LogSize() const { return run->Amp().Log().size(); }

    // The page's start, or its stop, as a person presses it.
    void PressStart() { person::Click(start); }
    void PressStop() {
        if (GetParam().how == How::Shift) {
            // Shift goes to the page that has the keyboard.
            person::Key(Qt::Key_Shift, Qt::ShiftModifier);
        } else {
            person::Click(stop);
        }
    }

    // Lets events run until the motor stands: true when it does. A page's
    // own polls go on meanwhile.
    bool Stands(int ms = 30000) {
        return QTest::qWaitFor([&] { return Amp().TestState(0).vel == 0.0; }, ms);
    }
    // No request of the page's but its polls for a while: its handlers are
    // over.
    bool Quiet() {
        QTest::qWait(400);
        return true;
    }

    // The start pressed, and its stop at the k-th request after the
    // start's press: the stop is pressed during that request's wait, as the
    // link lets events run. (The pointer is brought over the start first:
    // what polls meanwhile comes before the press and is not counted.)
    void PressStartStopAt(int k) {
        person::MoveTo(start, start->rect().center());
        auto count = std::make_shared<std::atomic<int>>(0);
        auto pressed = std::make_shared<std::atomic<bool>>(false);
        run->Amp().SetFrameHook([this, k, count, pressed](const sim::LogEntry&) {
            if (*pressed && ++*count == k)
                QMetaObject::invokeMethod(
                    qApp, [this] { PressStop(); }, Qt::QueuedConnection);
        });
        *pressed = true;
        person::Press(start, start->rect().center());
        person::Release(start, start->rect().center());
    }

    // What the wire shows from `from` on: a stop word after the k-th
    // request (the one during which the stop was pressed), and after the
    // first one nothing that only a start sends, and no signal bit rising
    // but the hold. `before`: the signal word in force as the try began.
    void CheckWire(size_t from, int k, std::optional<quint32> before, const std::string& where) {
        const Case& c = GetParam();
        const std::vector<Frame> f = Frames(from);
        QStringList shown;
        for (const Frame& x : f)
            shown << x;
        const std::string all = Str(shown.join(QStringLiteral(" | ")));
        std::optional<quint32> word = before;
        qsizetype first = -1;
        for (qsizetype i = 0; i < qsizetype(f.size()); ++i) {
            const Frame& x = f[size_t(i)];
            if (first < 0) {
                if (c.stopSends && StopWord(*c.page, x) &&
                    (!SignalWord(x) || !word || (SignalOf(x) & ~*word & ~kHoldBits) == 0) && i >= k)
                    first = i;
            } else {
                EXPECT_FALSE(StartOnly(x)) << where << ": " << Str(x) << " after the stop's "
                                           << Str(f[size_t(first)]) << ": " << all;
                if (SignalWord(x) && word) {
                    EXPECT_EQ(SignalOf(x) & ~*word & ~kHoldBits, 0u)
                        << where << ": the signal word " << Str(x) << " after the stop's "
                        << Str(f[size_t(first)]) << ": " << all;
                }
            }
            if (SignalWord(x))
                word = SignalOf(x);
        }
        if (c.stopSends) {
            EXPECT_GE(first, 0) << where << ": no stop word: " << all;
        }
    }

    std::optional<quint32> SignalNow() const {
        std::optional<quint32> w;
        for (const Frame& x : Frames())
            if (SignalWord(x))
                w = SignalOf(x);
        return w;
    }

    QWidget* page = nullptr;
    QAbstractButton* start = nullptr;
    QAbstractButton* stop = nullptr;
};

TEST_P(StopWords, AStopAtAnyRequestOfAStartHoldsOrEndsTheMotion) {
    const Case& c = GetParam();
    ASSERT_TRUE(Start());
    sim::AmpSim& amp = Amp();
    // Undisturbed, the start turns the motor: how many requests it makes
    // before the motor turns tells where its stops are tried.
    auto turns = [&](double pos) {
        return QTest::qWaitFor(
            [&] {
                const sim::TestOp t = amp.TestState(0);
                return t.vel != 0.0 || t.pos != pos;
            },
            30000);
    };
    size_t at = LogSize();
    PressStart();
    ASSERT_TRUE(turns(amp.TestState(0).pos)) << "the start does not turn the motor";
    int requests = int(Frames(at).size());
    // A stop the page has holds what the start began, else ends it.
    if (c.stopSends) {
        PressStop();
        ASSERT_TRUE(Stands()) << "the Stop does not stop the motor";
    } else {
        ASSERT_TRUE(Stands(60000)) << "the feed does not end";
    }
    ASSERT_TRUE(Quiet());
    if (!c.resume && c.page->holds && c.stopSends) {
        // A second Stop ends what the first held: the tries start afresh.
        PressStop();
        ASSERT_TRUE(Stands());
        ASSERT_TRUE(Quiet());
    }
    if (c.resume) {
        // The resume of the held motion.
        at = LogSize();
        PressStart();
        ASSERT_TRUE(turns(amp.TestState(0).pos)) << "the resume does not turn the motor";
        requests = int(Frames(at).size());
        PressStop();
        ASSERT_TRUE(Stands()) << "the Stop does not hold the resumed motion";
        ASSERT_TRUE(Quiet());
    }
    ASSERT_GT(requests, 0);
    for (int k = 1; k <= requests + 2 && !HasFailure(); ++k) {
        const std::string where = "stop at request " + std::to_string(k);
        SCOPED_TRACE(where);
        const std::optional<quint32> before = SignalNow();
        at = LogSize();
        PressStartStopAt(k);
        // A stop ends or holds at once; a motion left running would go on
        // for far longer than this (JOG for ever, positioning 46 s).
        ASSERT_TRUE(Stands(c.page == &kStep ? 30000 : 15000))
            << "the motor turns after the stop: "
            << Str(QStringList(Frames(at).begin(), Frames(at).end()).join(" | "));
        amp.SetFrameHook({});
        ASSERT_TRUE(Quiet());
        const double pos = amp.TestState(0).pos;
        QTest::qWait(2000);
        const sim::TestOp later = amp.TestState(0);
        EXPECT_EQ(later.vel, 0.0) << "the motor turns 2 s after the stop";
        EXPECT_EQ(later.pos, pos) << "the motor moved in the 2 s after the stop";
        CheckWire(at, k, before, where);
        if (!c.resume && c.page->holds) {
            // What the stop held is ended by a second Stop, so that the
            // next start is a fresh one.
            PressStop();
            ASSERT_TRUE(Stands());
            ASSERT_TRUE(Quiet());
        }
    }
}

// Stop pressed while the start's click waits its turn behind the page's own
// poll, and let go only after that poll's reply: the start's click is held,
// the Stop's press acts at once, its release comes later. The stop must act
// (its word on the wire) and the start send nothing of its motion after it;
// the motor stands. Before, the held click was played back while Stop was
// still down: the focus went to the start's button, the Stop's release then
// made no click, and the start ran the motor.
class StopHeldDown : public StopWords {};

TEST_P(StopHeldDown, AStopHeldDownWhileTheStartWaitsItsTurnEndsIt) {
    const Case& c = GetParam();
    ASSERT_TRUE(Start());
    sim::AmpSim& amp = Amp();
    for (int attempt = 0; attempt < 3 && !HasFailure(); ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        const size_t at = LogSize();
        auto armed = std::make_shared<std::atomic<bool>>(true);
        auto released = std::make_shared<std::atomic<bool>>(false);
        // The next request is one of the page's polls (nothing else asks):
        // the presses come while it waits for its reply.
        amp.SetFrameHook([this, armed, released](const sim::LogEntry&) {
            if (!armed->exchange(false))
                return;
            QMetaObject::invokeMethod(
                qApp,
                [this, released] {
                    const QPoint s = start->rect().center(), t = stop->rect().center();
                    person::Press(start, s);
                    person::Release(start, s);
                    person::Press(stop, t);
                    QTimer::singleShot(150, qApp, [this, released, t] {
                        person::Release(stop, t);
                        *released = true;
                    });
                },
                Qt::QueuedConnection);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return released->load(); }, 30000));
        amp.SetFrameHook({});
        const bool stopped = QTest::qWaitFor(
            [&] {
                for (const Frame& f : Frames(at))
                    if (StopWord(*c.page, f))
                        return true;
                return false;
            },
            15000);
        EXPECT_TRUE(stopped) << "the Stop held down sent no stop word: "
                             << Str(QStringList(Frames(at).begin(), Frames(at).end()).join(" | "));
        ASSERT_TRUE(Stands(15000)) << "the motor turns after the stop";
        ASSERT_TRUE(Quiet());
        const double pos = amp.TestState(0).pos;
        QTest::qWait(2000);
        EXPECT_EQ(amp.TestState(0).vel, 0.0) << "the motor turns 2 s after the stop";
        EXPECT_EQ(amp.TestState(0).pos, pos) << "the motor moved in the 2 s after the stop";
        // The stop's own word is the page's as it stands when nothing
        // runs: no word before it to compare its bits with.
        CheckWire(at, 0, std::nullopt, "stop held down");
        if (c.page->holds) {
            PressStop();
            ASSERT_TRUE(Stands());
            ASSERT_TRUE(Quiet());
        }
    }
}

std::vector<Case> Cases() {
    std::vector<Case> out;
    const Kind kinds[] = {{1, 0}, {3, 0}, {7, 0}, {14, 0}, {14, 2}};
    for (const Kind& k : kinds)
        for (const Page* p : {&kJog, &kPos, &kStep})
            for (How how : {How::Button, How::Shift})
                for (bool resume : {false, true}) {
                    if (resume && !p->holds)
                        continue;
                    // The older step feed's Stop sends nothing: its feed
                    // runs to its end (and there is nothing to resume).
                    const bool sends = !(p == &kStep && (k.type == 3 || k.type == 8));
                    if (!sends && (resume || how == How::Shift))
                        continue;
                    out.push_back({k, p, how, resume, sends});
                }
    return out;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& i) {
    const Case& c = i.param;
    return Str(c.kind.Name()) + "_" +
           (c.page == &kJog   ? "jog"
            : c.page == &kPos ? "positioning"
                              : "stepfeed") +
           (c.resume ? "_resume" : "_start") + (c.how == How::Shift ? "_shift" : "_stop");
}

INSTANTIATE_TEST_SUITE_P(Pages, StopWords, ::testing::ValuesIn(Cases()), CaseName);

// The Stop button on a fresh start, where the page's Stop sends words.
std::vector<Case> HeldDownCases() {
    std::vector<Case> out;
    for (const Case& c : Cases())
        if (!c.resume && c.how == How::Button && c.stopSends)
            out.push_back(c);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Pages, StopHeldDown, ::testing::ValuesIn(HeldDownCases()), CaseName);

} // namespace

namespace {

// A start by the keyboard: Space pressed on the page's Start, Shift while
// it is down, then Space let go. (JOG's direction buttons run while held;
// the positioning and step-feed stops take the keyboard from the start, so
// its release clicks nothing there.) The stop came after the press: the start
// sends nothing that only a start sends, and the motor stands.
struct KeyCase {
    Kind kind;
    const char* window;
    int item;          // of the Test menu; -1: the window opens by itself
    const char* start; // the start button
};

class StartByKey : public AtLinePace<KeyCase> {};

TEST_P(StartByKey, ShiftWhileSpaceIsDownKeepsTheStartFromRunning) {
    const KeyCase& c = GetParam();
    // Program operation opens by the automatic start, with its program.
    QTemporaryDir dir;
    run =
        StartAt9600(c.kind, &dir,
                    c.item < 0 ? QByteArray("SPN(1000)\r\nMOV(20000)\r\nSTOP\r\n") : QByteArray());
    ASSERT_TRUE(run);
    AnswerQuestions(answer);
    mainwin::mdimain_frm* main = run->Main();
    if (c.item >= 0) {
        QAction* entry = main->Item(0, 7 - 1);
        QAction* item = main->Item(7, c.item);
        ASSERT_TRUE(entry && item && item->isEnabled());
        ASSERT_TRUE(person::ChooseByMouse(main->menuBar(), entry, item));
        ASSERT_TRUE(QTest::qWaitFor([&] { return run->Amp().TestState(0).mode != '0'; }, 30000));
    }
    QWidget* page = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (page = platform::WindowFind(QLatin1String(c.window))) != nullptr; }, 30000));
    auto* start = page->findChild<QAbstractButton*>(QLatin1String(c.start));
    ASSERT_TRUE(start);
    QTest::qWait(400);
    ASSERT_TRUE(person::Activate(main));
    start->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == start; }, 5000));
    sim::AmpSim& amp = run->Amp();
    const size_t from = amp.Log().size();
    QWindow* win = person::KeyWindow();
    ASSERT_TRUE(win);
    QTest::keyPress(win, Qt::Key_Space);
    QTest::keyClick(win, Qt::Key_Shift, Qt::ShiftModifier);
    // The start keeps the keyboard: its release is its click.
    ASSERT_EQ(QApplication::focusWidget(), start);
    QTest::keyRelease(win, Qt::Key_Space);
    QTest::qWait(2500);
    QStringList sent;
    const std::vector<sim::LogEntry> log = amp.Log();
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].kind == sim::LogEntry::Frame)
            sent << QString::fromLatin1(log[i].cmd + ' ' + log[i].data);
    for (const QString& f : sent)
        EXPECT_FALSE(StartOnly(f)) << Str(f) << " went out: " << Str(sent.join(" | "));
    const sim::TestOp t = amp.TestState(0);
    EXPECT_EQ(t.vel, 0.0) << "the motor turns: " << Str(sent.join(" | "));
    EXPECT_FALSE(t.moving) << "a move runs: " << Str(sent.join(" | "));
    // The same keys without the Shift start it.
    start->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == start; }, 5000));
    const double pos = amp.TestState(0).pos;
    QTest::keyClick(win, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const sim::TestOp n = amp.TestState(0);
            return n.vel != 0.0 || n.moving || n.pos != pos;
        },
        30000))
        << "Space does not start the page: " << [&] {
               QStringList more;
               const std::vector<sim::LogEntry> l = amp.Log();
               for (size_t i = log.size(); i < l.size(); ++i)
                   if (l[i].kind == sim::LogEntry::Frame)
                       more << QString::fromLatin1(l[i].cmd + ' ' + l[i].data);
               return Str(sent.join(" | ") + " || " + more.join(" | "));
           }();
}

const KeyCase kKeyCases[] = {
    {{5, 0}, "prgope_frm", -1, "Command1(0)"},
    {{1, 0}, "prgope_frm", -1, "Command1(0)"},
};

INSTANTIATE_TEST_SUITE_P(Pages, StartByKey, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& i) {
                             return Str(i.param.kind.Name()) + "_" + i.param.window;
                         });

} // namespace

namespace {

// Forced output at a 9600-baud pace: ON, then OFF d ms later; and OFF
// pressed while ON's own write is on the wire. The last write of the
// signal on the wire is OFF and the amplifier's output is off: no press is
// lost, and an ON never goes out after the OFF pressed after it.
struct OutCase {
    Kind kind;
    int delayMs; // -1: OFF during ON's write
};

class ForcedOutput : public AtLinePace<OutCase> {};

TEST_P(ForcedOutput, TheLastPressIsTheLastWord) {
    const OutCase& c = GetParam();
    run = StartAt9600(c.kind);
    ASSERT_TRUE(run);
    AnswerQuestions(answer);
    mainwin::mdimain_frm* main = run->Main();
    ASSERT_TRUE(person::ChooseByMouse(main->menuBar(), main->Item(0, 7 - 1), main->Item(7, 3)));
    sim::AmpSim& amp = run->Amp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return amp.TestState(0).mode == '4'; }, 30000));
    QWidget* page = platform::WindowFind(QStringLiteral("doout_frm"));
    ASSERT_TRUE(page);
    auto* on = page->findChild<QAbstractButton*>(QStringLiteral("Command2(0)"));
    auto* off = page->findChild<QAbstractButton*>(QStringLiteral("Command2(1)"));
    auto* sig = page->findChild<QAbstractButton*>(QStringLiteral("Option1(0)"));
    ASSERT_TRUE(on && off && sig);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sig->isVisible(); }, 30000));
    person::Click(sig, QPoint(8, sig->height() / 2));
    QTest::qWait(300);
    const bool older = c.kind.type <= 4 || c.kind.type == 8;
    // The forced writes (command A2, data number 20 on): the first output
    // or the first output word.
    auto writes = [&] {
        QStringList out;
        for (const sim::LogEntry& e : amp.Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == "A2" && e.data.startsWith("20"))
                out << QString::fromLatin1(e.data);
        return out;
    };
    auto isOn = [&] {
        const sim::TestOp t = amp.TestState(0);
        return older ? t.outOn[0] : (t.outWord[0] & 1u) != 0;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        amp.ClearLog();
        if (c.delayMs < 0) {
            auto pressed = std::make_shared<std::atomic<bool>>(false);
            amp.SetFrameHook([off, pressed](const sim::LogEntry& e) {
                if (e.cmd == "A2" && !*pressed) {
                    *pressed = true;
                    QMetaObject::invokeMethod(
                        qApp, [off] { person::Click(off); }, Qt::QueuedConnection);
                }
            });
            person::Click(on);
        } else {
            person::Click(on);
            QTest::qWait(c.delayMs);
            person::Click(off);
        }
        // Each goes out within an exchange or two; the poll goes on.
        QTest::qWait(1500);
        amp.SetFrameHook({});
        const QStringList w = writes();
        ASSERT_FALSE(w.isEmpty()) << "nothing was written";
        const QString last = w.last();
        EXPECT_TRUE(older ? last.endsWith(QLatin1String("0000"))
                          : (last.right(8).toUInt(nullptr, 16) & 1u) == 0)
            << "the last write is not OFF: " << Str(w.join(" | "));
        EXPECT_FALSE(isOn()) << "the output stays on: " << Str(w.join(" | "));
        EXPECT_TRUE(w.size() >= 2) << "a press was lost: " << Str(w.join(" | "));
    }
}

const OutCase kOutCases[] = {
    {{1, 0}, -1}, {{1, 0}, 50}, {{1, 0}, 300}, {{1, 0}, 800},
    {{5, 0}, -1}, {{5, 0}, 50}, {{5, 0}, 300}, {{5, 0}, 800},
};

INSTANTIATE_TEST_SUITE_P(Pages, ForcedOutput, ::testing::ValuesIn(kOutCases),
                         [](const ::testing::TestParamInfo<OutCase>& i) {
                             return Str(i.param.kind.Name()) + "_" +
                                    (i.param.delayMs < 0 ? std::string("during")
                                                         : std::to_string(i.param.delayMs) + "ms");
                         });

} // namespace

namespace {

// The program operation page, once it is up (nullptr after 30 s).
QWidget* ProgramPage() {
    QWidget* page = nullptr;
    QTest::qWaitFor(
        [&] { return (page = platform::WindowFind(QStringLiteral("prgope_frm"))) != nullptr; },
        30000);
    return page;
}

// A program run at a 9600-baud pace beside the status monitor: a click on
// the monitor's Clear during the run acts (its request goes out) or is
// refused with the busy note "0210", within two requests of the click,
// never held for the run; the monitor reads every one of its items during
// the run, each as often as the others (whole passes).
TEST(ProgramRun, AClickDuringTheRunActsOrIsRefusedAtOnceAndTheMonitorKeepsWholePasses) {
    QTemporaryDir dir;
    auto run = StartAt9600(Kind{5, 0}, &dir,
                           "SPN(100)\r\nMOV(40000)\r\nSPN(120)\r\nMOV(-40000)\r\nSPN(100)\r\n"
                           "MOV(40000)\r\nSPN(120)\r\nMOV(-40000)\r\nSTOP\r\n");
    ASSERT_TRUE(run);
    QTimer answer;
    AnswerQuestions(answer);
    mainwin::mdimain_frm* main = run->Main();
    QWidget* page = ProgramPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(person::ChooseByMouse(main->menuBar(), main->Item(0, 3 - 1), main->Item(3, 0)));
    QWidget* monitor = platform::WindowFind(QStringLiteral("monidsp_frm"));
    ASSERT_TRUE(monitor);
    main->Area()->tileSubWindows();
    auto* clear = monitor->findChild<QAbstractButton*>(QStringLiteral("Command1(1)"));
    auto* start = page->findChild<QAbstractButton*>(QStringLiteral("Command1(0)"));
    ASSERT_TRUE(clear && start);
    QTest::qWait(1000);
    sim::AmpSim& amp = run->Amp();
    // The monitor's items alone, as they are read before the run.
    auto items = [&](size_t from, size_t to) {
        std::map<QByteArray, int> n;
        const std::vector<sim::LogEntry> log = amp.Log();
        for (size_t i = from; i < std::min(to, log.size()); ++i)
            if (log[i].kind == sim::LogEntry::Frame && log[i].cmd == "09" &&
                log[i].data.size() == 2 && log[i].data[0] >= '8')
                ++n[log[i].data];
        return n;
    };
    const size_t before = amp.Log().size();
    QTest::qWait(1500);
    const std::map<QByteArray, int> alone = items(before, amp.Log().size());
    ASSERT_GT(alone.size(), 1u) << "the monitor reads no items";
    // The click on Clear while the monitor reads an item beside the run,
    // once the run has made its second move.
    auto clickedAt = std::make_shared<std::atomic<long>>(-1);
    auto moves = std::make_shared<std::atomic<int>>(0);
    auto clicked = std::make_shared<std::atomic<bool>>(false);
    amp.SetFrameHook([&amp, clear, clickedAt, moves, clicked](const sim::LogEntry& e) {
        if (e.cmd == "A0" && e.data.startsWith("12"))
            ++*moves;
        if (*moves >= 2 && e.cmd == "09" && !clicked->exchange(true))
            QMetaObject::invokeMethod(
                qApp,
                [&amp, clear, clickedAt] {
                    *clickedAt = long(amp.Log().size());
                    person::Click(clear);
                },
                Qt::QueuedConnection);
    });
    const size_t runFrom = amp.Log().size();
    const qsizetype notesBefore = run->msgs.Numbers().count(QStringLiteral("0210"));
    person::Click(start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return start->isEnabled(); }, 60000))
        << "the run does not end";
    const size_t runTo = amp.Log().size();
    amp.SetFrameHook({});
    ASSERT_GE(*clickedAt, 0) << "the monitor read nothing after the run's second move";
    // What the click did: its request, or the note.
    const std::vector<sim::LogEntry> log = amp.Log();
    long acted = -1;
    for (size_t i = size_t(*clickedAt); i < log.size(); ++i)
        if (log[i].kind == sim::LogEntry::Frame && log[i].cmd == "89") {
            acted = long(i);
            break;
        }
    const bool refused = run->msgs.Numbers().count(QStringLiteral("0210")) > notesBefore;
    EXPECT_TRUE(acted >= 0 || refused) << "the click did nothing";
    if (acted >= 0 && !refused) {
        int between = 0;
        for (long i = *clickedAt; i < acted; ++i)
            between += log[size_t(i)].kind == sim::LogEntry::Frame;
        EXPECT_LE(between, 2) << "the click acted " << between << " requests late";
    }
    // Every item of the monitor was read during the run, each as often as
    // the others (within one pass).
    const std::map<QByteArray, int> during = items(runFrom, runTo);
    int lo = INT_MAX, hi = 0;
    for (const auto& [item, n] : alone) {
        const auto it = during.find(item);
        const int got = it == during.end() ? 0 : it->second;
        lo = std::min(lo, got);
        hi = std::max(hi, got);
    }
    EXPECT_GT(lo, 0) << "an item of the monitor went unread during the run";
    EXPECT_LE(hi - lo, 1) << "the monitor's passes were cut: items read " << lo << " to " << hi
                          << " times";
    answer.stop();
}

// File > Open chosen by mouse while a program runs: the run goes on to its
// end, every move of it on the wire, and no file dialog comes up halfway
// through (a file is opened between runs); the choice is refused with the
// busy note. Once the run has ended the same choice brings the dialog.
TEST(ProgramRun, FileOpenDuringTheRunIsRefusedAndTheRunGoesOn) {
    QTemporaryDir dir;
    auto run = StartAt9600(Kind{5, 0}, &dir,
                           "SPN(100)\r\nMOV(40000)\r\nSPN(120)\r\nMOV(-40000)\r\nSPN(100)\r\n"
                           "MOV(40000)\r\nSTOP\r\n");
    ASSERT_TRUE(run);
    QTimer answer;
    AnswerQuestions(answer);
    mainwin::mdimain_frm* main = run->Main();
    QWidget* page = ProgramPage();
    ASSERT_TRUE(page);
    auto* start = page->findChild<QAbstractButton*>(QStringLiteral("Command1(0)"));
    ASSERT_TRUE(start);
    sim::AmpSim& amp = run->Amp();
    auto moves = [&amp](size_t from) {
        int n = 0;
        const std::vector<sim::LogEntry> log = amp.Log();
        for (size_t i = from; i < log.size(); ++i)
            n += log[i].kind == sim::LogEntry::Frame && log[i].cmd == "A0" &&
                 log[i].data.startsWith("12");
        return n;
    };
    QAction* file = main->Item(0, 0);
    QAction* open = main->Item(1, 0);
    // A dialog up while the run goes is a fault: noted, and shut so that
    // the run can go on.
    bool dialogDuringRun = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialogDuringRun = true;
            d->reject();
        }
    });
    watch.start(10);
    // The menu chosen by mouse once the run has made its first move, while
    // the run goes (the test's own code runs only after the run's handler).
    auto chosen = std::make_shared<std::atomic<int>>(0); // 1 asked, 2 menu open, 3 clicked
    amp.SetFrameHook([main, file, open, chosen](const sim::LogEntry& e) {
        if (e.cmd == "A0" && e.data.startsWith("12") && *chosen == 0) {
            *chosen = 1;
            QMetaObject::invokeMethod(
                qApp,
                [main, file, open, chosen] {
                    QMenu* menu = person::OpenMenu(main->menuBar(), file);
                    if (!menu)
                        return;
                    *chosen = 2;
                    person::Click(menu, menu->actionGeometry(open).center());
                    *chosen = 3;
                },
                Qt::QueuedConnection);
        }
    });
    const size_t runFrom = amp.Log().size();
    const qsizetype notesBefore = run->msgs.Numbers().count(QStringLiteral("0210"));
    person::Click(start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *chosen > 0 && start->isEnabled(); }, 60000))
        << "the run does not end";
    amp.SetFrameHook({});
    watch.stop();
    ASSERT_EQ(*chosen, 3) << "the File menu did not open during the run";
    EXPECT_FALSE(dialogDuringRun) << "a file dialog came up halfway through the run";
    EXPECT_EQ(moves(runFrom), 3) << "the run did not make all its moves";
    EXPECT_GT(run->msgs.Numbers().count(QStringLiteral("0210")), notesBefore)
        << "File > Open during the run was not refused";
    person::DismissPopup();
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
        d->reject();
    // Between runs the same choice opens the dialog.
    QTimer shut;
    bool shown = false;
    QObject::connect(&shut, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            person::Activate(d);
            person::Key(Qt::Key_Escape);
        }
    });
    shut.start(20);
    ASSERT_TRUE(person::ChooseByMouse(main->menuBar(), file, open));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 10000))
        << "File > Open between runs brings no dialog";
    shut.stop();
    answer.stop();
}

} // namespace
