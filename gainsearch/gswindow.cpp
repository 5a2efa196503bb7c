/*
 * Runs the window in which a gain search is started, paused, stopped, written to the amplifier,
 * verified and left. The window passes itself to the engine as its `SearchIo`, so the engine sends
 * requests, draws progress and shows messages through the overrides here, and both work on the
 * same run state in `W`. Start runs inside its click handler, and the other buttons arrive nested
 * in its waits and change `W.GsState` for the search to notice. A close passes through
 * `closeEvent`, `Form_QueryUnload` and `Form_Unload` in that order, and the last may step the
 * gains back. A second small window lists the entries in which amplifier and result differ.
 */
#include "gainsearch/gswindow.h"

#include "gainsearch/gsmain.h"
#include "gainsearch/gsnumeric.h"
#include "gainsearch/gsstate.h"
#include "link/checks.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/gainprep.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "platform/animation.h"
#include "platform/caught.h"
#include "platform/msgbox.h"
#include "platform/waitrule.h"
#include "tuning/tunform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <utility>

namespace gainsearch {

namespace {

constexpr int kGswindowStyleOk = 0;
constexpr int kStyleOkCancel = 1;
constexpr int kGswindowStyleExclamation = 48;
// Styles add up: 49 is the exclamation style 48 plus the OK/Cancel style 1.
constexpr int kStyleExclOkCancel = 49;
// Must exceed the highest text index used below, which is 32.
constexpr int kGswindowTextSlots = 40;

// The parent widget owns the label and deletes it, so the pointers kept in the window's arrays are
// never freed by hand. The object name matters: `Verify` finds the cells of the mismatch list by
// it.
QLabel* GswindowMakeLabel(QWidget* p, const QString& name, int x, int y, int w, int h = 20) {
    auto* l = new QLabel(p);
    l->setObjectName(name);
    l->setGeometry(x, y, w, h);
    return l;
}

QPushButton* GswindowMakeButton(QWidget* p, const QString& name, int x, int y, int w, int h = 30) {
    auto* b = new QPushButton(p);
    b->setObjectName(name);
    b->setGeometry(x, y, w, h);
    return b;
}

// Value of one hexadecimal digit, 'A' giving 10, or -1 for any other character.
int GswindowHexDigit(char c) {
    const QByteArray b(1, c);
    bool ok = false;
    const int v = b.toInt(&ok, 16);
    return ok ? v : -1;
}

// Override cursors form a stack, and one restore takes off only the top one. The loop empties it,
// so the normal pointer is back however many busy calls came before.
void GswindowRestorePointer() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// A picture of the system folder; a missing or unreadable one is a run-time
// error of the window that shows it.
QPixmap Picture(const QString& file) {
    // The two strings are joined as they are, so `SysPath` has to end with a path separator.
    const QString path = sslink::Link().SysPath + file;
    QPixmap p;
    if (!QFile::exists(path))
        throw sslink::RunError(sslink::ErrFileNotFound, QStringLiteral("File not found: ") + path);
    if (!p.load(path))
        throw sslink::RunError(sslink::ErrBadFileFormat,
                               QStringLiteral("Invalid picture: ") + path);
    return p;
}

// Called from catch blocks, so a second `RunError`, raised while the message itself is fetched,
// must not leave it. The pointer is restored first, or the box would appear under a wait cursor.
void ShowRunError(const sslink::RunError& e) {
    GswindowRestorePointer();
    try {
        sslink::MsgShow(
            "0039", QStringLiteral(" %1 %2").arg(e.number()).arg(QString::fromStdString(e.what())),
            kGswindowStyleExclamation);
    } catch (const sslink::RunError&) {
        // Without the message file there is nothing more to say.
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The parameter write.

int Servowrite(const QByteArray& writemode, const QByteArray& dataNo, const QString& data) {
    // The format read here decides both whether the item may be written and how the text becomes a
    // field, so nothing is sent before this read has succeeded.
    QByteArray format, digits;
    if (sslink::DataRead("05", dataNo, format, digits).isEmpty())
        return 1;
    // Bit 3 of the first format digit marks a read-only item: 'A' is 10, binary 1010, and stops
    // here, while '2' goes on. The test for a negative value is needed because -1 has all bits set
    // and would make a character that is no hex digit look read-only. The caller gets 0, the same
    // answer as after a real write.
    if (format.isEmpty() ||
        (GswindowHexDigit(format[0]) >= 0 && (GswindowHexDigit(format[0]) & 8) != 0))
        return 0; // read-only
    // An empty field means that the text could not be turned into the item's format. The amplifier
    // has then not been sent a write.
    const QByteArray field = sslink::DataWriteField(format, data);
    if (field.isEmpty())
        return 1;
    // The payload is the data number, then the write mode, then the value field, in this order.
    sslink::SendCmd("84", dataNo + writemode + field);
    QByteArray r = sslink::RecvReply(5);
    // Both checks judge the reply, so that the alarm rise keeps its letter.
    int bad = sslink::ChkReply(QString(), r);
    if (sslink::AlarmRiseChk(r) != 0 || bad != 0)
        return 1;
    // Read back; the value is not compared.
    sslink::SendCmd("05", dataNo);
    r = sslink::RecvReply(13);
    bad = sslink::ChkReply(QString(), r);
    if (sslink::AlarmRiseChk(r) != 0 || bad != 0)
        return 1;
    // The last word is the alarm query: a write whose replies were all good still counts as failed
    // when this check does not pass.
    return sslink::AlarmPreChk("02 00") ? 0 : 1;
}

// ---------------------------------------------------------------------------
// The window.

gainsearch_frm::gainsearch_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    // Builds the widgets without texts; `Form_Load` fills them in by index. The numbers in the
    // object names follow the array indices, so a label that moves in its array needs its name and
    // its text slot moved too.
    setFixedSize(620, 450);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    for (int i = 0; i < 3; ++i)
        Label1[size_t(i)] =
            GswindowMakeLabel(this, QStringLiteral("Label1(%1)").arg(i), 12, 10 + 20 * i, 420);
    Animation1 = new platform::Animation(this);
    Animation1->setObjectName(QStringLiteral("Animation1"));
    Animation1->setGeometry(470, 8, 80, 56);
    Label3[17] = GswindowMakeLabel(this, QStringLiteral("Label3(17)"), 470, 64, 80);
    Label3[17]->setAlignment(Qt::AlignCenter);

    Label1[3] = GswindowMakeLabel(this, QStringLiteral("Label1(3)"), 12, 80, 200);
    // Each of the three progress rows joins `Label1(4 + i)`, `Label3(13 + i)` and `ProgressBar(i +
    // 1)`. The bar's name counts from 1 while its array counts from 0, so `ProgressBar3` is
    // element 2.
    for (int i = 0; i < 3; ++i) {
        const int y = 104 + 28 * i;
        Label1[size_t(4 + i)] =
            GswindowMakeLabel(this, QStringLiteral("Label1(%1)").arg(4 + i), 24, y, 96);
        Label3[size_t(13 + i)] =
            GswindowMakeLabel(this, QStringLiteral("Label3(%1)").arg(13 + i), 122, y, 10);
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("ProgressBar%1").arg(i + 1));
        bar->setGeometry(136, y, 300, 20);
        bar->setRange(0, 100);
        bar->setValue(0);
        ProgressBar[size_t(i)] = bar;
    }
    Label1[7] = GswindowMakeLabel(this, QStringLiteral("Label1(7)"), 24, 192, 96);
    Label3[16] = GswindowMakeLabel(this, QStringLiteral("Label3(16)"), 122, 192, 10);
    Label2 = GswindowMakeLabel(this, QStringLiteral("Label2"), 136, 192, 96);
    Label3[12] = GswindowMakeLabel(this, QStringLiteral("Label3(12)"), 240, 192, 96);
    Label6 = GswindowMakeLabel(this, QStringLiteral("Label6(0)"), 340, 192, 96);
    // Hidden until the first `TrialValue` call shows it.
    Label6->setVisible(false);
    Label7 = GswindowMakeLabel(this, QStringLiteral("Label7"), 24, 216, 410);
    Label7->setStyleSheet(QStringLiteral("color: #b00000"));

    Label1[8] = GswindowMakeLabel(this, QStringLiteral("Label1(8)"), 12, 248, 100);
    Label1[9] = GswindowMakeLabel(this, QStringLiteral("Label1(9)"), 120, 248, 200);
    // Each result row has its name in `Label3(r)`, its value in `Label4(r)` and a trailing text in
    // `Label3(6 + r)`. Row 5 starts at 272 + 24 * 5 = 392.
    for (int r = 0; r < 6; ++r) {
        const int y = 272 + 24 * r;
        Label3[size_t(r)] =
            GswindowMakeLabel(this, QStringLiteral("Label3(%1)").arg(r), 24, y, 160);
        Label4[size_t(r)] =
            GswindowMakeLabel(this, QStringLiteral("Label4(%1)").arg(r), 190, y, 90);
        Label4[size_t(r)]->setFrameShape(QFrame::Panel);
        Label4[size_t(r)]->setFrameShadow(QFrame::Sunken);
        Label4[size_t(r)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label3[size_t(6 + r)] =
            GswindowMakeLabel(this, QStringLiteral("Label3(%1)").arg(6 + r), 288, y, 60);
    }

    // The handlers capture `i` by value, since the loop variable is gone by the time a button is
    // clicked.
    for (int i = 0; i < 3; ++i) {
        Command1[size_t(i)] = GswindowMakeButton(this, QStringLiteral("Command1(%1)").arg(i), 470,
                                                 100 + 42 * i, 130, 34);
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
    }
    for (int i = 0; i < 2; ++i) {
        Command3[size_t(i)] = GswindowMakeButton(this, QStringLiteral("Command3(%1)").arg(i),
                                                 470 + 68 * i, 280, 62, 48);
        Command3[size_t(i)]->setIconSize(QSize(32, 32));
        connect(Command3[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command3_Click(i); }));
        Command2[size_t(i)] = GswindowMakeButton(this, QStringLiteral("Command2(%1)").arg(i),
                                                 360 + 120 * i, 404, 110, 32);
        connect(Command2[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command2_Click(i); }));
    }
    // Pause, Stop, Back and End of a running search only change the run
    // state, which the search reads between its requests: they act while it
    // waits on the amplifier. So does the close box.
    for (QPushButton* b : {Command1[1], Command1[2], Command2[0], Command2[1]})
        platform::ActsDuringWaits(b);
    platform::ClosesDuringWaits(this);
    // Nothing to write until a result is there, also when the opening stops
    // early.
    WriteVerify(false);
}

// Fills the window and reads what the search needs from the amplifier. False is returned when the
// display texts are missing or the window has been unloaded again. After a bad reply, unreadable
// saved gains or a run-time error the result is true, and the window stays with whatever was set
// up before.
bool gainsearch_frm::Form_Load() {
    SearchShared& s = Gs();
    sslink::SysState& sys = sslink::Sys();
    try {
        // Forgets how an earlier visit ended; only the Back button sets this to 0 again.
        s.GsBackFlag = -1;
        sslink::SetFormFont(this, 0);
        Texts = QStringList(kGswindowTextSlots);
        if (!sslink::DispTextLoad(Texts, QStringLiteral("6001"), QStringLiteral("61")))
            return false;
        setWindowTitle(Texts[1]);
        // Texts 9 and 10 are the faces of Start and Pause, which is why the labels take their
        // texts in two runs: 0 to 6 from 2 to 8, and 7 to 9 from 11 to 13.
        for (int i = 0; i <= 6; ++i)
            Label1[size_t(i)]->setText(Texts[i + 2]);
        for (int i = 7; i <= 9; ++i)
            Label1[size_t(i)]->setText(Texts[i + 4]);
        for (int i = 0; i <= 12; ++i)
            Label3[size_t(i)]->setText(Texts[i + 14]);
        // Four labels share the one text 27.
        for (int i = 13; i <= 16; ++i)
            Label3[size_t(i)]->setText(Texts[27]);
        Label3[17]->setText(Texts[28]);
        Command2[0]->setText(Texts[29]);
        Command2[1]->setText(sys.BtnText[3]);
        // The faces of Start, Pause and Stop.
        Command1[0]->setText(Texts[9]);
        Command1[1]->setText(Texts[10]);
        Command1[2]->setText(Texts[30]);
        sslink::FormCenter(this);

        W.GsState = GsReady;
        // Entry 6 starts as the limit. If a kept result is found further down, its loop over
        // entries 3 to 7 overwrites this value.
        W.GsGain[6] = s.wsc2_min; // the second start page's limit

        const QByteArray r = Ask("2D", "11", 13);
        const int bad = sslink::ChkReply(QString(), r);
        // The value takes characters 2 to 9 of the reply, so anything shorter than 10 cannot be
        // cut safely into a number.
        if (sslink::AlarmRiseChk(r) != 0 || bad != 0 || r.size() < 10)
            return true; // the window stays as far as it got
        // Eight hex digits are read as unsigned and then turned into a signed 32-bit number,
        // because a direct signed read would reject values from 80000000 up. The unit is a
        // ten-thousandth: 00003039 is 12345 and gives 1.2345, and FFFFFFFF is -1 and gives
        // -0.0001.
        W.GsJm = double(qint32(r.mid(2, 8).toUInt(nullptr, 16))) / 10000;

        WriteVerify(false);
        ResultLabels({});
        // Element 0 holds the inertia ratio and elements 1 to 5 the gains, so an empty element 1
        // means that no search result is kept.
        if (!sys.GsResult[1].isEmpty()) {
            // The kept result of the last search: shown and ready to write.
            ResultLabels({Fixed1(Num(sys.GsResult[0])), sys.GsResult[1], sys.GsResult[2],
                          sys.GsResult[3], sys.GsResult[4], sys.GsResult[5]});
            // Entry `e` sits in element `e - 2`: entry 3 in element 1, entry 7 in element 5.
            for (int e = 3; e <= 7; ++e)
                W.GsGain[size_t(e)] = Num(sys.GsResult[size_t(e - 2)]);
            W.GsInertiaRatio = Num(sys.GsResult[0]);
            WriteVerify(true);
        }
        // Without the saved gains `GsLoaded` is not set to 1 here and the two pictures are not
        // loaded.
        if (!Engine.SavedRead()) {
            Msg("0103", kGswindowStyleExclamation);
            return true;
        }
        Command3[0]->setIcon(Picture(QStringLiteral("27b04of.bmp")));
        Command3[1]->setIcon(Picture(QStringLiteral("27b05of.bmp")));
        // Set last, after the saved gains and both pictures have been read, so an error in any of
        // them skips it.
        s.GsLoaded = 1;
        if (sys.GsClosed == 1) {
            platform::WindowUnload(this);
            return false;
        }
    } catch (const sslink::RunError& e) {
        ShowRunError(e);
    }
    return true;
}

void gainsearch_frm::Form_Activate() {
    sslink::FileMenuEnable(0);
    ProgOpeItem(false);
}

// Start does not return until the search is over, and events run during its waits. The window can
// therefore be destroyed beneath this call, and the guarded pointer is what tells the catch block
// whether members may still be touched.
void gainsearch_frm::Command1_Click(int index) {
    QPointer<gainsearch_frm> self(this);
    try {
        if (index == 0) {
            Engine.Start();
        } else if (index == 1) {
            // Pausing only changes the state and the display; the search itself holds when it next
            // reads the state. Stop is disabled meanwhile, and the button takes the text for
            // resuming.
            if (W.GsState == GsRunning) {
                W.GsState = GsPaused;
                Command1[2]->setEnabled(false);
                Command1[1]->setText(Texts[32]);
                Animation1->Stop();
            } else if (W.GsState == GsPaused) {
                // Undoes each step of the pause, so the two branches have to be changed together.
                W.GsState = GsRunning;
                Command1[2]->setEnabled(true);
                Command1[1]->setText(Texts[10]);
                Animation1->Play();
            }
        } else if (index == 2 && W.GsState == GsRunning) {
            // The state changes before the message is shown, so the request already stands while
            // the box is open. The search is still on the call stack at this point and goes on
            // only once this handler has returned.
            W.GsState = GsStopAsked;
            for (int bar = 1; bar <= 3; ++bar)
                Progress(bar, 0);
            StartBack(true);
            AnimationEnd();
            Label7->clear();
            Msg("0095", kGswindowStyleOk);
        }
    } catch (const sslink::RunError& e) {
        if (!self)
            return;
        // The animation is stopped before the message, so it does not play on behind the box.
        Fail();
        ShowRunError(e);
        // Checked a second time because the message box runs events, in which the window may have
        // gone.
        if (self) {
            // A run that met the error ends; its gains go back as the close of
            // an ended run takes them.
            if (Running())
                W.GsState = GsEnding;
            platform::WindowUnload(this);
        }
    }
}

void gainsearch_frm::Fail() {
    Animation1->Stop();
    Animation1->Close();
}

// A run asked to stop still counts, since the search has not necessarily noticed yet. `GsEnding`
// does not count, so a close in that state is let through.
bool gainsearch_frm::Running() const {
    const int st = W.GsState;
    return st == GsRunning || st == GsStopAsked || st == GsPaused;
}

void gainsearch_frm::Command2_Click(int index) {
    // Without a search to end, Back and End close the window, and closing
    // may step the gains back: never inside another exchange's wait.
    if (!Running() && platform::RefusedDuringWait())
        return;
    // The flags are set before any close, because `Form_Unload` reads them: -1 clears the wizard's
    // texts, and 0 opens the second start page again.
    SearchShared& s = Gs();
    s.GsLoaded = 0;
    s.GsBackFlag = index == 0 ? 0 : -1;
    if (!Running()) {
        try {
            platform::WindowUnload(this);
        } catch (const sslink::RunError& e) {
            ShowRunError(e);
        }
    } else {
        // The run ends at its next check and then closes the window.
        W.GsState = GsEnding;
    }
}

void gainsearch_frm::Command3_Click(int index) {
    try {
        if (index == 0) {
            // These two amplifier types get an additional caution before the usual question.
            const int type = sslink::Sys().AmpType;
            if (type == 11 || type == 13)
                tuning::ShowWriteCaution();
            // Cancel is not without effect here: it calls `ExactRestore`, while OK writes the
            // result.
            const int a = Msg("0096", kStyleOkCancel);
            if (a == platform::IdOk)
                Engine.WriteResult();
            else if (a == platform::IdCancel)
                Engine.ExactRestore(false);
        } else {
            Verify();
        }
    } catch (const sslink::RunError& e) {
        ShowRunError(e);
    }
}

// Compares the amplifier's present values with the result and lists the differences. All six
// entries are read before anything is compared, and one failed read ends the check without a list.
void gainsearch_frm::Verify() {
    if (Msg("0098", kStyleOkCancel) != platform::IdOk)
        return;
    // Indexed by gain-table entry, so entry 8 needs nine elements and 0 to 2 stay unused.
    std::array<double, 9> held{};
    for (int e : {8, 3, 4, 5, 6, 7}) {
        QByteArray format, digits;
        const QString t = sslink::DataRead("05", sslink::GainNo(e), format, digits);
        if (t.isEmpty())
            return;
        held[size_t(e)] = Num(t);
    }
    struct Row {
        QString name, amp, result;
    };
    std::vector<Row> rows;
    // The comparison is exact, without a tolerance: a difference in the last digit is enough for a
    // row. Entry 8 is compared with the inertia ratio and not with a gain.
    if (held[8] != W.GsInertiaRatio)
        rows.push_back({Texts[14], Fixed1(held[8]), Fixed1(W.GsInertiaRatio)});
    // The name comes from the slot that also labels the result row: entry 5 uses text 17, as
    // `Label3(3)` does. With the ratio there can be at most 1 + 5 = 6 rows, which is what the list
    // has room for.
    for (int e = 3; e <= 7; ++e)
        if (held[size_t(e)] != W.GsGain[size_t(e)])
            rows.push_back(
                {Texts[15 + e - 3], PlainText(held[size_t(e)]), PlainText(W.GsGain[size_t(e)])});
    if (rows.empty()) {
        Msg("0099", kGswindowStyleOk);
        return;
    }
    QWidget* list = ShowForm(QStringLiteral("gainsearchmsg_frm"));
    if (!list)
        return;
    // Cells are numbered row by row, three to a row, so row 2, column 1 is `Label4(7)`. Rows not
    // needed are left untouched.
    for (size_t r = 0; r < rows.size(); ++r) {
        const QString base = QStringLiteral("Label4(%1)");
        const QString texts[3] = {rows[r].name, rows[r].amp, rows[r].result};
        for (int c = 0; c < 3; ++c)
            if (auto* l = list->findChild<QLabel*>(base.arg(3 * int(r) + c)))
                l->setText(texts[c]);
    }
}

// Refuses to close while a search runs, because the search is still using this window from inside
// the Start handler.
bool gainsearch_frm::Form_QueryUnload() {
    if (Running()) {
        W.GsState = GsEnding; // the run ends at its next check and closes the window
        return false;
    }
    return true;
}

// Settles the gains and the shared flags before the window goes, and returns whether it may go. A
// `RunError` is reported but does not set `cancel`, so an error alone does not keep the window
// open.
bool gainsearch_frm::Form_Unload() {
    SearchShared& s = Gs();
    sslink::SysState& sys = sslink::Sys();
    bool cancel = false;
    try {
        // The closing work has been done already and must not ask or restore a second time.
        if (sys.GsClosed == 1)
            return true;
        if (s.GsBackFlag == -1)
            sslink::WizTextClear();
        bool restore = false;
        // The state decides about the gains: an ended run restores them after a notice, a finished
        // one asks first, and a window that has only been opened leaves them alone.
        switch (W.GsState) {
        case GsRunning:
        case GsStopAsked:
        case GsPaused:
            Msg("0101", kGswindowStyleOk);
            cancel = !Command1[0]->isEnabled();
            W.GsState = GsEnding;
            break;
        case GsEnding:
            Msg("0101", kGswindowStyleOk);
            restore = true;
            break;
        case GsDone:
            if (Msg("0102", kStyleExclOkCancel) == platform::IdCancel)
                cancel = true;
            else
                restore = true;
            break;
        default:
            break;
        }
        // `Restore` returns nonzero on failure. This path returns before the Back page is shown,
        // so the sequence does not continue with gains that were only partly restored.
        if (restore && Engine.Restore() != 0) {
            // The gains did not all go back: the window closes, and says no
            // more than the link has said.
            GswindowRestorePointer();
            sys.GsClosed = 1;
            return true;
        }
        // `GsClosed` keeps a repeated close from going through the steps above again.
        if (!cancel) {
            GswindowRestorePointer();
            sys.GsClosed = 1;
            W.GsState = GsEnding;
        }
        if (s.GsBackFlag == 0)
            ShowForm(QStringLiteral("bfgainsearch2_frm"));
    } catch (const sslink::RunError& e) {
        ShowRunError(e);
    }
    return !cancel;
}

// `exchange` sets the flag and returns its old value, so several clicks on the close box during
// one wait queue a single close.
void gainsearch_frm::CloseAfterWaits() {
    if (std::exchange(closePending_, true))
        return;
    platform::AfterWaits(this, [this] {
        // Cleared before `close()`, since that call may find another wait and has to be able to
        // queue itself again.
        closePending_ = false;
        close();
    });
}

void gainsearch_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // A close that ends no running search (during the opening's reads, a
        // write or a verify) waits its turn: its closing may step the gains back.
        if (platform::InWait() && !Running()) {
            e->ignore();
            CloseAfterWaits();
            return;
        }
        // The order matters: `Form_Unload` shows messages and moves gains, so it may run only
        // after `Form_QueryUnload` has agreed, and `||` skips it otherwise.
        if (!Form_QueryUnload() || !Form_Unload()) {
            e->ignore();
            return;
        }
        // Program Operation on again only as the window goes: a closing
        // cancelled at "0102" keeps the window, and the item stays off.
        ProgOpeItemAfter(this);
        Animation1->Close();
        e->accept();
    });
}

