// The parameter list window: load, activation, grid, keys, buttons, close.
#include "params/paramet.h"

#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "params/paraint.h"
#include "platform/caught.h"
#include "platform/registry.h"
#include "platform/waitrule.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace ssparams {

using sslink::Sys;

namespace {

// Builds and drives the window that shows an amplifier's parameters in a grid and edits the
// current row's value through one edit box. A load pass reads the command rows, texts and sizes;
// activation then sets the file menu and, on types 12 and 13, the station. Clicks and keys move
// the grid's current cell and copy its value into Text11, while the buttons start the read, write
// and compare operations. A close request can arrive while such an operation waits for a reply, so
// the two sides coordinate through flags: Reading, Closing and the shared ParaBusy[0].
constexpr char kName[] = "paramet_frm";
constexpr int ParametTwipsPerPixel = 15;
constexpr int VisibleRows = 10;

// Layout numbers are in twips and the division drops the remainder: 10245 becomes 683 pixels,
// while the 1 twip of the grid's last column becomes 0.
int ParametPx(int twips) {
    return twips / ParametTwipsPerPixel;
}

void ParametPlace(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(ParametPx(x), ParametPx(y), ParametPx(width), ParametPx(height));
}

// The hidden key combination of the whole program.
QKeyCombination HiddenCombination() {
    const QKeySequence s = QKeySequence::fromString(
        platform::RegSetting(QStringLiteral("Keys/Hidden"), QStringLiteral("Ctrl+Shift+F12")),
        QKeySequence::PortableText);
    // Only the first chord of the setting counts; an empty sequence yields the default
    // combination, whose key is Key_unknown.
    return s.isEmpty() ? QKeyCombination() : s[0];
}

// Save and Print off while the grid's first parameter row has no name.
void FileMenuByGrid(const QTableWidget& grid) {
    // A grid of fewer than three rows counts as having no name. The function can only switch
    // entries off, so the caller enables the menu first.
    const QTableWidgetItem* it = grid.rowCount() > 2 ? grid.item(2, 1) : nullptr;
    if (it && !it->text().isEmpty())
        return;
    for (int i : {1, 2})
        if (QAction* a = sslink::MainMenus().FileItem[size_t(i)])
            a->setEnabled(false);
}

} // namespace

ParamHooks& ParamHooksGet() {
    // Built at the first call, so the hooks can be set before a window exists; the window
    // constructor looks at them for its button gates.
    static ParamHooks h;
    return h;
}

paramet_frm::paramet_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(ParametPx(10245), ParametPx(5880)); // a fixed border: no maximise or minimise
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Picture1"));
    ParametPlace(frame, 195, 945, 8220, 2910);
    Grid1 = new QTableWidget(frame);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    ParametPlace(Grid1, 0, 0, 8175, 2850);
    Grid1->setColumnCount(6);
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // SetTopRow writes a row number into the scroll bar, which is right only while the bar counts
    // rows and not pixels.
    Grid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Rows as low as the grid gives them (the style's minimum is higher).
    Grid1->verticalHeader()->setMinimumSectionSize(1);
    Text11 = new QLineEdit(this);
    Text11->setObjectName(QStringLiteral("Text11"));
    ParametPlace(Text11, 3480, 4920, 1350, 345);
    const int ys[8] = {840, 1470, 2100, 2715, 3345, 3975, 4605, 5235};
    for (int i = 0; i < 8; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        ParametPlace(Command1[size_t(i)], 8520, ys[i], 1575, 495);
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
    }
    // The read-only list and the initial values are built apart from this
    // window: their buttons wait for them.
    platform::GateOnHook(Command1[4], ParamHooksGet().ShowParaList2);
    platform::GateOnHook(Command1[6], ParamHooksGet().ParaInit);
    auto label = [this](const char* name, int x, int y, int w, int h) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        ParametPlace(l, x, y, w, h);
        return l;
    };
    Label1 = label("Label1", 240, 120, 5055, 255);
    Label2 = label("Label2", 240, 540, 1455, 255);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label7 = label("Label7", 1920, 540, 6000, 255);
    Label4 = label("Label4", 240, 4320, 7575, 375);
    Label5 = label("Label5", 1830, 4965, 1575, 360);
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // These labels stay hidden; Form_Load gives them the same texts as the first five column
    // headings.
    for (int i = 0; i < 5; ++i) {
        Label3[size_t(i)] = label("Label3", 240 + 1500 * i, 4980, 1400, 255);
        Label3[size_t(i)]->hide();
    }
    connect(Grid1, &QTableWidget::cellClicked, this, platform::Slot([this] { Grid1_Click(); }));
    connect(Grid1, &QTableWidget::cellDoubleClicked, this,
            platform::Slot([this] { Grid1_DblClick(); }));
    // The filter on the grid, the edit box and every button lets Form_KeyDown see a key before the
    // focused control uses it.
    Grid1->installEventFilter(this);
    Text11->installEventFilter(this);
    for (QPushButton* b : Command1)
        b->installEventFilter(this);
    // Closing while the list is read, written or compared stops the
    // operation at its next reply (the closing flag); Close only sets it.
    platform::ClosesDuringWaits(this);
    platform::ActsDuringWaits(Command1[7]);
}

