// The multi-station parameter window: layout, load, activation, station
// binding, buttons, grid keys and value entry, initial values and the
// deletion of a column.
#include "params/parasta.h"

#include "link/checks.h"
#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "params/paraint.h"
#include "params/pararules.h"
#include "platform/caught.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace ssparams {

using sslink::Sys;

namespace {

constexpr char kParastaName[] = "parasta_frm";
// A twip is 1/1440 inch, so 15 of them make one pixel at 96 pixels per inch.
constexpr int ParastaTwipsPerPixel = 15;
constexpr int StyleQuestion = 33;   // question, OK and Cancel
constexpr int StyleInfoCancel = 65; // information, OK and Cancel
constexpr int DesignRows = 258;     // 256 parameter rows
// The height of the grid's whole area: the table gets this less ScrollHeight, and the bar for the
// station columns fills the strip left over.
constexpr int GridHeight = 3765;    // twips
constexpr int ScrollHeight = 255;   // twips

// The division drops the remainder, so 8650 twips become 576 pixels. Sizes are converted one by
// one, and sums of converted sizes can differ by a pixel from a converted sum.
int ParastaPx(int twips) {
    return twips / ParastaTwipsPerPixel;
}

void ParastaPlace(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(ParastaPx(x), ParastaPx(y), ParastaPx(width), ParastaPx(height));
}

QString ParastaTrimRight(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

} // namespace

// Builds the widgets and their connections without texts or data; Form_Load fills those in.
// Closing does not delete the window, so the object outlives its close, and Form_Unload can be
// reached from closeEvent and again from the destructor.
parasta_frm::parasta_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A fixed single border: the window keeps its designed size.
    setFixedSize(ParastaPx(10320), ParastaPx(5880));
    MSFlexGrid1 = new QTableWidget(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    // The station columns' scroll bar takes the bottom of the grid's area.
    ParastaPlace(MSFlexGrid1, 0, 720, 8650, GridHeight - ScrollHeight);
    // Columns 0 to 3 hold number, name, unit and range and are shared by the stations; the columns
    // from FirstStaCol on hold one station's values each.
    MSFlexGrid1->setColumnCount(12);
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MSFlexGrid1->horizontalHeader()->setSectionsClickable(true);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    MSFlexGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    MSFlexGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Columns 0 to 3 stay in view: four station columns show at a time,
    // the others hidden, and this bar chooses the first of the four.
    HScroll = new QScrollBar(Qt::Horizontal, this);
    HScroll->setObjectName(QStringLiteral("HScroll"));
    // The bar's value is a column number, not an offset. Its upper end is the last column that can
    // stand leftmost with a full set of station columns beside it.
    HScroll->setRange(FirstStaCol, LastStaCol - VisibleStaCols + 1);
    HScroll->setPageStep(VisibleStaCols);
    // The bar starts at 5300 twips because columns 0 to 3 are 400 + 2800 + 900 + 1200 wide, so it
    // lies under the station columns alone.
    ParastaPlace(HScroll, 5300, 720 + GridHeight - ScrollHeight, 3350, ScrollHeight);
    // SetLeftCol moves the bar itself, which signals back here. It stores leftCol_ first, so the
    // comparison ends that round trip.
    connect(HScroll, &QScrollBar::valueChanged, this, platform::Slot([this](int v) {
                if (v != leftCol_)
                    SetLeftCol(v);
            }));
    Text11 = new QLineEdit(this);
    Text11->setObjectName(QStringLiteral("Text11"));
    ParastaPlace(Text11, 3480, 5400, 1350, 345);
    auto label = [this](const QString& name, int x, int y, int w, int h) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        ParastaPlace(l, x, y, w, h);
        return l;
    };
    Label5 = label(QStringLiteral("Label5"), 1800, 5520, 1575, 240);
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4 = label(QStringLiteral("Label4"), 480, 4720, 7335, 495);
    Label4->setWordWrap(true);
    Label1[0] = label(QStringLiteral("Label1(0)"), 120, 120, 5895, 255);
    Label1[1] = label(QStringLiteral("Label1(1)"), 600, 480, 1815, 240);
    Label1[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1[2] = label(QStringLiteral("Label1(2)"), 2640, 480, 5895, 240);
    for (int i = 0; i < 5; ++i) {
        Label2[size_t(i)] =
            label(QStringLiteral("Label2(%1)").arg(i), 120 + 180 * i, 5600, 165, 225);
        Label2[size_t(i)]->hide();
        Label2[size_t(i)]->setProperty("neverShown", true); // the printouts' headings
    }
    // The fifth button stands above the other four, so the tops do not rise with the index.
    const int tops1[5] = {960, 1350, 1920, 2320, 480}; // Command1(0) to (4)
    for (int i = 0; i < 5; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        ParastaPlace(Command1[size_t(i)], 8760, tops1[i], 1500, 380);
    }
    Command1[5] = new QPushButton(this);
    Command1[5]->setObjectName(QStringLiteral("Command1(5)"));
    ParastaPlace(Command1[5], 8760, 5280, 1500, 495);
    for (int i = 0; i < 6; ++i)
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
    for (int i = 0; i < 5; ++i) {
        Command3[size_t(i)] = new QPushButton(this);
        Command3[size_t(i)]->setObjectName(QStringLiteral("Command3(%1)").arg(i));
        ParastaPlace(Command3[size_t(i)], 8760, 2880 + 480 * i, 1500, 380);
        connect(Command3[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command3_Click(i); }));
    }
    connect(MSFlexGrid1, &QTableWidget::cellClicked, this,
            platform::Slot([this] { MSFlexGrid1_Click(); }));
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this,
            platform::Slot([this] { MSFlexGrid1_DblClick(); }));
    // A click on a station heading makes that column current but leaves the selection alone:
    // DelData wants the whole column selected and the current cell in it. The row is taken from
    // the visible part, so the grid need not scroll.
    connect(MSFlexGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            platform::Slot([this](int c) {
                if (c >= FirstStaCol && !Busy)
                    MSFlexGrid1->setCurrentCell(std::max(FirstRow, topRow_), c,
                                                QItemSelectionModel::NoUpdate);
            }));
    // The heading rows show in the header, whoever writes their cells.
    connect(MSFlexGrid1->model(), &QAbstractItemModel::dataChanged, this,
            platform::Slot([this](const QModelIndex& a, const QModelIndex& b) {
                if (a.row() < FirstRow)
                    for (int c = a.column(); c <= b.column(); ++c)
                        RefreshHeader(c);
            }));
    // Keeps topRow_ right when the user scrolls by wheel or bar; Form_KeyDown relies on it to know
    // when the current cell leaves the view. The bar counts rows because scrolling goes by item.
    connect(MSFlexGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this,
            platform::Slot([this](int v) { topRow_ = v + FirstRow; }));
    // Keys are caught at the grid, its viewport, the edit box and the buttons, so the arrow keys
    // move the grid's cell whichever of them has the focus.
    MSFlexGrid1->installEventFilter(this);
    MSFlexGrid1->viewport()->installEventFilter(this);
    Text11->installEventFilter(this);
    for (QPushButton* b : Command1)
        b->installEventFilter(this);
    for (QPushButton* b : Command3)
        b->installEventFilter(this);
    // Closing while a station is read or compared stops that at its next
    // reply (the closing flag); the column writes refuse the close.
    platform::ClosesDuringWaits(this);
}