// ---------------------------------------------------------------------------
// What the search uses of the window.

QByteArray gainsearch_frm::Ask(const QByteArray& cmd, const QByteArray& data, int length) {
    sslink::SendCmd(cmd, data);
    return sslink::RecvReply(length);
}

int gainsearch_frm::ChkReply(const QByteArray& reply) {
    return sslink::ChkReply(QString(), reply);
}

bool gainsearch_frm::AlarmRiseChk(const QByteArray& reply) {
    return sslink::AlarmRiseChk(reply) != 0;
}

int gainsearch_frm::Servowrite(int entry, const QString& text) {
    // The qualified name is required. Inside the class, plain `Servowrite` finds this two-argument
    // member and hides the free function. Writes of the search use mode "0".
    return ::gainsearch::Servowrite("0", sslink::GainNo(entry), text);
}

QByteArray gainsearch_frm::DataNo(int entry) {
    return sslink::GainNo(entry);
}

QString gainsearch_frm::DataRead(int entry) {
    QByteArray format, digits;
    // Format and digits are dropped; the search needs only the display text.
    return sslink::DataRead("05", sslink::GainNo(entry), format, digits);
}

QString gainsearch_frm::SigRead(const QByteArray& cmd, const QByteArray& data) {
    return sslink::SigRead(cmd, data, 13);
}

