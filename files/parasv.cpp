/*
 * Runs the dialog that pairs eight station columns with parameter file names in the process's
 * current folder. Form_Load finds the host window and loads the texts; showEvent then fills the
 * drive, folder and file lists. OpenFolder moves QDir's current path first, because both lists are
 * read from it, and then clears the selection. Row 2 of the grid holds the file names and SelFlag
 * the selected columns; clicks, keys and drops act on the grid's current column. ParaSvMode 1
 * means saving, any other value reading, which decides whether files can be dragged or names
 * edited.
 */
#include "files/parasv.h"

#include "files/ipbox.h"
#include "files/parasetfile.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/msgbox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTableWidget>

namespace ssfiles {

namespace {

// Positions and sizes in this file are in twips and are divided by this in whole numbers: the
// dialog width of 9255 becomes 617 pixels.
constexpr int ParasvTwipsPerPixel = 15;
// This style goes with plain notices, whose answer is ignored; kParasvAsk goes with the two delete
// questions, whose answer is compared with IdOk.
constexpr int kParasvStyle = 48;
constexpr int kParasvAsk = 33;
constexpr int kGridW = 9045, kGridH = 1095, kCol0W = 900;
const QColor kParasvCyan(0, 255, 255); // FFFF00 in blue-green-red order

void ParasvPlace(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(x / ParasvTwipsPerPixel, y / ParasvTwipsPerPixel, width / ParasvTwipsPerPixel,
                   height / ParasvTwipsPerPixel);
}

// Creates the item if the cell has none, so callers can write to the result without a check. The
// table owns the item. ParasvCellText instead reads a missing item as an empty string and creates
// nothing.
QTableWidgetItem* ParasvItemAt(QTableWidget& g, int row, int col) {
    QTableWidgetItem* it = g.item(row, col);
    if (!it)
        g.setItem(row, col, it = new QTableWidgetItem);
    return it;
}

QString ParasvCellText(const QTableWidget& g, int row, int col) {
    const QTableWidgetItem* it = g.item(row, col);
    return it ? it->text() : QString();
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool IsDelete(int key) {
    return key == Qt::Key_Delete || key == Qt::Key_Backspace;
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
// gives it on every way out of a scope, and copying is barred because a copy would restore twice.
struct ParasvHourglass {
    ParasvHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ParasvHourglass() { QApplication::restoreOverrideCursor(); }
    ParasvHourglass(const ParasvHourglass&) = delete;
    ParasvHourglass& operator=(const ParasvHourglass&) = delete;
};

void ParasvShowUnexpected(int number) {
    sslink::MsgShow(QStringLiteral("0039"), QStringLiteral(" %1").arg(number), kParasvStyle);
}

// The name box over the dialog, modally.
void ShowNameBox(QWidget* owner, int mode) {
    // The mode is shared state and is set before the box is built and loaded: 1 comes from
    // NewFolder_Click, 2 from Rename_Click.
    sslink::Sys().IPBoxMode = mode;
    // The box can be destroyed while exec() runs its own event loop; the guarded pointer then
    // turns null and the unload is skipped. A box whose Form_Load fails is never shown but is
    // still unloaded.
    QPointer<IPBox_frm> box = new IPBox_frm(owner);
    platform::WindowLoad(box, QStringLiteral("IPBox_frm"));
    if (box->Form_Load())
        box->exec();
    if (box)
        platform::WindowUnload(box);
}

// Parameter files hold one record per parameter, numbered in three
// characters; anything longer is no parameter file.
constexpr qint64 kParasvMaxRecords = 1000;

} // namespace

parasv_frm::parasv_frm(QWidget* parent) : platform::Form<QDialog>(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(9255 / ParasvTwipsPerPixel, 4965 / ParasvTwipsPerPixel);
    // Left, top, width and height in twips. Entry 0 is a filler, so that the index equals the
    // number in the label's name.
    static const int kLabels[9][4] = {{0, 0, 0, 0},
                                      {120, 3960, 6960, 300},  // beside the action button
                                      {120, 2400, 6960, 240},  // above the grid
                                      {120, 120, 3480, 240},   // above the drive list
                                      {3720, 390, 1020, 270},  // left of the file type
                                      {7200, 120, 1935, 240},  // above the prefix
                                      {120, 4440, 3000, 240},  // drag outline (hidden)
                                      {1500, 4380, 5580, 480}, // note below the grid
                                      {120, 4380, 1320, 480}}; // left of the note
    for (int i = 1; i <= 8; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label%1").arg(i));
        ParasvPlace(l, kLabels[i][0], kLabels[i][1], kLabels[i][2], kLabels[i][3]);
        Label[size_t(i)] = l;
    }
    Label[7]->setWordWrap(true);
    Label[8]->setWordWrap(true);
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    ParasvPlace(Drive1, 120, 360, 3480, 315);
    Dir1 = new QListWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    ParasvPlace(Dir1, 120, 720, 3480, 1620);
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    ParasvPlace(File1, 3720, 720, 3360, 1620);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    ParasvPlace(Combo1, 4800, 360, 2280, 315);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    ParasvPlace(Text1, 7200, 360, 1935, 315);

    // Column k stands for station k and column 0 holds row titles. Rows 0 and 1 repeat the station
    // headings, row 2 holds the file names without extension.
    MSFlexGrid1 = new QTableWidget(3, 9, this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    ParasvPlace(MSFlexGrid1, 120, 2640, kGridW, kGridH);
    MSFlexGrid1->horizontalHeader()->hide();
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFlexGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFlexGrid1->setAcceptDrops(true);
    MSFlexGrid1->viewport()->setAcceptDrops(true);
    MSFlexGrid1->setDragDropMode(QAbstractItemView::DropOnly);
    // The highlight stays when the focus goes to another control.
    QPalette gp = MSFlexGrid1->palette();
    for (QPalette::ColorRole r : {QPalette::Highlight, QPalette::HighlightedText})
        gp.setColor(QPalette::Inactive, r, gp.color(QPalette::Active, r));
    MSFlexGrid1->setPalette(gp);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 9; ++c) {
            QTableWidgetItem* it = ParasvItemAt(*MSFlexGrid1, r, c);
            it->setTextAlignment(Qt::AlignCenter);
            // Headings and row titles stay enabled but cannot be selected. A click on them still
            // reports a cell, and the currentCellChanged handler below moves the current cell back
            // to row 2.
            if (r < 2 || c == 0) {
                it->setFlags(Qt::ItemIsEnabled);
                it->setBackground(palette().color(QPalette::Button));
            } else {
                it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
        }

    for (int i = 0; i < 3; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
        // one of them. Here Enter has its own meaning in the grid, the lists and the text boxes.
        Command1[size_t(i)]->setAutoDefault(false);
    }
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command2->setAutoDefault(false);
    Command3->setAutoDefault(false);
    ParasvPlace(Command2, 7200, 960, 1935, 375);
    ParasvPlace(Command1[2], 7200, 1440, 1935, 375);
    ParasvPlace(Command1[1], 7200, 1920, 1935, 375);
    ParasvPlace(Command3, 7200, 3960, 1935, 375);
    ParasvPlace(Command1[0], 7200, 4440, 1935, 375);

    connect(Command1[0], &QPushButton::clicked, this, platform::Slot(this, &QDialog::reject));
    connect(Command1[1], &QPushButton::clicked, this,
            platform::Slot(this, &parasv_frm::SelectAll_Click));
    connect(Command1[2], &QPushButton::clicked, this,
            platform::Slot(this, &parasv_frm::Rename_Click));
    connect(Command2, &QPushButton::clicked, this,
            platform::Slot(this, &parasv_frm::NewFolder_Click));
    connect(Command3, &QPushButton::clicked, this,
            platform::Slot(this, &parasv_frm::Command3_Click));
    connect(MSFlexGrid1, &QTableWidget::currentCellChanged, this,
            platform::Slot([this](int row, int col, int, int prevCol) {
                // The current cell always stands in row 2 of a station column.
                if (row != 2 || col < 1) {
                    // Without the blocker this correction would emit currentCellChanged again from
                    // inside its own handler. A heading click at (0, 5) ends at (2, 5); a click in
                    // column 0 goes back to the previous station column, or to 1 if there was
                    // none.
                    const QSignalBlocker block(MSFlexGrid1);
                    MSFlexGrid1->setCurrentCell(2, col >= 1 ? col : (prevCol >= 1 ? prevCol : 1));
                }
                ChgFlEnbl();
            }));
    connect(MSFlexGrid1, &QTableWidget::cellClicked, this,
            platform::Slot([this](int, int) { GridToggle(); }));
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this, platform::Slot([this](int, int) {
                if (SaveMode())
                    Rename_Click();
            }));
    connect(Dir1, &QListWidget::itemDoubleClicked, this,
            platform::Slot(
                [this](QListWidgetItem* it) { OpenFolder(it->data(Qt::UserRole).toString()); }));
    connect(Drive1, &QComboBox::activated, this, platform::Slot([this](int i) {
                const QString root = Drive1->itemText(i);
                // The signal `activated` comes only from a user's choice, so filling the box or
                // setting its index in code opens no folder. An unreadable drive leaves the
                // current folder as it is.
                if (!QFileInfo(root).isReadable()) {
                    sslink::MsgShow(QStringLiteral("0132"), QStringLiteral("Error 68"),
                                    kParasvStyle);
                    return;
                }
                OpenFolder(root);
            }));
    connect(Combo1, &QComboBox::activated, this,
            platform::Slot([this](int i) { ApplyPattern(Combo1->itemText(i)); }));
    connect(Text1, &QLineEdit::textChanged, this, platform::Slot([this] { TextChgFlag = 1; }));
    // The type box's keys reach the box itself (its line edit's focus
    // proxy), which hands them to the line edit.
    for (QObject* o : {static_cast<QObject*>(MSFlexGrid1), static_cast<QObject*>(File1),
                       static_cast<QObject*>(Dir1), static_cast<QObject*>(Text1),
                       static_cast<QObject*>(Combo1), static_cast<QObject*>(Combo1->lineEdit()),
                       static_cast<QObject*>(MSFlexGrid1->viewport())})
        o->installEventFilter(this); // the file-type box itself: keys reach it, not its line edit
}

parasv_frm::~parasv_frm() {
    sslink::FormHook(this);
}

bool parasv_frm::SaveMode() const {
    return sslink::Sys().ParaSvMode == 1;
}

QString parasv_frm::FileName(int k) const {
    return ParasvCellText(*MSFlexGrid1, 2, k);
}

// Prepares the dialog for the mode in force and returns false, after which it must not be used, if
// the host window is absent or the texts cannot be loaded. host_ and Texts have to be set first,
// as the steps after them read both.
bool parasv_frm::Form_Load() {
    AllSelFlag = 0;
    TextChgFlag = 0;
    Label[6]->hide();
    sslink::SetFormFont(this, -1);
    sslink::Sys().CtrlModeLetter.clear();
    host_ = StaSetHostFind();
    if (!host_) {
        ParasvShowUnexpected(91); // the multi-station window is not there
        return false;
    }
    Texts = QStringList(41);
    if (!sslink::DispTextLoad(Texts, QStringLiteral("9101"), QStringLiteral("92")))
        return false;
    QTableWidget& sg = host_->StaGrid();
    // The host's grid has four leading columns, so station k is read from column k + 3: station 1
    // from column 4, station 8 from column 11.
    for (int k = 1; k <= 8; ++k)
        for (int r = 0; r < 2; ++r)
            ParasvItemAt(*MSFlexGrid1, r, k)->setText(ParasvCellText(sg, r, k + 3));
    ParasvItemAt(*MSFlexGrid1, 1, 0)->setText(Texts[6]);
    ParasvItemAt(*MSFlexGrid1, 2, 0)->setText(Texts[9]);

    Combo1->clear();
    // Entry 0 is the pattern for the parameter file extension. Text1 later puts its prefix in
    // front of this entry, and DropAt compares a file's extension with the same Texts[22], so the
    // two stay in step.
    Combo1->addItem(QStringLiteral("*") + Texts[22]);
    Combo1->addItem(Texts[23]);
    Combo1->setCurrentIndex(0);
    ApplyPattern(Combo1->currentText());

    Label[2]->setText(Texts[18]);
    Label[3]->setText(Texts[19]);
    Label[4]->setText(Texts[21]);
    Label[5]->setText(Texts[24]);
    Command1[1]->setText(Texts[7]);
    Command1[2]->setText(Texts[20]);
    Command2->setText(Texts[11]);
    if (SaveMode()) {
        setWindowTitle(Texts[1]);
        Label[1]->setText(Texts[3]);
        Command3->setText(Texts[14]);
        Command1[2]->setVisible(true);
        Label[7]->clear();
        Label[8]->clear();
        // A column with parameter data offers its unit name as file name.
        for (int k = 1; k <= 8; ++k)
            if (!ParasvCellText(sg, 2, k + 3).isEmpty())
                ParasvItemAt(*MSFlexGrid1, 2, k)->setText(ParasvCellText(sg, 1, k + 3));
    } else {
        setWindowTitle(Texts[2]);
        Label[1]->setText(Texts[4]);
        Label[7]->setText(Texts[26]);
        Label[8]->setText(Texts[27]);
        Command3->setText(Texts[15]);
        Command1[2]->setVisible(false);
    }
    // Files are dragged onto the columns only to read them.
    File1->setDragEnabled(!SaveMode());
    File1->setDragDropMode(SaveMode() ? QAbstractItemView::NoDragDrop
                                      : QAbstractItemView::DragOnly);
    SelFlag.fill(0);
    Command1[0]->setText(sslink::Sys().BtnText[3]);

    // The 100 twips taken off leave room for the frame. Rows: (1095 - 100) / 3 / 15 = 22.1, so 22
    // pixels. Columns: (9045 - 100 - 900) / 8 / 15 = 67.04, so 67 pixels. With both scroll bars
    // off, wider cells would be cut off.
    const int rowH = qRound((kGridH - 100) / 3.0 / ParasvTwipsPerPixel);
    const int colW = qRound((kGridW - 100 - kCol0W) / 8.0 / ParasvTwipsPerPixel);
    MSFlexGrid1->setColumnWidth(0, kCol0W / ParasvTwipsPerPixel);
    for (int r = 0; r < 3; ++r)
        MSFlexGrid1->setRowHeight(r, rowH);
    for (int c = 1; c <= 8; ++c)
        MSFlexGrid1->setColumnWidth(c, colW);
    // Both start disabled as nothing is selected yet. AcCell runs last because it may enable
    // Command1[2] again, depending on the name now in column 1.
    Command1[2]->setEnabled(false);
    Command3->setEnabled(false);
    AcCell();
    return true;
}

void parasv_frm::showEvent(QShowEvent* e) {
    platform::Caught([&] {
        QDialog::showEvent(e);
        Drive1->clear();
        for (const QFileInfo& d : QDir::drives())
            Drive1->addItem(d.absoluteFilePath());
        const QString cur = QDir::currentPath();
        // Finds the drive whose root begins the current path, searching from the last entry back.
        // If none matches, the box keeps its own choice.
        for (int i = Drive1->count() - 1; i >= 0; --i)
            if (cur.startsWith(Drive1->itemText(i))) {
                Drive1->setCurrentIndex(i);
                break;
            }
        RefreshDirs();
        RefreshFiles();
        MSFlexGrid1->setFocus();
    });
}

void parasv_frm::AcCell() {
    // The handler for currentCellChanged is held off here, so ChgFlEnbl is called directly
    // afterwards.
    const QSignalBlocker block(MSFlexGrid1);
    MSFlexGrid1->setCurrentCell(2, 1);
    ChgFlEnbl();
}

void parasv_frm::ChDrvDir() {
    const QListWidgetItem* open = nullptr;
    // RefreshDirs stores the path at UserRole and, at UserRole + 1, whether the row is the open
    // folder. If no row is marked, the current folder is left alone.
    for (int i = 0; i < Dir1->count(); ++i)
        if (Dir1->item(i)->data(Qt::UserRole + 1).toBool())
            open = Dir1->item(i);
    if (open && !QDir::setCurrent(open->data(Qt::UserRole).toString()))
        ParasvShowUnexpected(76);
}

void parasv_frm::OpenFolder(const QString& path) {
    // This must come before the refreshes, which read the process-wide current folder. On failure
    // the lists and the selection stay as they were.
    if (!QDir::setCurrent(path)) {
        ParasvShowUnexpected(76);
        return;
    }
    RefreshDirs();
    RefreshFiles();
    ChDrvDir();
    RfGrd();
}

void parasv_frm::RefreshDirs() {
    // The open folder with every folder above it, then its subfolders.
    Dir1->clear();
    const QString cur = QDir::currentPath();
    QStringList chain;
    // Climbs from the open folder to the root, putting each parent in front. For C:/a/b the chain
    // is C:/, C:/a, C:/a/b, indented by 0, 2 and 4 spaces; subfolders then get 6. The cdUp() test
    // ends the loop if a parent cannot be entered.
    for (QDir d(cur);;) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    int depth = 0;
    for (const QString& p : chain) {
        const QString name = QDir(p).isRoot() ? p : QFileInfo(p).fileName();
        auto* it = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, Dir1);
        it->setData(Qt::UserRole, p);
        it->setData(Qt::UserRole + 1, p == chain.last());
        ++depth;
    }
    // Taken before the subfolders are added, while the open folder is still the last row.
    QListWidgetItem* open = Dir1->item(Dir1->count() - 1);
    QFont bold = Dir1->font();
    bold.setBold(true);
    if (open)
        open->setFont(bold);
    const QDir here(cur);
    for (const QString& sub : here.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        auto* it = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub, Dir1);
        it->setData(Qt::UserRole, here.absoluteFilePath(sub));
        it->setData(Qt::UserRole + 1, false);
    }
    Dir1->setCurrentItem(open);
}

void parasv_frm::RefreshFiles() {
    File1->clear();
    // The box is editable, so this is the text now in it, including anything typed but not yet
    // confirmed with Enter.
    const QString pattern = Combo1->currentText();
    for (const QString& f : QDir::current().entryList({pattern}, QDir::Files, QDir::Name))
        File1->addItem(f);
}

void parasv_frm::ApplyPattern(const QString& pattern) {
    // A pattern names files of this folder only; anything else is replaced.
    QString p = pattern;
    const bool ok =
        !p.isEmpty() && !p.contains(QLatin1Char('/')) &&
        QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).isValid();
    // The size check lets this work before Form_Load has filled Texts.
    if (!ok)
        p = Texts.size() > 23 ? Texts[23] : QStringLiteral("*.*");
    Combo1->setEditText(p);
    RefreshFiles();
}