// For a window destroyed without having been closed; after a close Form_Unload returns at once.
parasta_frm::~parasta_frm() {
    Form_Unload();
}

// An index without a text gives an empty one, so captions can be asked for before the texts are
// loaded.
QString parasta_frm::Text(int n) const {
    return n >= 0 && n < Texts.size() ? Texts[n] : QString();
}

// A command row holds the command in its first two characters and the data number in characters 3
// and 4, counted from 0; DataNo takes the latter. A row that was not read gives an empty text.
QByteArray parasta_frm::Cmd(int entry) const {
    return entry < int(CmdRow.size()) ? CmdRow[size_t(entry)].left(2) : QByteArray();
}

QByteArray parasta_frm::DataNo(int entry) const {
    return entry < int(CmdRow.size()) ? CmdRow[size_t(entry)].mid(3, 2) : QByteArray();
}

QString parasta_frm::ColName(int k) const {
    return Text(25) + QString::number(k);
}

// This member hides the exception type of the same name inside the class, which is why throw and
// catch here spell out sslink::RunError.
void parasta_frm::RunError(int number) {
    sslink::MsgShow("0039", QStringLiteral(" %1").arg(number), StyleOk);
}

// ---- load ---------------------------------------------------------------------

bool parasta_frm::Form_Load() {
    // There are two ways to fail: missing display texts return false at once, while other errors
    // set LoadFailed and still return true, and Form_Activate then closes the window. The shared
    // station paths and the write flag are reset first, so nothing from an earlier use is carried
    // over.
    sslink::FormHook(this);
    sslink::SetFormFont(this, -1);
    Sys().StaFilePath.fill(QString());
    Closing = LoadFailed = Busy = RangeOff = FixFilled = 0;
    Sys().CtrlModeLetter.clear();
    Sys().ParaBusy[1] = 0;
    try {
        CmdRow.clear();
        // Up to eight rows are asked for and six are enough. A failed read is only noted, and the
        // layout goes on; a short table is thrown to the handler below.
        if (sslink::CmdGroupRead("63", 10, sslink::CmdGroupReq::Rows(8), CmdRow) != 0)
            LoadFailed = 1;
        else if (CmdRow.size() < 6)
            throw sslink::RunError(
                sslink::ErrBadFileFormat,
                QStringLiteral("Command group 63 has %1 rows").arg(CmdRow.size()));
        const int widths[12] = {400, 2800, 900, 1200, 750, 750, 750, 750, 750, 750, 750, 750};
        for (int c = 0; c < 12; ++c)
            MSFlexGrid1->setColumnWidth(c, ParastaPx(widths[c]));
        Texts = QStringList(101, QString());
        if (!sslink::DispTextLoad(Texts, QStringLiteral("8801"), QStringLiteral("89")))
            return false;
        setWindowTitle(Text(1));
        Label1[0]->setText(Text(2));
        Label1[1]->setText(Text(3));
        IniDirName();
        Label4->setText(Text(18));
        Label5->setText(Text(19));
        for (int i = 0; i < 5; ++i) {
            Command1[size_t(i)]->setText(Text(20 + i));
            Command3[size_t(i)]->setText(Text(26 + i));
        }
        Command1[5]->setText(Sys().BtnText[3]);
        // The headings in the order number, name, unit, range, value. StaPrintPage picks them by
        // these positions, so a change here has to be made there too.
        const int heads[5] = {5, 6, 7, 8, 32};
        for (int i = 0; i < 5; ++i)
            Label2[size_t(i)]->setText(Text(heads[i]));
        Sys().UserFilePath.clear();
        const ParadefRec pd = ParadefRead(sslink::Link().SysPath, Sys().AmpType);
        // InitEnd is the number of the last parameter with an initial value, not how many there
        // are: StaGridSet fills 0 to InitEnd.
        InitEnd = pd.InitCount;
        Special = pd.Special;
        // This has to come before SetRowCount, which reads the height: (3765 - 355) / 12 rounds to
        // 284 twips, or 18 pixels a row and 36 for the header.
        Sys().StaRowHeight = int(std::lround((GridHeight - 355) / 12.0));
        SetRowCount(DesignRows);
        // The header holds the two heading rows.
        MSFlexGrid1->horizontalHeader()->setFixedHeight(2 * ParastaPx(Sys().StaRowHeight));
        SetCell(0, 3, Text(4));
        for (int c = 0; c < 4; ++c)
            SetCell(1, c, Text(5 + c));
        for (int c = FirstStaCol; c <= LastStaCol; ++c) {
            SetCell(0, c, ColName(c - 3));
            SetCell(1, c, Text(31));
        }
        // SetCell creates a heading cell even for an empty text, so item(0, c) exists when its
        // background is set.
        for (int c = 0; c < 3; ++c) {
            SetCell(0, c, QString());
            MSFlexGrid1->item(0, c)->setBackground(palette().color(QPalette::Dark));
        }
        SetCurrent(FirstRow, FirstStaCol);
        SetTopRow(FirstRow);
        SetLeftCol(FirstStaCol);
        // The details button gives help, which only a help file can.
        Command3[2]->setEnabled(!Sys().HelpFile.isEmpty());
    } catch (const sslink::RunError& e) {
        RunError(e.number());
        LoadFailed = 1;
    } catch (const std::exception&) {
        RunError(sslink::ErrInvalidCall);
        LoadFailed = 1;
    }
    sslink::FitFrame(this, size());
    return true;
}

