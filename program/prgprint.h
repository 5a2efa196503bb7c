#pragma once
// Printout of all 16 programs side by side: blocks of programs 1-6, 7-12
// and 13-16, 60 rows a page. Positions are in twips, as the layout is
// given; the printer layer scales them to the device.
#include <QString>

#include <functional>
#include <memory>

class QPrinter;

namespace sslink {
class TwipsPrint;
}

namespace ssprog {

class PrgPrinter {
  public:
    virtual ~PrgPrinter() = default;
    virtual bool Begin() = 0;          // false: no document could be started
    virtual int PageWidth() const = 0;  // printable width in twips
    virtual int PageHeight() const = 0; // printable height in twips
    virtual void FontSize(int pt) = 0;
    virtual int LineHeight() const = 0;                    // height of one text line, twips
    virtual void LineWidth(int w) = 0;                     // pen width in pixels of 1/96 inch
    virtual void Text(int x, int y, const QString& s) = 0; // y: top of the text
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    virtual void Box(int x1, int y1, int x2, int y2) = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual bool Failed() const = 0; // a printer fault so far
};

// Prints on a QPrinter the caller has set up (printer or PDF file).
class QtPrgPrinter : public PrgPrinter {
  public:
    explicit QtPrgPrinter(QPrinter& printer);
    ~QtPrgPrinter() override;
    bool Begin() override;
    int PageWidth() const override;
    int PageHeight() const override;
    void FontSize(int pt) override;
    int LineHeight() const override;
    void LineWidth(int w) override;
    void Text(int x, int y, const QString& s) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void Box(int x1, int y1, int x2, int y2) override;
    void NewPage() override;
    void EndDoc() override;
    bool Failed() const override { return failed_; }

  private:
    std::unique_ptr<sslink::TwipsPrint> out_;
    bool begun_ = false;
    bool failed_ = false;
};

// Prints all programs on `prn`.
void PgfPrint(PrgPrinter& prn);
// Prints all programs where the user prints (the default printer, or the
// print dialog's choice); nothing when the dialog is cancelled.
void PgfPrint();

} // namespace ssprog