paramet_frm::~paramet_frm() {
    // Does nothing when closeEvent has already unloaded the window; otherwise the shared menu and
    // station state is released here.
    Form_Unload();
}

QString paramet_frm::Text(int n) const {
    return n >= 0 && n < Texts.size() ? Texts[n] : QString();
}

QString paramet_frm::Heading() const {
    return Text(4);
}

void paramet_frm::RunError(int number) {
    sslink::MsgShow("0039", QStringLiteral(" %1").arg(number), StyleOk);
}

// Only texts that cannot be loaded return false. Other failures set LoadFailed and still return
// true, so the window opens and its first activation unloads it.
bool paramet_frm::Form_Load() {
    sslink::FormHook(this);
    sslink::SetFormFont(this, -1);
    LoadFailed = Reading = Closing = RangeOff = 0;
    Skip = SkipRange{};
    Skip.Kind = Skip.From = Skip.To = 0; // as loaded; every evaluation sets it anew
    Sys().CtrlModeLetter.clear();
    Sys().UserFilePath.clear();
    Sys().ParaBusy[0] = 0;
    try {
        CmdRow.clear();
        // Without its nine rows the window has no requests to make; the
        // command table has said why.
        if (sslink::CmdGroupRead("21", 10, sslink::CmdGroupReq::Rows(8), CmdRow) != 0)
            LoadFailed = 1;
        else if (CmdRow.size() < 9)
            throw sslink::RunError(
                sslink::ErrBadFileFormat,
                QStringLiteral("Command group 21 has %1 rows").arg(CmdRow.size()));
        const int widths[6] = {600, 2800, 1000, 1500, 1950, 1};
        for (int c = 0; c < 6; ++c)
            Grid1->setColumnWidth(c, ParametPx(widths[c]));
        // One slot more than the 100 texts, so that a text number is its own index and slot 0
        // stays unused.
        Texts = QStringList(101, QString());
        if (!sslink::DispTextLoad(Texts, QStringLiteral("2101"), QStringLiteral("22")))
            return false;
        setWindowTitle(Text(1));
        Label1->setText(Text(2));
        Label2->setText(Text(3));
        Label4->setText(Text(9));
        Label5->setText(Text(10));
        QStringList heads;
        for (int c = 0; c < 5; ++c) {
            heads << Text(4 + c);
            Label3[size_t(c)]->setText(Text(4 + c));
        }
        heads << QString();
        Grid1->setHorizontalHeaderLabels(heads);
        // Texts 11 to 17 go to buttons 0 to 6; the close button takes its caption from the
        // program's shared button texts.
        for (int i = 0; i < 7; ++i)
            Command1[size_t(i)]->setText(Text(11 + i));
        Command1[7]->setText(Sys().BtnText[3]);
        const ParadefRec pd = ParadefRead(sslink::Link().SysPath, Sys().AmpType);
        InitCount = Sys().AmpType == 13 ? 19 : pd.InitCount;
        Special = pd.Special;
        // Must be set before SetRowCount, which derives every row height from it: 2855 / 11 gives
        // 259 twips, or 17 pixels.
        Sys().ParaRowHeight = (2850 + 5) / 11;
        // At least the heading row and one list row, because ParaGridTop needs row 1 to place the
        // current cell.
        SetRowCount(std::max(Grid1->rowCount(), 2));
        for (int c = 0; c < 6; ++c)
            SetCell(0, c, heads[c]);
        ParaGridTop();
    } catch (const sslink::RunError& e) {
        RunError(e.number());
        LoadFailed = 1;
    } catch (const std::exception&) {
        RunError(sslink::ErrInvalidCall);
        LoadFailed = 1;
    }
    return true;
}