// ---- the grid -------------------------------------------------------------------

void parasta_frm::SetRowCount(int rows) {
    // Only rows added by this call get the height; rows already there keep theirs. The count does
    // not fall below the heading rows, which are hidden because the header shows their text.
    const int before = MSFlexGrid1->rowCount();
    MSFlexGrid1->setRowCount(std::max(FirstRow, rows));
    // Rows 0 and 1 are the headings: the fixed header shows them.
    MSFlexGrid1->setRowHidden(0, true);
    MSFlexGrid1->setRowHidden(1, true);
    const int h = std::max(1, ParastaPx(Sys().StaRowHeight));
    for (int r = before; r < MSFlexGrid1->rowCount(); ++r)
        MSFlexGrid1->setRowHeight(r, h);
    if (Row() >= MSFlexGrid1->rowCount())
        SetCurrent(FirstRow, std::max(FirstStaCol, Col()));
}

// Joins the two heading cells of a column into one header text of two lines. It runs whenever a
// heading cell changes, so other code can write rows 0 and 1 as ordinary cells.
void parasta_frm::RefreshHeader(int col) {
    if (col < 0 || col >= MSFlexGrid1->columnCount())
        return;
    QTableWidgetItem* h = MSFlexGrid1->horizontalHeaderItem(col);
    if (!h) {
        h = new QTableWidgetItem;
        MSFlexGrid1->setHorizontalHeaderItem(col, h);
    }
    h->setText(Cell(0, col) + u'\n' + Cell(1, col));
}