void parasv_frm::RfGrd() {
    // With the flag at 1, SelectAll_Click takes its deselecting branch, whatever was selected
    // before.
    AllSelFlag = 1;
    SelectAll_Click();
}

void parasv_frm::ChgFlEnbl() {
    const int col = MSFlexGrid1->currentColumn();
    // Renaming needs a name to start from, so an empty column disables the button. Call this after
    // any change to row 2 or to the current column.
    Command1[2]->setEnabled(col >= 1 && !FileName(col).isEmpty());
}

int parasv_frm::DrpCol(int x) {
    // Left edges of columns 1 to 8 in twips, followed by the right edge of column 8, which still
    // counts as inside. For example, 1949 gives column 1 and 1950 gives column 2. Positions
    // outside, such as those over the row titles, give column 1.
    static const int kBands[9] = {945, 1950, 2955, 3960, 4965, 5970, 6975, 7980, 9045};
    for (int k = 1; k <= 8; ++k)
        if (x >= kBands[k - 1] && (x < kBands[k] || (k == 8 && x == kBands[8])))
            return k;
    return 1;
}

void parasv_frm::DrpSelCell(int x) {
    MSFlexGrid1->setCurrentCell(2, DrpCol(x));
}

void parasv_frm::DropAt(int x) {
    DrpSelCell(x);
    const QListWidgetItem* it = File1->currentItem();
    if (!it)
        return;
    const QString name = it->text();
    // The extension runs from the first dot, so a name with a second dot before its extension is
    // refused. Only the file's side is put in lower case, so Texts[22] has to be lower case to
    // match. The column is already current by then, even when the file is refused.
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? name.mid(dot).toLower() : QString();
    if (ext != Texts[22]) {
        sslink::MsgShow(QStringLiteral("0146"), QStringLiteral("\r\n") + name, kParasvStyle);
        return;
    }
    ParasvItemAt(*MSFlexGrid1, 2, MSFlexGrid1->currentColumn())->setText(name.left(dot));
    ChgFlEnbl();
}