void paramet_frm::SetRowCount(int rows) {
    Grid1->setRowCount(rows);
    // Row 0 holds the headings; the fixed header shows them.
    Grid1->setRowHidden(0, true);
    // The lower limit of one pixel keeps rows visible even if the shared row height is still zero.
    const int h = std::max(1, ParametPx(Sys().ParaRowHeight));
    for (int r = 0; r < rows; ++r)
        Grid1->setRowHeight(r, h);
    // The heading row takes what the ten rows below it leave of the grid,
    // so that the list ends on a whole row.
    const int frame = 2 * Grid1->frameWidth();
    // With 17-pixel rows, a grid 190 pixels high and a frame 1 pixel wide, the header gets 190 - 2
    // - 170 = 18 pixels.
    Grid1->horizontalHeader()->setFixedHeight(std::max(h, Grid1->height() - frame - 10 * h));
}

int paramet_frm::Rows() const {
    return Grid1->rowCount();
}

// A cell that was never filled has no item and reads as empty text, so callers need no null check.
QString paramet_frm::Cell(int row, int col) const {
    const QTableWidgetItem* it = Grid1->item(row, col);
    return it ? it->text() : QString();
}

// Positions outside the grid are ignored. The item is made at the first write, with its alignment,
// and belongs to the grid from then on; later writes change only the text.
void paramet_frm::SetCell(int row, int col, const QString& text) {
    if (row < 0 || row >= Grid1->rowCount() || col < 0 || col >= Grid1->columnCount())
        return;
    QTableWidgetItem* it = Grid1->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        if (col == 2 || col == 4)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else if (col == 3)
            it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Comes after the column rules so that a heading is centred even in columns 2 to 4.
        if (row == 0)
            it->setTextAlignment(Qt::AlignCenter);
        Grid1->setItem(row, col, it);
    }
    it->setText(text);
}

int paramet_frm::Row() const {
    return Grid1->currentRow();
}

void paramet_frm::SetRow(int row) {
    // Without a current cell the column is -1, so column 0 is used. NoUpdate moves the current
    // cell but leaves the selection as it is.
    const int col = std::max(0, Grid1->currentColumn());
    Grid1->setCurrentCell(row, col, QItemSelectionModel::NoUpdate);
}

void paramet_frm::SetTopRow(int row) {
    // Keeps the row asked for, which Form_KeyDown compares with to decide when to scroll.
    topRow_ = std::max(1, row);
    // Row 0 is hidden: row r stands at scroll position r - 1.
    Grid1->verticalScrollBar()->setValue(topRow_ - 1);
}

void paramet_frm::ParaGridTop() {
    if (Rows() < 2)
        return;
    Grid1->setCurrentCell(1, 2, QItemSelectionModel::NoUpdate);
    SetTopRow(1);
    Text11->setText(Cell(1, 2));
    sslink::GridSelReset();
    // Selecting comes last, because setText drops a selection; the first typed character then
    // replaces the whole value.
    Text11->setSelection(0, int(Text11->text().size()));
}