int parasta_frm::Rows() const {
    return MSFlexGrid1->rowCount();
}

QString parasta_frm::Cell(int row, int col) const {
    const QTableWidgetItem* it = MSFlexGrid1->item(row, col);
    return it ? it->text() : QString();
}

// A place outside the grid is ignored, so callers may write rows the grid does not have. Alignment
// is set once, when the cell is created, and follows the column.
void parasta_frm::SetCell(int row, int col, const QString& text) {
    if (row < 0 || row >= Rows() || col < 0 || col >= MSFlexGrid1->columnCount())
        return;
    QTableWidgetItem* it = MSFlexGrid1->item(row, col);
    if (!it) {
        // Clearing a parameter cell that was never filled creates nothing. Heading cells are
        // created even when empty, as Form_Load needs them for their background.
        if (text.isEmpty() && row >= FirstRow)
            return;
        it = new QTableWidgetItem;
        if (row < FirstRow)
            it->setTextAlignment(Qt::AlignCenter);
        else if (col == 1 || col == 2)
            it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        else if (col >= 3)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        MSFlexGrid1->setItem(row, col, it);
        if (row < FirstRow)
            RefreshHeader(col);
    }
    it->setText(text);
}

int parasta_frm::Row() const {
    return MSFlexGrid1->currentRow();
}

int parasta_frm::Col() const {
    return MSFlexGrid1->currentColumn();
}

void parasta_frm::SetCurrent(int row, int col) {
    MSFlexGrid1->setCurrentCell(row, col, QItemSelectionModel::ClearAndSelect);
}

void parasta_frm::SetTopRow(int row) {
    // The last top row that still fills the view, or the first parameter row when they all fit.
    const int last = std::max(FirstRow, Rows() - VisibleRows);
    topRow_ = std::clamp(row, FirstRow, last);
    // Rows 0 and 1 are hidden: row r stands at scroll position r - 2.
    MSFlexGrid1->verticalScrollBar()->setValue(topRow_ - FirstRow);
}

void parasta_frm::SetLeftCol(int col) {
    // Clamped so that a full set of station columns stays in view. With four of them visible,
    // asking for column 5 shows 5 to 8 and hides the other station columns.
    leftCol_ = std::clamp(col, FirstStaCol, LastStaCol - VisibleStaCols + 1);
    for (int c = FirstStaCol; c <= LastStaCol; ++c)
        MSFlexGrid1->setColumnHidden(c, c < leftCol_ || c >= leftCol_ + VisibleStaCols);
    if (HScroll->value() != leftCol_)
        HScroll->setValue(leftCol_);
}

// Ends with the focus in the edit box and its text selected, so typing replaces the value. Clicks
// and arrow keys both come through here by way of MSFlexGrid1_Click.
void parasta_frm::EditCurrent() {
    sslink::StaGridLabel(*MSFlexGrid1, *Label1[2]);
    Text11->setText(Cell(Row(), Col()));
    Text11->setFocus();
    Text11->selectAll();
}

void parasta_frm::IniDirName() {
    Label1[2]->clear();
}

// The longest station column decides how many rows the grid needs, since the stations share its
// rows.
int parasta_frm::MaxCount() const {
    return *std::max_element(Sys().StaParaCount.begin(), Sys().StaParaCount.end());
}

// ---- activation and closing ----------------------------------------------------------

void parasta_frm::Form_Activate() {
    // A load that failed cannot close the window from inside Form_Load, so it is done here, on the
    // first activation.
    if (LoadFailed) {
        platform::WindowUnload(this);
        return;
    }
    toParaList_ = false;
    sslink::FileMenuEnable(1);
    sslink::FileMenuByGrid(this, *MSFlexGrid1);
}