// Keeps the flag and its display together: cyan and underlined when selected, the default brush
// otherwise. SelFlag counts from 0, so column 1 is entry 0. Command3 is left to the caller.
void parasv_frm::SetSelected(int col, bool on) {
    QTableWidgetItem* it = ParasvItemAt(*MSFlexGrid1, 2, col);
    it->setBackground(on ? QBrush(kParasvCyan) : QBrush());
    QFont f = it->font();
    f.setUnderline(on);
    it->setFont(f);
    SelFlag[size_t(col - 1)] = on ? 1 : 0;
}

void parasv_frm::GridToggle() {
    ChgFlEnbl();
    const int col = MSFlexGrid1->currentColumn();
    if (col < 1 || col > 8)
        return;
    if (SelFlag[size_t(col - 1)] == 1) {
        SetSelected(col, false);
        // Command3 stays enabled as long as at least one column is selected.
        if (std::find(SelFlag.begin(), SelFlag.end(), 1) == SelFlag.end())
            Command3->setEnabled(false);
        return;
    }
    const QString name = FileName(col);
    // Texts[25] is what GridDelete writes over a name in save mode, so such a column counts as
    // having no file name and cannot be selected.
    if (name.isEmpty() || name == Texts[25])
        return;
    MSFlexGrid1->setCurrentCell(2, col);
    SetSelected(col, true);
    Command3->setEnabled(true);
}

