#pragma once
// One printout's way to paper: where it goes (the default printer, or the
// print dialog where none is installed), the painter started on it and its
// pages. Every failure is the printer error (RunError 482) that the File
// menu reports by number: no printer, a cancelled dialog, a file that
// cannot be written.
class QPainter;
class QPrinter;
class QWidget;

namespace sslink {

constexpr int ErrPrinter = 482;

// Chooses where `p` prints (the dialog's owner `parent`). A PDF file named
// in the dialog is checked before the dialog closes: "0012" when it cannot
// be written, "0126" before an existing file is replaced; either keeps the
// dialog open. RunError 482 when the dialog is cancelled.
void PrintTarget(QPrinter& p, QWidget* parent);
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
void PrintWidget(QPainter& painter, const QPrinter& p, QWidget& page);
// RunError 482 for a printout on `p` that failed: the PDF file or the
// printer named.
[[noreturn]] void PrintFailed(const QPrinter& p);

} // namespace sslink