void parasta_frm::Form_Deactivate() {
    // A window closed during a reading has gone: its reading stops on the
    // closing flag, and there is nothing to keep in front.
    if (Closing)
        return;
    // While a station operation runs the window does not let go: it names the station and comes
    // back to the front.
    if (Busy) {
        sslink::MsgShow("0137", QString::fromLatin1(OpStation) + Text(9), StyleOk);
        // The call is queued so that it runs after this deactivation has finished. The window may
        // be gone by then, hence the guarded pointer.
        QPointer<parasta_frm> self(this);
        QMetaObject::invokeMethod(this, platform::Slot([self] {
                                      if (self)
                                          platform::WindowToFront(self);
                                  }),
                                  Qt::QueuedConnection);
        return;
    }
    // The read-only list works on the station this window chose for it.
    if (!toParaList_)
        sslink::StaFixSelect();
    // The mark holds for one deactivation; the next one releases the station again unless
    // Command3_Click has set it anew.
    toParaList_ = false;
    sslink::FileMenuEnable(0);
}

void parasta_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // Command1_Click sets this flag around the two column writes. Closing goes back to 0 along
        // with the refusal, so that a running write is not taken for one that should stop.
        if (Sys().ParaBusy[1] == 1) {
            sslink::MsgShow("9602", QString(), StyleOk);
            Closing = 0;
            e->ignore();
            return;
        }
        // Closing is set before anything is released, so a reading still waiting for a reply finds
        // it and stops.
        Closing = 1;
        e->accept();
        Form_Unload();
        platform::Form<QWidget>::closeEvent(e);
    });
}

void parasta_frm::Form_Unload() {
    // closeEvent and the destructor both come here, and the shared state must be released once
    // only: a second pass could undo what another window has set up since. "-1" stands for no
    // station.
    if (unloaded_)
        return;
    unloaded_ = true;
    Closing = 1;
    Sys().StaParaCount.fill(0);
    sslink::FileMenuEnable(0);
    sslink::StaFixSelect();
    Sys().ActStation = QStringLiteral("-1");
    sslink::FormHook(this);
}

// ---- buttons ---------------------------------------------------------------------------

void parasta_frm::Command1_Click(int index) {
    FixFilled = 0;
    if (index == 5) {
        platform::WindowUnload(this);
        return;
    }
    // The file menu is off while a command runs; Form_Activate at the end turns it on again.
    sslink::FileMenuEnable(0);
    // The commands wait for replies, and the window can be closed and destroyed meanwhile, so
    // `self` is tested before members are touched afterwards.
    QPointer<parasta_frm> self(this);
    try {
        switch (index) {
        case 0:
            RdPrOne();
            break;
        case 1:
            // While this is 1 closeEvent refuses to close, so a column is not left half written by
            // a close.
            Sys().ParaBusy[1] = 1;
            WtPrOne();
            Sys().ParaBusy[1] = 0;
            break;
        case 2:
            RdPrAll();
            break;
        case 3:
            Sys().ParaBusy[1] = 1;
            WtPrAll();
            Sys().ParaBusy[1] = 0;
            break;
        case 4:
            WtPrSel();
            break;
        default:
            break;
        }
    } catch (const sslink::RunError& e) {
        // An error skips the reset after the call. Without this line the flag would stay set and
        // closeEvent would go on refusing.
        Sys().ParaBusy[1] = 0;
        // Override cursors are stacked, and an error may leave several behind, so they are taken
        // off until none is left.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        if (self)
            self->Busy = 0;
        RunError(e.number());
    }
    if (self && !Closing)
        Form_Activate();
}

void parasta_frm::Command3_Click(int index) {
    // "-1" means no station until SelectStation has found one, so a failed attempt does not leave
    // the previous station in place.
    OpStation = "-1";
    QPointer<parasta_frm> self(this);
    const int c = Col();
    // The reading comes first and the pointer is tested after it, because the window can go during
    // the reading. Connected needs the fresh result of this step.
    auto readStations = [&] { return SetDruName() && self; };
    try {
        switch (index) {
        case 0:
            if (!readStations())
                return;
            if (!Connected(c)) {
                sslink::MsgShow("0136", ColName(c - 3), StyleOk);
                return;
            }
            if (!SelectStation(c))
                return;
            PrCmp(c);
            if (!self)
                return;
            // The comparison is over, so the station chosen for it is released again.
            sslink::StaFixSelect();
            return;
        case 1:
            Sys().ActStation = QStringLiteral("-1");
            if (!readStations())
                return;
            if (!Connected(c)) {
                sslink::MsgShow("0136", ColName(c - 3), StyleOk);
                return;
            }
            if (!SelectStation(c))
                return;
            // The list window finds its station in ActStation. toParaList_ has to be set before
            // the window opens, because opening it deactivates this one and Form_Deactivate would
            // otherwise release the station.
            Sys().ActStation = QString::fromLatin1(OpStation);
            toParaList_ = true;
            sslink::FormShow(QStringLiteral("paralist2_frm"));
            return;
        case 2:
            MSFlexGrid1_DblClick();
            return;
        case 3:
            if (sslink::MsgShow("0040", QString(), StyleInfoCancel) == 1 && self) {
                StaGridSet(c);
                if (self)
                    Form_Activate();
            }
            return;
        case 4:
            RdStaInfo();
            return;
        default:
            return;
        }
    } catch (const sslink::RunError& e) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        if (self)
            Busy = 0;
        RunError(e.number());
    }
}