int gainsearch_frm::AmpType() {
    return sslink::Sys().AmpType;
}

// The search's checkpoints and its pause let events run as a reply's wait
// does, under the same rule: the search is a sequence that waits there.
void gainsearch_frm::Events() {
    // Clicks are handled in here, so the run state may have changed by the time this returns.
    platform::RunEventsAsWait();
}

void gainsearch_frm::WaitEvents() {
    platform::RunEventsAsWait(true);
}

void gainsearch_frm::Wait(double seconds) {
    Clock().Wait(seconds);
}

int gainsearch_frm::Msg(const char* number, int style) {
    return sslink::MsgShow(QString::fromLatin1(number), QString(), style);
}

void gainsearch_frm::Progress(int bar, int percent) {
    // Bars count from 1 and other numbers are ignored. The percentage is limited, so `Progress(3,
    // 120)` fills `ProgressBar[2]` to 100.
    if (bar >= 1 && bar <= 3)
        ProgressBar[size_t(bar - 1)]->setValue(std::clamp(percent, 0, 100));
}

void gainsearch_frm::TrialValue(double seconds) {
    Label6->setVisible(true);
    Label6->setText(PlainText(seconds));
}

void gainsearch_frm::FailureNote(bool failed) {
    // False clears the note, so the same call both shows and removes it.
    Label7->setText(failed ? Texts[31] : QString());
}

