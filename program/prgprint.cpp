/*
 * Lays out the stored programs as tables and sends them to a printer through the PrgPrinter
 * interface. PgfPrint first gathers the current texts into the working copies; Printout then draws
 * each block row by row, opening pages as needed. QtPrgPrinter turns the printer's exceptions into
 * a flag, which the layout loops poll so that they stop early. Begin must succeed before anything
 * is drawn, and EndDoc comes last.
 */
#include "program/prgprint.h"

#include "link/printjob.h"
#include "link/runerror.h"
#include "platform/msgbox.h"
#include "program/prglang.h"
#include "program/prgstore.h"
#include "program/prgwindows.h"

#include <QApplication>
#include <QPrinter>

#include <cmath>
#include <utility>

namespace ssprog {

namespace {

constexpr int TableLeft = 450;
constexpr int RowsPerPage = 60;

// Shows the wait cursor for the lifetime of the object. The constructor remembers whether there is
// a GUI application, so printing also works without one and the restore matches the set.
class BusyCursor {
  public:
    BusyCursor() : on_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (on_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor() {
        if (on_)
            QGuiApplication::restoreOverrideCursor();
    }

  private:
    bool on_;
};

// One program column of a block: its text and how far it has been printed.
struct Column {
    QString text;
    qsizetype pos = 0;
    bool finished = false;
    bool empty = false;
};

// Returns the next line without its line end and moves on. For "A\r\nB\r\n" the first call gives
// "A" and sets pos to 3; the second gives "B", reaches the end and sets finished, so the last line
// end adds no blank row.
QString NextLine(Column& c) {
    qsizetype e = c.text.indexOf(u'\n', c.pos);
    if (e < 0)
        e = c.text.size();
    QString line = c.text.mid(c.pos, e - c.pos);
    line.remove(u'\r');
    c.pos = e < c.text.size() ? e + 1 : e;
    if (c.pos >= c.text.size())
        c.finished = true;
    return line;
}

class Printout {
  public:
    explicit Printout(PrgPrinter& prn) : prn_(prn) {}

    void Run() {
        const int w = prn_.PageWidth();
        auto& x = Prg().PrnColX;
        // Seven edges bound six equal columns from 860 to 120 short of the page width. A width of
        // 10580 gives steps of 1600: 860, 2460 and so on to 10460.
        for (int i = 0; i <= 6; ++i)
            x[size_t(i)] = int(std::lround(double(w - 860 - 120) * i / 6.0 + 860.0));
        const int starts[] = {0, 6, 12};
        for (int b = 0; b < 3 && !prn_.Failed(); ++b) {
            if (b > 0)
                NewPage();
            // The last block has four programs but keeps the column width of the others, so its
            // table ends at edge 4.
            Block(starts[b], b == 2 ? 4 : 6);
        }
    }

  private:
    void NewPage() {
        prn_.NewPage();
        ++page_;
    }

    void Head(int first, int ncols) {
        const auto& x = Prg().PrnColX;
        y_ = 600;
        prn_.FontSize(12);
        prn_.Text(10000, y_, QStringLiteral("Page. %1").arg(page_));
        y_ += prn_.LineHeight();
        const QString label = PrgWin().FileLabel();
        prn_.Text(TableLeft, y_,
                  QStringLiteral("File Name: ") +
                      (label.isEmpty() ? QStringLiteral("<Untitled>") : label));
        y_ += prn_.LineHeight();
        prn_.LineWidth(5);
        prn_.Line(TableLeft, y_, prn_.PageWidth(), y_);
        y_ += prn_.LineHeight();
        prn_.LineWidth(2);
        prn_.FontSize(10);
        // The vertical lines can be drawn only when the page's last row is known; CloseTable
        // starts them from this position.
        top_ = y_;
        y_ += 40;
        for (int i = 0; i < ncols; ++i)
            prn_.Text(x[size_t(i)] + 40, y_, QStringLiteral("Program No.%1").arg(first + i + 1));
        y_ += prn_.LineHeight() + 40;
        prn_.Line(TableLeft, y_, x[size_t(ncols == 6 ? 6 : 4)], y_);
        y_ += 40;
    }

    // The next row and the table's bottom still on the page: a page shorter
    // than 60 rows takes fewer.
    bool RowFits() const { return y_ + 2 * prn_.LineHeight() + 40 <= prn_.PageHeight(); }

    // Uses one more line height and 40 twips below the last row, which RowFits sets aside in
    // advance. At a line height of 240 and y_ = 1000, a row and the closing need 1000 + 480 + 40 =
    // 1520.
    void CloseTable(int ncols) {
        const auto& x = Prg().PrnColX;
        y_ += prn_.LineHeight();
        const int bottom = y_ + 40;
        for (int i = 0; i < ncols; ++i)
            prn_.Line(x[size_t(i)], top_, x[size_t(i)], bottom);
        prn_.Box(TableLeft, top_, x[size_t(ncols == 6 ? 6 : 4)], bottom);
    }