// Busy keeps clicks and grid keys out while the stations are read, and is cleared only if the
// window still exists.
void parasta_frm::RdStaInfo() {
    QPointer<parasta_frm> self(this);
    Hourglass hg;
    Busy = 1;
    SetDruName();
    if (self)
        Busy = 0;
}

// ---- stations ----------------------------------------------------------------------------

bool parasta_frm::SetDruName() {
    // Reads which axes are present and writes their station numbers into the second heading row.
    // False means that a reading failed or that the window went away during it, so callers must
    // not go on.
    QPointer<parasta_frm> self(this);
    if (!sslink::AxisListRead(CmdRow[0], CmdRow[1]) || !self)
        return false;
    const bool unit = Sys().AmpType == 12;
    for (int c = FirstStaCol; c <= LastStaCol; ++c) {
        // The heading of an absent axis stays as it was.
        if (!Sys().AxisPresent[size_t(c - 4)])
            continue;
        if (unit) {
            if (sslink::UnitStaListRead() != 0 || !self)
                return false;
            // The unit's list counts stations from 1 and the axis tables from 0: the first station
            // column, 4, takes entry 1 here and entry 0 below. SelectStation makes the same
            // distinction.
            SetCell(1, c, Text(9) + Sys().UnitStaList[size_t(c - 3)]);
        } else {
            SetCell(1, c, Text(9) + Sys().AxisStaNo[size_t(c - 4)]);
        }
    }
    return true;
}

bool parasta_frm::Connected(int col) const {
    // The column is tested before it serves as an index. The answer is as fresh as the last
    // SetDruName.
    return col >= FirstStaCol && col <= LastStaCol && Sys().AxisPresent[size_t(col - 4)];
}

bool parasta_frm::SelectStation(int col) {
    // StaSelect replaces the text when it finds a station; if "-1" is still there afterwards,
    // nothing was selected and OpStation keeps its value.
    QString s = QStringLiteral("-1");
    sslink::StaSelect(s, Sys().AmpType == 12 ? col - 3 : col - 4, 1);
    // An axis without a station number changes nothing: no station to address.
    if (s == QLatin1String("-1"))
        return false;
    OpStation = s.toLatin1();
    return true;
}

// ---- initial values and deletion ---------------------------------------------------------

void parasta_frm::StaGridSet(int col) {
    if (col < FirstStaCol || col > LastStaCol)
        return;
    Hourglass hg;
    const int k = col - 3;
    Sys().StaFilePath[size_t(k - 1)].clear();
    sslink::StaGridLabel(*MSFlexGrid1, *Label1[2]);
    // The column is emptied first, since the values written below may be fewer than those it held.
    for (int r = FirstRow; r < Rows(); ++r)
        SetCell(r, col, QString());
    const int n = InitEnd + 1;
    Sys().StaParaCount[size_t(k - 1)] = n;
    // The new count is already stored, so this holds when the column is the longest or ties with
    // it; a longer column of another station keeps its rows. Parameters up to 79 give n = 80 and
    // 82 rows with the headings.
    if (n >= MaxCount())
        SetRowCount(n + 2);
    try {
        const std::vector<ParaDef> defs = StaDefs();
        // A definition file shorter than the table leaves the rows past its
        // end empty.
        for (int p = 0; p < n && p < int(defs.size()); ++p) {
            const ParaDefRec& d = defs[size_t(p)].Rec;
            // Cells hold the locale's separator, because ParaKeyEdit passes their texts on to
            // checks that read numbers that way.
            QString range = ParastaTrimRight(d.DefRange), init = ParastaTrimRight(d.DefInitial);
            sslink::DotToLocal(range);
            sslink::DotToLocal(init);
            const int r = p + FirstRow;
            SetCell(r, 0, ParastaTrimRight(d.DefNo));
            SetCell(r, 1, ParastaTrimRight(d.DefName));
            SetCell(r, 2, ParastaTrimRight(d.DefUnit));
            SetCell(r, 3, range);
            SetCell(r, col, init);
        }
    } catch (const sslink::RunError& e) {
        // The hourglass goes before the message, which waits for an answer.
        hg.Done();
        RunError(e.number());
        return;
    }
    SetTopRow(FirstRow);
    SetCurrent(FirstRow, col);
}