void gainsearch_frm::SettlingTime(double seconds) {
    // `QString::number` writes a point in every locale, so it is exchanged for the separator in
    // use. With a comma, 0.0456 is shown as "0,046sec".
    Label2->setText(QString::number(seconds, 'f', 3).replace(u'.', sslink::LocaleSep()) +
                    QStringLiteral("sec"));
}

// Start and Back are switched as a pair. When they go off during a pause, Pause and Stop are left
// alone, or the button would lose its text for resuming.
void gainsearch_frm::StartBack(bool on) {
    Command1[0]->setEnabled(on);
    Command2[0]->setEnabled(on);
    if (!on && W.GsState != GsPaused) {
        // A start accepted: a pause left over from the last search is over.
        Command1[1]->setText(Texts.value(10));
        Command1[2]->setEnabled(true);
    }
}

void gainsearch_frm::WriteVerify(bool on) {
    Command3[0]->setEnabled(on);
    Command3[1]->setEnabled(on);
}

// The order is fixed: the inertia ratio, then entries 3 to 7. An empty initialiser gives six empty
// strings and so clears the column.
void gainsearch_frm::ResultLabels(const std::array<QString, 6>& texts) {
    for (int i = 0; i < 6; ++i)
        Label4[size_t(i)]->setText(texts[size_t(i)]);
}

