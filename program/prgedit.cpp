/*
 * Provides the program editors: one window for each program and a read-only reference window, at
 * index PrgCount, that shows the Work text of all programs. PrgWinQt owns the table of open
 * editors and passes calls by index to the right window, doing nothing when that editor is not
 * open. An editor loads its text from the store, and its check button puts the text back as
 * WorkText, compiles it and closes the window on success. PrgEditOpen decides whether an editor
 * counts as open, so loading, closing and unloading have to keep it current.
 */
#include "program/prgedit.h"

#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/messages.h"
#include "platform/caught.h"
#include "program/prglang.h"
#include "program/prgstate.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

#include <cmath>

namespace ssprog {

namespace {

// Layout positions are twips; pixels at 96 dots per inch.
constexpr int PrgeditTw(int t) {
    return (t + 7) / 15;
}
constexpr int kHeightNormal = 4600; // the error list lies below this
constexpr int kHeightErrors = 6000;
constexpr int kWidth = 6900;

// Text box contents use LF alone; the store keeps CR LF.
QString ToBox(QString t) {
    // The pair goes first; replacing lone CRs first would turn each CR LF into two line ends.
    t.replace(CrLf, QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

} // namespace

void EditSelAll(QPlainTextEdit* box) {
    if (box)
        box->selectAll();
}

void EditSelAll(QLineEdit* box) {
    if (box)
        box->selectAll();
}

QString PrgEditName(int index) {
    return QStringLiteral("prgedit2_frm(%1)").arg(index);
}

QString PrgAllText() {
    QString all;
    for (int p = 0; p < PrgCount; ++p) {
        // Takes WorkText, not CommText, so after a read with a wrong checksum the listing does not
        // depend on a commit. The test below ends the last line if needed, and the line end after
        // it leaves a blank line before the next heading.
        const QString& t = Prg().PrgStore[size_t(p)].WorkText;
        all += QStringLiteral("---- Program No.%1 ----").arg(p + 1) + CrLf + t;
        if (!t.endsWith(CrLf))
            all += CrLf;
        all += CrLf;
    }
    return all;
}

prgedit2_frm::prgedit2_frm(int index, QWidget* parent)
    : platform::Form<QWidget>(parent), EditIdx(index) {
    resize(PrgeditTw(kWidth), PrgeditTw(kHeightNormal));
    Texts = QStringList(12, QString());
    // Entries 0 and 2 get no label, so code that walks Label1 has to skip them.
    for (int k = 0; k < 5; ++k) {
        if (k == 0 || k == 2)
            continue;
        Label1[size_t(k)] = new QLabel(this);
        Label1[size_t(k)]->setObjectName(QStringLiteral("Label1(%1)").arg(k));
    }
    Label1[1]->setGeometry(PrgeditTw(320), PrgeditTw(420), PrgeditTw(1500), PrgeditTw(300));
    Label1[3]->setGeometry(PrgeditTw(1900), PrgeditTw(420), PrgeditTw(700), PrgeditTw(300));
    QFont u = Label1[3]->font();
    u.setUnderline(true);
    Label1[3]->setFont(u);
    Label1[4]->setGeometry(PrgeditTw(270), PrgeditTw(960), PrgeditTw(4500), PrgeditTw(3240));
    Label1[4]->setFrameShape(QFrame::Box);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(PrgeditTw(705), PrgeditTw(1005), PrgeditTw(4005), PrgeditTw(3140));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // These positions are only a start: LineNoShow moves the labels level with the text lines.
    // They stand in the strip between the left edge of the box Label1(4) and the text.
    for (int k = 0; k < 17; ++k) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label3(%1)").arg(k));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(PrgeditTw(320), PrgeditTw(1040 + 180 * k), PrgeditTw(k == 0 ? 375 : 380),
                       PrgeditTw(165));
        Label3[size_t(k)] = l;
    }
    for (int k = 0; k < 5; ++k) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Command1(%1)").arg(k));
        b->setGeometry(PrgeditTw(5160), PrgeditTw(840 + 720 * k), PrgeditTw(1455), PrgeditTw(495));
        connect(b, &QPushButton::clicked, this, platform::Slot([this, k] { Command1_Click(k); }));
        Command1[size_t(k)] = b;
    }
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(PrgeditTw(270), PrgeditTw(4560), PrgeditTw(5800), PrgeditTw(930));
    connect(List1, &QListWidget::itemDoubleClicked, this,
            platform::Slot([this] { List1_DblClick(); }));
    // Label2 shares the place of List1 and shows one error in full, so only one of the two is
    // visible at a time. A QLabel has no clicked signal, hence the event filter.
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(PrgeditTw(270), PrgeditTw(4560), PrgeditTw(5800), PrgeditTw(930));
    Label2->setFrameShape(QFrame::Box);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->installEventFilter(this);
    Label2->lower();