// Also called directly after a read or an initialisation, as the file menu depends on the names
// now in the grid; repeated calls must therefore stay harmless.
void paramet_frm::Form_Activate() {
    if (LoadFailed) {
        platform::WindowUnload(this);
        return;
    }
    Sys().MoniHold = 1;
    sslink::FileMenuEnable(1);
    // Has to follow FileMenuEnable(1), since it takes Save and Print back when the list has no
    // name to show.
    FileMenuByGrid(*Grid1);
    Station = "-1";
    const int t = Sys().AmpType;
    if (t == 12 || t == 13) {
        QString s = QStringLiteral("-1");
        // The starting choice is 0 on type 13 and the unit's own station number on type 12.
        // Whatever s holds afterwards becomes the address that Send uses.
        sslink::StaSelect(s, t == 13 ? 0 : Sys().UnitStaNo.trimmed().toInt(), 0);
        Station = s.toLatin1();
        Sys().ActStation = s;
    }
}

void paramet_frm::Form_Deactivate() {
    sslink::FileMenuEnable(0);
    Sys().MoniHold = 0;
    const int t = Sys().AmpType;
    if (t != 12 && t != 13)
        return;
    // A window closed during a reading has gone: nothing to keep in front.
    if (Reading && !Closing) {
        sslink::MsgShow("0137", QString::fromLatin1(Station) + Text(21), StyleOk);
        QPointer<paramet_frm> self(this);
        // Queued, so the window comes forward only after the present focus change has been
        // handled; the guarded pointer covers a window deleted before then.
        QMetaObject::invokeMethod(this, platform::Slot([self] {
                                      if (self)
                                          platform::WindowToFront(self);
                                  }),
                                  Qt::QueuedConnection);
        return;
    }
    // The flag serves one deactivation: leaving for the read-only list skips StaFixSelect, and the
    // next departure calls it again.
    const bool toList = toParaList_;
    toParaList_ = false;
    if (!toList)
        sslink::StaFixSelect();
}

void paramet_frm::Command1_Click(int index) {
    // An operation may wait for replies, and the window can be deleted meanwhile; members are
    // touched afterwards only if this pointer still holds.
    QPointer<paramet_frm> self(this);
    switch (index) {
    case 0:
        parawrite();
        break;
    case 1:
        paracmp();
        break;
    case 2:
        Allpararead();
        if (self && !Closing) {
            sslink::LabelClear(Label7);
            Form_Activate();
        }
        break;
    case 3: {
        // When nothing can be written it is said before the question
        // whether to write.
        std::vector<ParaDef> defs;
        // An empty number in the first row means that no list has been read, so there are no
        // values to test.
        if (!Cell(1, 0).isEmpty() && !WriteAllTakes(defs))
            break;
        if (sslink::AskMsg64() != 1)
            break;
        // While this is 1, closeEvent refuses to close. It is set only after the question is
        // answered, so cancelling leaves the window closable.
        Sys().ParaBusy[0] = 1;
        if (OldListType(Sys().AmpType))
            Allparawrite();
        else
            Allparawrite2();
        Sys().ParaBusy[0] = 0;
        break;
    }
    case 4:
        // Set before the list opens, because taking the focus away runs Form_Deactivate, which
        // reads the flag.
        toParaList_ = true;
        if (ParamHooksGet().ShowParaList2)
            ParamHooksGet().ShowParaList2();
        break;
    case 5:
        Grid1_DblClick();
        break;
    case 6:
        if (sslink::MsgShow("0040", QString(), StyleOkCancel) == 1) {
            // "0204" reports values written: nothing else earns it.
            const bool written = ParamHooksGet().ParaInit && ParamHooksGet().ParaInit();
            if (self && written && Sys().AmpType == 15)
                sslink::MsgShow("0204", QString(), StyleOk);
        }
        if (self) {
            sslink::LabelClear(Label7);
            Form_Activate();
        }
        break;
    case 7:
        // Set before the unload so that a pending read gives up at its next reply; closeEvent
        // takes it back if a write is running.
        Closing = 1;
        platform::WindowUnload(this);
        break;
    default:
        break;
    }
}

void paramet_frm::Grid1_Click() {
    if (Reading)
        return;
    // Whichever column was clicked, the value column becomes current, and a missing row counts as
    // row 1.
    Grid1->setCurrentCell(std::max(1, Row()), 2, QItemSelectionModel::NoUpdate);
    Text11->setText(Cell(Row(), 2));
    sslink::GridSelReset();
    Text11->setFocus();
    Text11->selectAll();
}