void parasv_frm::SelectAll_Click() {
    const int keep = MSFlexGrid1->currentColumn();
    const bool deselect = AllSelFlag == 1;
    for (int c = 1; c <= 8; ++c) {
        MSFlexGrid1->setCurrentCell(2, c);
        // The flag is preset to the opposite of what is wanted, so that GridToggle flips each
        // column the right way: 1 is cleared, 0 is selected if the column has a usable name.
        // GridToggle works on the current column, hence the setCurrentCell before it.
        SelFlag[size_t(c - 1)] = deselect ? 1 : 0;
        GridToggle();
    }
    if (deselect) {
        AllSelFlag = 0;
        Command1[1]->setText(Texts[7]);
    } else if (Command3->isEnabled()) {
        // Only reached with a column selected; if no column had a usable name, the button keeps
        // its select text and the next click tries again.
        AllSelFlag = 1;
        Command1[1]->setText(Texts[8]);
    }
    // Puts the current cell back where the loop found it.
    MSFlexGrid1->setCurrentCell(2, keep >= 1 ? keep : 1);
}

void parasv_frm::Rename_Click() {
    if (!SaveMode())
        return;
    const int col = MSFlexGrid1->currentColumn();
    if (col < 1 || FileName(col).isEmpty())
        return;
    // The name box runs its own event loop, in which this dialog may be destroyed; members must
    // not be touched afterwards without this check.
    QPointer<parasv_frm> self(this);
    ShowNameBox(this, 2);
    if (!self)
        return;
    // A selected column whose name has become Texts[25] is deselected, keeping the rule that
    // GridToggle applies when selecting.
    if (FileName(col) == Texts[25] && SelFlag[size_t(col - 1)] == 1)
        GridToggle();
    ChgFlEnbl();
}