void parasta_frm::DelData() {
    // Deletes a station column only when it is selected from the first parameter row to the last
    // and holds the current cell. Anything else returns silently, because the Delete key also
    // serves the edit box.
    const QList<QTableWidgetSelectionRange> sel = MSFlexGrid1->selectedRanges();
    const int c = Col();
    if (sel.size() != 1 || c < FirstStaCol)
        return;
    const QTableWidgetSelectionRange& s = sel.first();
    if (s.leftColumn() != c || s.rightColumn() != c || s.topRow() > FirstRow ||
        s.bottomRow() != Rows() - 1)
        return;
    QPointer<parasta_frm> self(this);
    if (sslink::MsgShow("0153", QString(), StyleQuestion) != 1 || !self)
        return;
    for (int r = FirstRow; r < Rows(); ++r)
        SetCell(r, c, QString());
    // Another station counts as loaded when its first parameter row has a value. Number, name,
    // unit and range are shared, so they are cleared only when no such column is left.
    bool other = false;
    for (int cc = FirstStaCol; cc <= LastStaCol; ++cc)
        other = other || (cc != c && !Cell(FirstRow, cc).isEmpty());
    if (!other)
        for (int r = FirstRow; r < Rows(); ++r)
            for (int cc = 0; cc < 4; ++cc)
                SetCell(r, cc, QString());
    Sys().StaFilePath[size_t(c - 4)].clear();
    Label1[2]->clear();
    Text11->clear();
    // Brings the file menu in line with what the grid now holds.
    Form_Activate();
}

// ---- grid clicks and keys ------------------------------------------------------------------

void parasta_frm::MSFlexGrid1_Click() {
    if (Busy)
        return;
    // The edit target is always a parameter row of a station column.
    if (Row() < FirstRow || Col() < FirstStaCol)
        MSFlexGrid1->setCurrentCell(std::max(FirstRow, Row()), std::max(FirstStaCol, Col()),
                                    QItemSelectionModel::NoUpdate);
    EditCurrent();
}

void parasta_frm::MSFlexGrid1_DblClick() {
    // The button is enabled only when there is a help file, so its state answers that question
    // here too.
    if (Busy || !Command3[2]->isEnabled())
        return;
    int n = Row() - FirstRow;
    const QString name = Cell(Row(), 1).trimmed();
    // Two names have no page of their own and lead to the general page 401, as do an empty name
    // and a number past the last page.
    if (name == Text(11).trimmed() || name == Text(10).trimmed())
        n = -1;
    const int context = (name.isEmpty() || n > Sys().HelpNo2 || n == -1) ? 401 : 1000 + n;
    sslink::HelpShow(context);
}

bool parasta_frm::Form_KeyDown(int key, Qt::KeyboardModifiers mods) {
    if (Busy)
        return false;
    // Switches the bounds of typed values off: RangeOff goes to the range check as its `off`
    // argument, while form and digits are still tested. Form_Load sets it back to 0.
    if (QKeyCombination(mods, Qt::Key(key)) == sslink::HiddenKey()) {
        RangeOff = 1;
        return true;
    }
    if (key == Qt::Key_Delete) {
        DelData();
        return false; // an ordinary Delete still edits the edit box
    }
    const int last = Rows() - 1;
    // The current cell may be missing or lie in the fixed columns; the limits give the arrow keys
    // a valid starting point.
    int row = std::max(FirstRow, Row());
    int col = std::clamp(Col(), FirstStaCol, LastStaCol);
    switch (key) {
    case Qt::Key_Up:
        // Moving past either end wraps round and shows the page at the other end. Otherwise the
        // view scrolls by one row, and only when the new row lies just outside it.
        row = row <= FirstRow ? last : row - 1;
        if (row == last)
            SetTopRow(last - (VisibleRows - 1));
        else if (row == topRow_ - 1)
            SetTopRow(row);
        break;
    case Qt::Key_Down:
        row = row >= last ? FirstRow : row + 1;
        if (row == FirstRow)
            SetTopRow(FirstRow);
        else if (row == topRow_ + VisibleRows)
            SetTopRow(row - (VisibleRows - 1));
        break;
    case Qt::Key_Right:
        // Columns wrap in the same way. With four visible from column 4, a step from 7 to 8 leaves
        // the view, so column 5 becomes the leftmost.
        col = col >= LastStaCol ? FirstStaCol : col + 1;
        if (col == FirstStaCol)
            SetLeftCol(FirstStaCol);
        else if (col == leftCol_ + VisibleStaCols)
            SetLeftCol(col - (VisibleStaCols - 1));
        break;
    case Qt::Key_Left:
        col = col <= FirstStaCol ? LastStaCol : col - 1;
        if (col == LastStaCol)
            SetLeftCol(MSFlexGrid1->columnCount() - VisibleStaCols);
        else if (leftCol_ == col + 1)
            SetLeftCol(col);
        break;
    default:
        return false;
    }
    SetCurrent(row, col);
    MSFlexGrid1_Click();
    return true;
}

