#pragma once
// The printed assignment sheets: one page per I/O unit (type 12: the base
// unit, then the extension unit; type 14: the amplifier's pins), each laid
// out on a print-layout window that is never shown. The window is made for
// its page, filled from the assignment tables and the pin window's captions,
// printed as the image of its client area and destroyed, so every page
// starts from the designed layout. The automatic-ON check sheet follows as
// the last page: its layout window "devchkprint_frm" comes from the
// program's table of windows, laid out by its own load, and gets the date
// in its box "Label31(4)"; while the table has none, the print ends with
// the pin sheets.
#include "platform/windows.h"

#include <QDateTime>
#include <QString>

#include <array>

class QGroupBox;
class QLabel;
class QRadioButton;

namespace devassign {

class FUNCDEV2_frm;

// Sizes of the pin sheet's layout, in twips.
inline constexpr int SheetTwipsWide = 10845; // client area
inline constexpr int SheetTwipsHigh = 6870;

class funcdevprint_FRM : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    funcdevprint_FRM();
    ~funcdevprint_FRM() override;
    // The font and white background of a print layout; always true.
    bool Form_Load();

    QLabel* Label15 = nullptr; // sheet title
    QLabel* Label17 = nullptr; // file name
    QLabel* Label18 = nullptr; // file caption
    QLabel* Label19 = nullptr; // date and time of printing
    std::array<QLabel*, 2> Label8{};
    std::array<QLabel*, 9> Label7{};
    std::array<QLabel*, 40> Label1{}, Label2{}, Label3{}; // input pin, slot, device
    std::array<QLabel*, 18> Label4{}, Label5{}, Label6{}; // output pin, slot, device
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 2> Option1{};

    // Puts `text` into the file-name box, sized to it; a path wider than
    // the room left on the page keeps its end (the file's own name).
    void SetFileName(const QString& text);
    // Puts `text` into the date box, sized to it, its right edge inside the
    // page.
    void SetPrintTime(const QString& text);
};

// Fills `f` as sheet `sheet` (0: base unit or the amplifier's pins, 1: the
// extension unit of type 12) from the tables and the captions of `w`.
void PinSheetFill(funcdevprint_FRM& f, const FUNCDEV2_frm& w, int sheet);

// Enters the pin sheet's layout window in the program's table of windows.
void RegisterSheetForms();

} // namespace devassign