void paramet_frm::Grid1_DblClick() {
    // Button 5 shares this handler, so its disabled state blocks the double click on the grid too.
    if (Reading || !Command1[5]->isEnabled())
        return;
    const int t = Sys().AmpType;
    const QString name = Cell(Row(), 1).trimmed();
    if (t >= 10 && t <= 15) {
        // Row r shows parameter r - 1, hence the subtraction. Types 10 to 15 get help even for a
        // row without a name.
        sslink::HelpShow(HelpContext(t, Row() - 1, name, Text(18), Text(19), Sys().HelpNo));
        return;
    }
    if (!name.isEmpty()) {
        if (ParamHooksGet().ShowDetInf)
            ParamHooksGet().ShowDetInf();
    } else {
        sslink::GridSelReset();
    }
}

bool paramet_frm::Form_KeyDown(int key, Qt::KeyboardModifiers mods) {
    if (QKeyCombination(mods, Qt::Key(key)) == HiddenCombination()) {
        // Stays on until the next Form_Load; meanwhile a reading shows out-of-range values instead
        // of dashes.
        RangeOff = 1;
        return true;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    const int last = Rows() - 1;
    if (last < 1)
        return true;
    int row = Row();
    if (key == Qt::Key_Up) {
        row = row <= 1 ? last : row - 1;
        // Only the wrap from the first row lands on the last one. With 21 grid rows, Up from row 1
        // goes to row 20 and puts row 11 on top, so rows 11 to 20 show.
        if (row == last)
            SetTopRow(std::max(1, Rows() - VisibleRows));
        else if (topRow_ == row + 1)
            SetTopRow(row);
    } else {
        row = row >= last ? 1 : row + 1;
        if (row == 1)
            SetTopRow(1);
        else if (row == topRow_ + VisibleRows)
            SetTopRow(row - 9);
    }
    Grid1->setCurrentCell(row, 2, QItemSelectionModel::NoUpdate);
    Text11->setText(Cell(row, 2));
    sslink::GridSelReset();
    Text11->setFocus();
    Text11->selectAll();
    return true;
}

bool paramet_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Arrow keys end here, so neither the grid nor the edit box moves a second time for
            // the same press.
            if (Form_KeyDown(k->key(), k->modifiers()))
                return true;
            if (o == Text11 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                Text11_Enter();
                return true;
            }
        }
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

void paramet_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        if (Sys().ParaBusy[0] == 1) {
            sslink::MsgShow("9602", QString(), StyleOk);
            // The close button has already set this flag; left at 1, it would make the running
            // write fail at its next reply.
            Closing = 0;
            e->ignore();
            return;
        }
        Closing = 1;
        e->accept();
        Form_Unload();
        platform::Form<QWidget>::closeEvent(e);
    });
}

void paramet_frm::Form_Unload() {
    if (unloaded_)
        return;
    // Set before the work, since both closeEvent and the destructor come here and the shared state
    // must be released only once.
    unloaded_ = true;
    Closing = 1;
    Sys().MoniHold = 0;
    sslink::FileMenuEnable(0);
    const int t = Sys().AmpType;
    if (t == 12 || t == 13) {
        sslink::StaFixSelect();
        Sys().ActStation = QStringLiteral("-1");
    }
    sslink::FormHook(this);
}

bool ParametLoad(QWidget* form) {
    // A null pointer or another kind of window fails the cast and gives false.
    auto* f = qobject_cast<paramet_frm*>(form);
    return f && f->Form_Load();
}

QWidget* OpenParamet() {
    const QString name = QString::fromLatin1(kName);
    QWidget* w = platform::WindowOpen(name, [&name]() -> QWidget* {
        auto* f = new paramet_frm;
        // The window is registered under its name before Form_Load runs, so a failed load has to
        // undo that entry before the object is deleted.
        platform::WindowLoad(f, name);
        if (!f->Form_Load()) {
            platform::WindowClosed(f);
            // Deletion waits for the event loop, so events already under way can still finish with
            // the object.
            f->deleteLater();
            return nullptr;
        }
        return f;
    });
    if (auto* f = qobject_cast<paramet_frm*>(w))
        f->Text11->setFocus();
    return w;
}

} // namespace ssparams
