#pragma once
// The automatic-ON check sheet: on paper what the automatic-ON window shows
// on screen, from the tables as the program holds them (nothing is read
// from the amplifier). Type 12: the input and output devices against the
// eight slots, a red ring where some pin delivers the device to the slot
// and a grey cell where the device is switched on automatically; type 14:
// the two device lists with a ring beside every device some pin carries and
// a grey cell beside every input switched on automatically.
#include <QWidget>

#include <array>

class QFrame;
class QLabel;

namespace devassign {

class DevRing;
class FUNCDEV2_frm;

// The sheet's print layout: never shown, filled for one page and printed
// as the image of its client area.
class devchkprint_frm : public QWidget {
  public:
    devchkprint_frm();

    // Header: 1 title, 2 file caption, 3 file name, 4 date and time.
    std::array<QLabel*, 5> Label31{};
    std::array<QLabel*, 2> Label28{}, Label25{};
    std::array<QLabel*, 6> Label26{};
    std::array<QLabel*, 10> Label21{}, Label22{};
    std::array<QLabel*, 4> Label29{}, Label30{};
    // Type 12, index [slot - 1][row]: 17 input rows, 10 output rows.
    std::array<QLabel*, 17> Label1{};
    std::array<std::array<QLabel*, 17>, 8> InCell{};
    std::array<std::array<DevRing*, 17>, 8> InMark{};
    std::array<QLabel*, 10> Label10{};
    std::array<std::array<QLabel*, 10>, 8> OutCell{};
    std::array<std::array<DevRing*, 10>, 8> OutMark{};
    // Type 14 panels, 30 rows each.
    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    std::array<QLabel*, 30> Label33{}, Label40{}, Label32{}, Label41{};
    std::array<DevRing*, 30> Shape20{}, Shape21{};
};

// Fills `f` from the tables, with the file caption and name of the pin
// window `w`. When the window texts cannot be loaded (the loader has shown
// its message) the layout is left as designed.
void PrtDevChk(FUNCDEV2_frm* w, devchkprint_frm& f);

} // namespace devassign