bool parasta_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // The grid keys come first, so in the edit box too Left and Right change the station
            // column instead of moving the text cursor.
            if (Form_KeyDown(k->key(), k->modifiers()))
                return true;
            if (o == Text11 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                ParaKeyEdit();
                return true;
            }
        }
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

// Enter in the edit box: the entry adjusted to the row's display format
// (extra decimals rounded), checked against the row's range and stored in
// the current cell. Nothing goes to the amplifier here.
void parasta_frm::ParaKeyEdit() {
    const int row = Row(), col = Col();
    const QString range = Cell(row, 3);
    if (Text11->text().isEmpty())
        return;
    // The cell's present text sets decimals and digits for the entry, so an empty cell cannot be
    // edited: there would be no form to bring the entry to.
    const QString cell = Cell(row, col);
    if (row < FirstRow || col < FirstStaCol || cell.isEmpty() || range.isEmpty()) {
        sslink::MsgShow("9605", QString(), StyleOk);
        return;
    }
    const QString number = QString::number(row - FirstRow);
    // A special parameter keeps its hexadecimal entry at the typed length. Empty entries in the
    // record mean none and must not match.
    const bool special = (!Special[0].isEmpty() && Special[0] == number) ||
                         (!Special[1].isEmpty() && Special[1] == number);
    bool refused = false;
    const QString entry = ParaEntryAdjust(Text11->text(), cell, range, special, refused, true);
    // The adjusted text goes back into the box before the check, so a refused entry is seen in the
    // form in which it was judged.
    Text11->setText(entry);
    // An entry already refused skips the range check and its possible message. When the range
    // itself cannot be read, "0039" appears first and "0014" follows.
    if (!refused && ParaInputChk(entry, range, RangeOff) == 1) {
        // The former text and its place are noted before the cell is overwritten.
        PrevValue = cell;
        PrevRow = row;
        PrevCol = col;
        PrevEntry = entry;
        SetCell(row, col, entry);
        Text11->clear();
        return;
    }
    sslink::MsgShow("0014", QString(), StyleOk);
    Text11->selectAll();
}

// ---- what the parameter-set dialog uses --------------------------------------------------

int parasta_frm::StaRowHeight() const {
    // In pixels and at least 1, the same figure SetRowCount gives the rows.
    return std::max(1, ParastaPx(Sys().StaRowHeight));
}

void parasta_frm::StaGridLabel() {
    sslink::StaGridLabel(*MSFlexGrid1, *Label1[2]);
}

void parasta_frm::StaHighlight(bool on) {
    // The selection itself stays: switched off, it is merely painted in the colours of ordinary
    // cells, so the current cell and selected ranges are still there when it is switched on again.
    QPalette p = MSFlexGrid1->palette();
    const QPalette std = palette();
    p.setColor(QPalette::Highlight,
               on ? std.color(QPalette::Highlight) : std.color(QPalette::Base));
    p.setColor(QPalette::HighlightedText,
               on ? std.color(QPalette::HighlightedText) : std.color(QPalette::Text));
    MSFlexGrid1->setPalette(p);
}

void parasta_frm::StaScrollTo(int row, int col, int leftCol) {
    // The view is placed first and the cell made current last, so the cell is normally in sight
    // already and the grid need not scroll away from the place asked for.
    SetLeftCol(leftCol);
    SetTopRow(row);
    SetCurrent(row, col);
}

ssfiles::StaPage parasta_frm::StaPrintPage() {
    // The page carries a pointer to the live grid, not a copy, so the grid has to stay as it is,
    // and exist, while the page is in use.
    ssfiles::StaPage page;
    page.grid = MSFlexGrid1;
    page.title = Label1[1]->text();
    // Number, name, value, unit, range.
    const int order[5] = {0, 1, 4, 2, 3};
    for (int i = 0; i < 5; ++i)
        page.heads[i] = Label2[size_t(order[i])]->text();
    return page;
}

// ---- opening --------------------------------------------------------------------------------

QWidget* OpenParasta() {
    return sslink::FormShow(QString::fromLatin1(kParastaName));
}

} // namespace ssparams