void gainsearch_frm::AnimationPlay() {
    const QString path = sslink::Link().SysPath + QStringLiteral("search.avi");
    QString why;
    // The file's existence is looked at only after opening has failed, to tell a missing file from
    // an unreadable one. The reason given by the animation goes into the message.
    if (!Animation1->Open(path, &why))
        throw sslink::RunError(QFile::exists(path) ? sslink::ErrBadFileFormat
                                                   : sslink::ErrFileNotFound,
                               path + QStringLiteral(": ") + why);
    Animation1->Play();
}

void gainsearch_frm::AnimationEnd() {
    Animation1->Stop();
    Animation1->Close();
}

// Calls need not be balanced: each true adds a cursor, and a single false removes them all.
void gainsearch_frm::PointerBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        GswindowRestorePointer();
}

void gainsearch_frm::Unload() {
    platform::WindowUnload(this);
}

void gainsearch_frm::CloseWindow() {
    platform::WindowUnload(this);
}

// ---------------------------------------------------------------------------
// The mismatch list.

gainsearchmsg_frm::gainsearchmsg_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setFixedSize(420, 250);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    Label1 = GswindowMakeLabel(this, QStringLiteral("Label1"), 12, 10, 396, 40);
    Label2 = GswindowMakeLabel(this, QStringLiteral("Label2"), 12, 58, 160);
    for (int c = 0; c < 2; ++c)
        Label3[size_t(c)] =
            GswindowMakeLabel(this, QStringLiteral("Label3(%1)").arg(c), 180 + 110 * c, 58, 100);
    // The first column starts at x = 12 and is wider, and the two value columns start at 180 and
    // 290. The cell names must keep the form `Label4(n)` with n = 3 * r + c, because `Verify`
    // looks them up by name.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c) {
            QLabel* l = GswindowMakeLabel(this, QStringLiteral("Label4(%1)").arg(3 * r + c),
                                          c == 0 ? 12 : 180 + 110 * (c - 1), 82 + 22 * r,
                                          c == 0 ? 160 : 100);
            if (c > 0)
                l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Label4[size_t(3 * r + c)] = l;
        }
    Command1 = GswindowMakeButton(this, QStringLiteral("Command1"), 300, 212, 108, 30);
    connect(Command1, &QPushButton::clicked, this,
            platform::Slot([this] { platform::WindowUnload(this); }));
}

// Sets only the fixed texts. `Verify` fills the cells after `ShowForm` has returned the window.
bool gainsearchmsg_frm::Form_Load() {
    sslink::SetFormFont(this, 0);
    QStringList t(10);
    if (!sslink::DispTextLoad(t, QStringLiteral("8201"), QStringLiteral("83")))
        return false;
    setWindowTitle(t[1]);
    Label1->setText(t[2] + QLatin1Char('\n') + t[3]); // two lines
    Label2->setText(t[4]);
    Label3[0]->setText(t[5]);
    Label3[1]->setText(t[6]);
    // Its only button closes it: the common OK text (the second common
    // text is Cancel).
    Command1->setText(sslink::Sys().BtnText[1]);
    return true;
}

void gainsearchmsg_frm::Form_Activate() {
    ProgOpeItem(false);
}

// Nothing has to be settled or asked here, so the close is accepted at once.
void gainsearchmsg_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        ProgOpeItemAfter(this);
        e->accept();
    });
}

} // namespace gainsearch
