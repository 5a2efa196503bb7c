#pragma once
// One printout's way to paper: where it goes (the default printer, or the
// print dialog where none is installed), the painter started on it and its
// pages. Every failure is the printer error (RunError 482) that the File
// menu reports by number: no printer, a file that cannot be written. A
// cancelled print dialog is the user's choice, no failure: the printout
// ends without a word and changes nothing.
#include <QPainter>
#include <QString>

class QPrinter;
class QWidget;

namespace sslink {

constexpr int ErrPrinter = 482;

// The least margin every printout keeps on each side of the paper, in
// points (a quarter inch): printers print nothing nearer the paper's edge
// than about that, so a PDF file printed on paper later loses nothing.
constexpr double PrintMarginPt = 18;

// Chooses where `p` prints (the dialog's owner `parent`) and gives it at
// least the margins above. A PDF file named in the dialog is checked before
// the dialog closes: "0012" when it cannot be written, "0126" before an
// existing file is replaced; either keeps the dialog open. False when the
// user cancelled the dialog: nothing is to be printed, nothing said.
[[nodiscard]] bool PrintTarget(QPrinter& p, QWidget* parent);
// Starts `painter` on `p`; RunError 482 when the printer or the file cannot
// be opened.
void PrintBegin(QPainter& painter, QPrinter& p);
// The next page; RunError 482 when the printer takes none.
void PrintNewPage(QPrinter& p);
// Ends the document; RunError 482 when it could not be finished.
void PrintEnd(QPainter& painter);
// Draws the client area of `page` (shown or not) on the current page of
// `p`, its texts as texts and its rules as lines: at its designed size (96
// of its pixels to the inch), smaller only where the printable area is.
// The page is one made for the printout: its fonts are set to print their
// letters as typed (below).
void PrintWidget(QPainter& painter, const QPrinter& p, QWidget& page);
// RunError 482 for a printout on `p` that failed: the PDF file or the
// printer named.
[[noreturn]] void PrintFailed(const QPrinter& p);

// `s` cut or padded with blanks to `width` characters: a field of a
// printed table.
QString PrintField(const QString& s, int width);

// Texts and rules placed in twips (1440 to the inch) from the top left
// corner of the printable area, as the printouts' layouts give them, in a
// font set in points that prints at that size. Texts print their letters as
// typed, without ligatures ("fi" as two letters), so that a PDF file can be
// searched for its words. Lines can also be printed one under the other, as
// on a line printer: a line that would pass the bottom of the printable
// area goes onto a new page, at the top set for the pages.
class TwipsPrint {
  public:
    explicit TwipsPrint(QPrinter& p);
    ~TwipsPrint();
    TwipsPrint(const TwipsPrint&) = delete;
    TwipsPrint& operator=(const TwipsPrint&) = delete;

    void Begin(); // RunError 482 when the printer or the file cannot be opened
    // The printer's usual font at `points`.
    void Font(double points);
    // The system font (`SysFontName`; the printer's usual font where none
    // is set) at `points`.
    void SysFont(double points);
    int LineHeight() const; // of the font, in twips
    int Width() const;      // of the printable area, in twips
    int Height() const;
    void Text(int x, int y, const QString& s); // y: the top of its line
    void Pen(int pixels);                      // width of the rules, in screen pixels (15 twips)
    void Line(int x1, int y1, int x2, int y2);
    void Box(int x1, int y1, int x2, int y2);
    void NewPage(); // RunError 482 when the printer takes none
    void End();     // RunError 482 when the document could not be finished

    // Line printing: every page's first line `twips` below the top of the
    // printable area, and the current line there.
    void Top(int twips);
    // `s` at `x` on the current line, which goes onto a new page first when
    // it would pass the bottom.
    void At(int x, const QString& s);
    void EndLine();

  private:
    void SetFont(QFont f, double points);
    double Dev(int twips) const { return twips * scale_; }

    QPrinter& printer_;
    QPainter painter_;
    double scale_ = 1; // device units per twip
    int top_ = 0, y_ = 0;
};

} // namespace sslink