void parasv_frm::NewFolder_Click() {
    QPointer<parasv_frm> self(this);
    ShowNameBox(this, 1);
    if (self)
        RefreshDirs();
}

void parasv_frm::GridDelete() {
    const int col = MSFlexGrid1->currentColumn();
    if (col < 1)
        return;
    // Deselecting comes first, while the flag is still set, so that no selected column is left
    // without a usable name and Command3 is updated.
    if (SelFlag[size_t(col - 1)] == 1)
        GridToggle();
    // A column without data has no file name to replace: it stays empty, so
    // that it can be neither selected nor renamed.
    if (!SaveMode())
        ParasvItemAt(*MSFlexGrid1, 2, col)->setText(QString());
    else if (!FileName(col).isEmpty())
        ParasvItemAt(*MSFlexGrid1, 2, col)->setText(Texts[25]);
    ChgFlEnbl();
}

void parasv_frm::FileDelete() {
    const QListWidgetItem* it = File1->currentItem();
    if (!it)
        return;
    // The name is copied before the question is shown, and the list item is not used after it.
    const QString name = it->text();
    if (sslink::MsgShow(QStringLiteral("0141"), QStringLiteral("\r\n") + name, kParasvAsk) !=
        platform::IdOk)
        return;
    const QString path = QDir::current().filePath(name);
    // The list may be older than the folder, so a file that has gone gets its own message. The
    // list is read again whether or not the removal worked.
    if (!QFileInfo::exists(path))
        sslink::MsgShow(QStringLiteral("0143"), QStringLiteral(" 53"), kParasvStyle);
    else if (!QFile::remove(path))
        ParasvShowUnexpected(75);
    RefreshFiles();
}