    // Also fires when the program sets the text, not just on typing. Code that fills the box and
    // wants the check button off must therefore switch it off afterwards, as Form_Load and PrgRead
    // do.
    connect(Text1, &QPlainTextEdit::textChanged, this, platform::Slot([this] {
                if (EditIdx < PrgCount)
                    Command1[3]->setEnabled(true);
                Prg().PrgEditCur = EditIdx;
                LineNoShow();
            }));
    // Scrolling by bar, keys, wheel or a drag with the mouse all move the
    // scroll bar or the caret.
    connect(Text1->verticalScrollBar(), &QScrollBar::valueChanged, this, platform::Slot([this] {
                Prg().PrgEditCur = EditIdx;
                LineNoShow();
            }));
    connect(Text1, &QPlainTextEdit::cursorPositionChanged, this, platform::Slot([this] {
                Prg().PrgEditCur = EditIdx;
                LineNoShow();
            }));
}

prgedit2_frm::~prgedit2_frm() {
    if (EditIdx >= 0 && EditIdx < PrgEditCount)
        PrgEditors().PrgEditOpen[size_t(EditIdx)] = 0;
}

bool prgedit2_frm::Form_Load() {
    Prg().PrgEditCur = EditIdx;
    if (!sslink::DispTextLoad(Texts, QStringLiteral("AA01"), QStringLiteral("AB")))
        return false;
    const sslink::SysState& s = sslink::Sys();
    // The reference editor only shows: the text is read-only, and paste and cut are off while copy
    // stays usable.
    if (EditIdx == PrgCount) {
        Text1->setReadOnly(true);
        Text1->setPlainText(ToBox(PrgAllText()));
        Label1[3]->setText(QStringLiteral("---"));
        Command1[1]->setEnabled(false);
        Command1[2]->setEnabled(false);
    } else {
        Text1->setPlainText(ToBox(Prg().PrgStore[size_t(EditIdx)].CommText));
        Label1[3]->setText(QString::number(EditIdx + 1));
    }
    PrgEditors().PrgEditOpen[size_t(EditIdx)] = -1;
    Command1[3]->setEnabled(false);
    sslink::SetFormFont(this, 0);
    // Successive editors cascade.
    int loaded = 0;
    // This editor's own flag is already set, so the first program editor counts 1 and moves by 300
    // twips (20 pixels), the second by 600 (40 pixels). The reference editor is not counted.
    for (int p = 0; p < PrgCount; ++p)
        if (PrgEditors().PrgEditOpen[size_t(p)])
            ++loaded;
    QWidget* frame =
        parentWidget() && qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    frame->move(PrgeditTw(300 * loaded), PrgeditTw(300 * loaded));
    setWindowTitle(Texts.value(1));
    Label1[1]->setText(Texts.value(3));
    for (int k = 0; k < 3; ++k)
        Command1[size_t(k)]->setText(Texts.value(4 + k));
    Command1[3]->setText(s.BtnText[1]);
    Command1[4]->setText(s.BtnText[2]);
    List1->hide();
    Label2->hide();
    if (s.LangName == QLatin1String("US")) {
        // LineNoShow stops at this number, so the labels hidden below are not brought back.
        labelsInUse_ = 13;
        const int top0 = Label3[0]->y();
        for (int k = 0; k < 17; ++k) {
            if (k >= 13) {
                Label3[size_t(k)]->hide();
                continue;
            }
            Label3[size_t(k)]->setGeometry(Label3[size_t(k)]->x(), top0 + PrgeditTw(225 * k),
                                           Label3[size_t(k)]->width(), PrgeditTw(190));
        }
    }
    LineNoShow();
    return true;
}

void prgedit2_frm::Form_Activate() {
    Prg().PrgEditCur = EditIdx;
    LineNoShow();
}