    // Prints programs first + 1 to first + ncols, one text line of each per row, until the longest
    // is done. The row number runs on across pages and counts text lines, blank ones included, so
    // it is not a step number.
    void Block(int first, int ncols) {
        const auto& x = Prg().PrnColX;
        std::array<Column, 6> cols{};
        for (int i = 0; i < 6; ++i) {
            Column& c = cols[size_t(i)];
            if (i >= ncols) {
                c.finished = true;
                continue;
            }
            c.text = Prg().PrgStore[size_t(first + i)].WorkText;
            c.empty = PrgStepCount(first + i) == 0;
            // A program with steps but no text would otherwise print one blank row, as NextLine is
            // called before the end is noticed.
            c.finished = !c.empty && c.text.isEmpty();
        }
        Head(first, ncols);
        int row = 0, onPage = 0;
        bool firstPage = true;
        auto allDone = [&] {
            for (const Column& c : cols)
                if (!c.finished)
                    return false;
            return true;
        };
        while (!allDone() && !prn_.Failed()) {
            // At least one row goes on each page. Without the test for onPage > 0, a page too
            // short for a row would lead to new pages without end.
            if (onPage == RowsPerPage || (onPage > 0 && !RowFits())) {
                CloseTable(ncols);
                NewPage();
                Head(first, ncols);
                onPage = 0;
                firstPage = false;
            }
            ++row;
            ++onPage;
            prn_.Text(490, y_, QStringLiteral("%1").arg(row, 3));
            for (int i = 0; i < ncols; ++i) {
                Column& c = cols[size_t(i)];
                if (c.finished)
                    continue;
                if (c.empty) {
                    if (firstPage && row == 1)
                        prn_.Text(x[size_t(i)] + 40, y_, QStringLiteral("(None)"));
                    // A program without steps takes part in the first row only and then no longer
                    // holds up the end of the block.
                    c.finished = true;
                    continue;
                }
                prn_.Text(x[size_t(i)] + 40, y_, NextLine(c));
            }
            y_ += prn_.LineHeight();
        }
        CloseTable(ncols);
    }

    PrgPrinter& prn_;
    int page_ = 1;
    int y_ = 0;
    int top_ = 0;
};

} // namespace

// The printer's failures end the printout where they happen; the printout
// then says so itself ("Print Error!").
QtPrgPrinter::QtPrgPrinter(QPrinter& printer)
    : out_(std::make_unique<sslink::TwipsPrint>(printer)) {}
QtPrgPrinter::~QtPrgPrinter() = default;

// When the document cannot be started, begun_ stays false and the drawing calls do nothing.
bool QtPrgPrinter::Begin() {
    try {
        out_->Begin();
        begun_ = true;
    } catch (const sslink::RunError&) {
        failed_ = true;
    }
    return begun_;
}

int QtPrgPrinter::PageWidth() const {
    return out_->Width();
}

int QtPrgPrinter::PageHeight() const {
    return out_->Height();
}

void QtPrgPrinter::FontSize(int pt) {
    if (begun_)
        out_->Font(pt);
}

int QtPrgPrinter::LineHeight() const {
    // Before the document is started there is no font to measure, so a fixed 240 twips, or 12
    // points, stands in.
    return begun_ ? out_->LineHeight() : 240;
}

void QtPrgPrinter::LineWidth(int w) {
    if (begun_)
        out_->Pen(w);
}

void QtPrgPrinter::Text(int x, int y, const QString& s) {
    if (begun_)
        out_->Text(x, y, s);
}

void QtPrgPrinter::Line(int x1, int y1, int x2, int y2) {
    if (begun_)
        out_->Line(x1, y1, x2, y2);
}

void QtPrgPrinter::Box(int x1, int y1, int x2, int y2) {
    if (begun_)
        out_->Box(x1, y1, x2, y2);
}

void QtPrgPrinter::NewPage() {
    try {
        if (begun_)
            out_->NewPage();
    } catch (const sslink::RunError&) {
        // begun_ stays set after a failed page change, so EndDoc still ends the document.
        failed_ = true;
    }
}

void QtPrgPrinter::EndDoc() {
    try {
        // Cleared before End is called, so the document is ended at most once, even if End throws
        // or EndDoc is called again.
        if (std::exchange(begun_, false))
            out_->End();
    } catch (const sslink::RunError&) {
        failed_ = true;
    }
}

void PgfPrint(PrgPrinter& prn) {
    BusyCursor busy;
    // Fills the WorkText of every program: the editor's text where a check is still pending, the
    // committed text otherwise. Block prints from there, so this has to come first.
    PrgTextCollect();
    if (prn.Begin())
        Printout(prn).Run();
    if (prn.Failed()) {
        platform::MessageRequest m;
        m.text = QStringLiteral("Print Error!");
        m.style = 0;
        platform::CurrentPresenter().Present(m);
    }
    prn.EndDoc();
}

void PgfPrint() {
    QPrinter printer(QPrinter::HighResolution);
    if (!sslink::PrintTarget(printer, QApplication::activeWindow()))
        return;
    // Declared after the printer it refers to, and therefore destroyed before it.
    QtPrgPrinter prn(printer);
    PgfPrint(prn);
}

} // namespace ssprog