void parasv_frm::DirDelete() {
    const QListWidgetItem* it = Dir1->currentItem();
    if (!it || it->data(Qt::UserRole + 1).toBool())
        return; // the open folder itself is not offered
    const QString path = it->data(Qt::UserRole).toString();
    if (sslink::MsgShow(QStringLiteral("0142"), QStringLiteral("\r\n") + path, kParasvAsk) !=
        platform::IdOk)
        return;
    // rmdir removes only an empty folder. A folder above the open one can be picked in the list,
    // but it still contains the open folder, so it fails here and ends in message 0144.
    if (!QFileInfo::exists(path))
        sslink::MsgShow(QStringLiteral("0143"), QStringLiteral(" 76"), kParasvStyle);
    else if (!QDir().rmdir(path))
        sslink::MsgShow(QStringLiteral("0144"), QStringLiteral(" 75"), kParasvStyle);
    RefreshDirs();
    RefreshFiles();
}

bool parasv_frm::eventFilter(QObject* watched, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        const QEvent::Type t = e->type();
        if (watched == MSFlexGrid1->viewport()) {
            // Drag enter and drag move events derive from QDropEvent, so one cast serves all three
            // types. Other events give nullptr, which never equals File1, and pass on to the grid.
            auto* src = [&]() -> QObject* {
                if (t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::Drop)
                    return static_cast<QDropEvent*>(e)->source();
                return nullptr;
            }();
            if (src != File1 || SaveMode())
                return false;
            auto* de = static_cast<QDropEvent*>(e);
            // Pixels become twips for DrpCol: pixel 130 gives 1950, the first position of column
            // 2.
            const int x = qRound(de->position().x()) * ParasvTwipsPerPixel;
            if (t == QEvent::Drop)
                DropAt(x);
            else
                DrpSelCell(x);
            // While the drag moves, the column under the pointer becomes current, which shows
            // where the file would land.
            MSFlexGrid1->setFocus();
            // A drag that ends as a move would make the file list remove the dragged row, so it is
            // always reported as a copy. Returning true keeps the table's own drop handling from
            // writing into the cell.
            de->setDropAction(Qt::CopyAction);
            de->accept();
            return true;
        }
        if (t != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (watched == MSFlexGrid1) {
            if (IsEnter(key)) {
                GridToggle();
                return true;
            }
            if (IsDelete(key)) {
                GridDelete();
                return true;
            }
        } else if (watched == File1) {
            if (IsDelete(key)) {
                FileDelete();
                return true;
            }
            // Digit keys drop the selected file onto columns 1 to 8.
            static const int kDigitX[8] = {1620, 2490, 3420, 4410, 5460, 6330, 7455, 8370};
            if (!SaveMode() && key >= Qt::Key_1 && key <= Qt::Key_8) {
                DropAt(kDigitX[key - Qt::Key_1]);
                return true;
            }
        } else if (watched == Dir1) {
            if (IsEnter(key)) {
                if (const QListWidgetItem* it = Dir1->currentItem())
                    OpenFolder(it->data(Qt::UserRole).toString());
                return true;
            }
            if (IsDelete(key)) {
                DirDelete();
                return true;
            }
        } else if (watched == Combo1 || watched == Combo1->lineEdit()) {
            if (IsEnter(key)) {
                ApplyPattern(Combo1->currentText());
                return true;
            }
        } else if (watched == Text1) {
            // The filter sees a key before the line edit does, so the flag tells whether the
            // previous key changed the text. Typing A and then Enter applies the prefix; a second
            // Enter, or an arrow key in between, finds the flag at 0 and does nothing.
            const bool apply = IsEnter(key) && !SaveMode() && TextChgFlag == 1;
            TextChgFlag = 0; // a change the key makes sets it again
            if (apply) {
                // The prefix goes in front of entry 0: AB in the box gives AB* followed by the
                // extension. ApplyPattern then checks the result and lists the files.
                Combo1->setCurrentIndex(0);
                ApplyPattern(Text1->text() + Combo1->itemText(0));
            }
            // Enter is consumed even when nothing is applied, so it does not reach the dialog.
            return IsEnter(key);
        }
        return false;
    });
}

} // namespace ssfiles