void prgedit2_frm::LineNoShow() {
    // A label without a number steps aside: left at its place it would
    // cover the number of a line beside it.
    for (QLabel* l : Label3) {
        l->clear();
        l->hide();
    }
    // The box does not wrap, so each text block is one line and the scroll bar's value is the
    // number of the first block in view, counted from 0. A value of 4 puts 5 on the first label.
    const int first = Text1->verticalScrollBar()->value();
    const int count = Text1->document()->blockCount();
    // The text's area inside the box's frame (its viewport, also before the
    // box is first laid out). Each number stands level with its line,
    // whatever the heights of the fonts: a fixed pitch drifts away from the
    // lines. The first line in view gives the start; each line's own height
    // the rest (lines below the view are not laid out on screen yet).
    const QRect view = Text1->contentsRect();
    QTextBlock b = Text1->document()->findBlockByNumber(first);
    double top = Text1->cursorRect(QTextCursor(b)).top();
    QAbstractTextDocumentLayout* layout = Text1->document()->documentLayout();
    for (int k = 0; k < labelsInUse_ && b.isValid(); ++k, b = b.next()) {
        const int n = first + k + 1;
        if (n > count)
            break;
        const double height = layout->blockBoundingRect(b).height();
        if (top + height > view.height())
            break; // out of view, or cut at its edge
        QLabel* l = Label3[size_t(k)];
        l->setGeometry(l->x(), Text1->mapTo(this, view.topLeft()).y() + int(std::lround(top)),
                       l->width(), int(std::lround(height)));
        l->setText(QString::number(n));
        l->show();
        top += height;
    }
}

// Takes a line number counted from 1; 0 or less goes to the first line. A number past the end
// moves the focus but leaves the caret where it was.
void prgedit2_frm::EditLineGo(int line) {
    Text1->setFocus();
    const QTextBlock b = Text1->document()->findBlockByNumber(std::max(0, line - 1));
    if (!b.isValid())
        return;
    QTextCursor c(b);
    Text1->setTextCursor(c);
}

void prgedit2_frm::ErrListShow() {
    if (List1->count() == 0)
        return;
    // Grows the frame by what the content lacks, so the MDI decoration is kept and the list below
    // the normal height comes into view.
    QWidget* frame =
        parentWidget() && qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    frame->resize(frame->width() + PrgeditTw(kWidth) - width(),
                  frame->height() + PrgeditTw(kHeightErrors) - height());
    List1->show();
    Label2->hide();
    List1->setCurrentRow(0);
    const QString e = List1->item(0)->text();
    EditLineGo(e.left(e.indexOf(u':')).trimmed().toInt());
}

void prgedit2_frm::Command1_Click(int index) {
    switch (index) {
    case 0:
        Text1->copy();
        break;
    case 1:
        Text1->paste();
        break;
    case 2:
        Text1->cut();
        break;
    case 3: {
        if (EditIdx >= PrgCount)
            return;
        PrgModState& m = Prg();
        // Raised only around this compile and put back to 0 whatever the result. If the compile
        // fails, the editor stays open with its text.
        m.PrgRangeChk = -1;
        QString t = Text1->toPlainText();
        t.replace(u'\n', CrLf);
        m.PrgStore[size_t(EditIdx)].WorkText = t;
        const int ok = PrgCompile(EditIdx);
        m.PrgRangeChk = 0;
        if (ok) {
            m.PrgDirty = -1;
            // Both requests are set before close(), so that the program data window finds them
            // when it is activated and renews its step counts.
            m.PrgRefreshReq[0] = -1;
            sslink::Sys().PrgRefreshReq[0] = true;
            close();
        }
        break;
    }
    case 4:
        close();
        break;
    default:
        break;
    }
}

void prgedit2_frm::List1_DblClick() {
    QListWidgetItem* it = List1->currentItem();
    if (!it)
        return;
    const QString e = it->text();
    // Splits at the first colon only, so the message may contain more of them. Without a colon the
    // whole entry is taken as the number and the message is empty.
    const qsizetype colon = e.indexOf(u':');
    const QString num = colon < 0 ? e : e.left(colon);
    const QString msg = colon < 0 ? QString() : e.mid(colon + 1);
    const int n = num.trimmed().toInt();
    EditLineGo(n);
    Label2->setText(QStringLiteral("Line:") + num + QStringLiteral("\n") + msg);
    List1->hide();
    Label2->show();
    const QTextBlock b = Text1->document()->findBlockByNumber(std::max(0, n - 1));
    if (b.isValid()) {
        QTextCursor c(b);
        // Selects the whole line, where EditLineGo only puts the caret at its start.
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        Text1->setTextCursor(c);
    }
    Prg().PrgEditCur = EditIdx;
    LineNoShow();
}

void prgedit2_frm::Label2_Click() {
    // Leads from the single error back to the list; it does nothing while the list is already
    // shown.
    if (List1->isHidden()) {
        Label2->hide();
        List1->show();
    }
}

bool prgedit2_frm::eventFilter(QObject* o, QEvent* e) {
    // The click is not used up: the event still goes on to the base class. The fallback true would
    // mark the event as handled.
    return platform::CaughtOr(true, [&]() -> bool {
        if (o == Label2 && e->type() == QEvent::MouseButtonRelease)
            Label2_Click();
        return platform::Form<QWidget>::eventFilter(o, e);
    });
}

void prgedit2_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // The flag falls at once, so the editor counts as closed even while its window object
        // still exists. Text that was not checked is dropped without a question.
        if (EditIdx >= 0 && EditIdx < PrgEditCount)
            PrgEditors().PrgEditOpen[size_t(EditIdx)] = 0;
        e->accept();
    });
}

// ---- The editors as the language and the store see them ----

PrgWinQt& PrgEditors() {
    // One shared instance, built on first use and kept until the program ends, so it outlasts the
    // windows it points to.
    static PrgWinQt h;
    return h;
}

// Needs both a valid index and the open flag, and may still return null, so callers test the
// result.
prgedit2_frm* PrgWinQt::Editor(int p) const {
    if (p < 0 || p >= PrgEditCount || !PrgEditOpen[size_t(p)])
        return nullptr;
    return PrgEditWin[size_t(p)].data();
}

prgedit2_frm* PrgWinQt::Show(int p) {
    if (p < 0 || p >= PrgEditCount)
        return nullptr;
    // An open editor is only brought to the front, which keeps its unchecked text.
    if (prgedit2_frm* w = Editor(p)) {
        platform::WindowToFront(w);
        w->Text1->setFocus();
        return w;
    }
    auto* w = new prgedit2_frm(p);
    // Added to the main window before Form_Load, which looks for the MDI frame through
    // parentWidget() in order to move it.
    if (sslink::MainWindow())
        sslink::AddChild(w);
    platform::WindowLoad(w, PrgEditName(p));
    PrgEditWin[size_t(p)] = w;
    bool ok = false;
    try {
        ok = w->Form_Load();
    } catch (const std::exception& e) {
        sslink::MsgShow(QStringLiteral("0039"),
                        QStringLiteral(" %1").arg(QString::fromStdString(e.what())), 48);
    }
    // An exception leaves ok false, so it ends here like a load that returned false. The flag is
    // cleared because Form_Load may already have set it.
    if (!ok) {
        PrgEditOpen[size_t(p)] = 0;
        platform::WindowUnload(w);
        return nullptr;
    }
    platform::WindowToFront(w);
    w->Text1->setFocus();
    return w;
}

void PrgWinQt::Unload(int p) {
    if (p < 0 || p >= PrgEditCount)
        return;
    // Goes by the window pointer instead of Editor(), so a window whose open flag has already been
    // cleared is unloaded too.
    if (prgedit2_frm* w = PrgEditWin[size_t(p)].data())
        platform::WindowUnload(w);
    PrgEditOpen[size_t(p)] = 0;
}

void PrgWinQt::UnloadAll() {
    for (int p = 0; p < PrgEditCount; ++p)
        if (prgedit2_frm* w = PrgEditWin[size_t(p)].data())
            platform::WindowUnload(w);
    PrgEditOpen.fill(0);
}

bool PrgWinQt::IsOpen(int p) const {
    return Editor(p) != nullptr;
}

void PrgWinQt::Open(int p) {
    Show(p);
}

void PrgWinQt::ErrListClear(int p) {
    if (prgedit2_frm* w = Editor(p))
        w->List1->clear();
}

void PrgWinQt::ErrListAdd(int p, const QString& entry) {
    if (prgedit2_frm* w = Editor(p))
        w->List1->addItem(entry);
}

bool PrgWinQt::CheckEnabled(int p) const {
    prgedit2_frm* w = Editor(p);
    return w && w->Command1[3]->isEnabled();
}

void PrgWinQt::SetCheckEnabled(int p, bool on) {
    // The reference editor has nothing to compile, so its check button stays off even when on is
    // true.
    if (prgedit2_frm* w = Editor(p))
        w->Command1[3]->setEnabled(on && p < PrgCount);
}

QString PrgWinQt::Text(int p) const {
    prgedit2_frm* w = Editor(p);
    // An editor that is not open gives the same empty result as one with no text; IsOpen tells
    // them apart.
    if (!w)
        return QString();
    QString t = w->Text1->toPlainText();
    t.replace(u'\n', CrLf);
    return t;
}

void PrgWinQt::SetText(int p, const QString& text) {
    if (prgedit2_frm* w = Editor(p))
        w->Text1->setPlainText(ToBox(text));
}

void PrgWinQt::ErrListShow(int p) {
    if (prgedit2_frm* w = Editor(p))
        w->ErrListShow();
}

void PrgWinQt::LineNoShow(int p) {
    if (prgedit2_frm* w = Editor(p))
        w->LineNoShow();
}

void PrgWinQt::StepCountsShow() {
    // Set by the program data window and dropped in its destructor, so without that window the
    // call does nothing.
    if (stepCounts)
        stepCounts();
}

QString PrgWinQt::FileLabel() const {
    return fileLabel ? fileLabel() : QString();
}

} // namespace ssprog
