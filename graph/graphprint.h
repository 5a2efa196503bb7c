#pragma once
// The graph's print layout (graph2Print_frm): one page image, never shown,
// made afresh for every print. The graph window copies its texts, and with
// the cursor panel open its cursors and read-out, onto it; the model draws
// the plot into it on paper and prints it.
#include "graph/clsgraph2.h"

#include <QPen>
#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace graph {

// Page heights of the layout, in twips: with the cursor panel and without.
constexpr int PageTwipsCursor = 11055;
constexpr int PageTwipsPlain = 8040;
constexpr int PageTwipsWide = 10800;
constexpr int TwipsPerPixel = 15; // the layout's pixels: 96 per inch

class graph2Print_frm : public QWidget, public GraphDisplay {
    Q_OBJECT
  public:
    explicit graph2Print_frm(int ampType, int mode);

    // The layout steps: fonts, the plot's frame, time labels and scale ticks
    // against the plot's size, the model-name field off on types 12 and 13.
    void Form_Load();
    // The cursor panel's band is printed (the page is the taller one) or not
    // (the cursor marks, letters and chains are hidden).
    void CursorPanel(bool shown);
    bool PanelShown() const { return panel_; }
    // The scale's numbers with their fonts and its tick colours, from the
    // window being printed.
    void ScaleCopy(const std::array<QLabel*, 11>& ch1Zero, const std::array<QLabel*, 11>& ch2Zero,
                   const PictureBox& scale);
    // The times under the plot, each label as wide as its number needs.
    void TimesCopy(const std::array<QLabel*, 3>& msec);

    // GraphDisplay
    PictureBox* PicGraph() override { return PicGraph_; }
    PictureBox* PicScale() override { return PicScale_; }
    QLabel* lblSampling(int i) override { return lblSampling_.at(size_t(i)); }
    QComboBox* CmbYDiv(int) override { return nullptr; }
    QLabel* lblChZero(int ch, int d) override;
    void SetTickColor(int ch, int tick, QColor c) override;
    QLabel* lblTriggrPos() override { return mode_ == 0 ? lblTriggrPos_ : nullptr; }
    QPen PaperPen(int ch) const override;

    // Controls under their names.
    PictureBox *PicGraph_, *PicScale_;
    QWidget *picTrigger, *Shape2, *Line1, *Line2;
    QLabel* lblTriggrPos_;
    std::array<QWidget*, 2> PicCursorH{}, PicCursorV{};
    std::array<QLabel*, 2> LblABH{}, LblABV{};
    std::array<QLabel*, 11> lblCH1Zero{}, lblCH2Zero{};
    std::array<QLabel*, 3> lblFile{}, lblTrig{}, lblSampling_{};
    QLabel *lblFileName, *lblHardName, *lblHardName2, *lblPrintTime;
    QLabel *lblCH1, *lblCH2, *lblDig, *LblTrgJK, *picTrig;
    std::array<QLabel*, 2> LblCh{}, lblCHJK{}, lblYDiv{}, LblChScl{};
    std::array<QLabel*, 4> LblDigital{}, LblDigJK{};
    QLabel *lblXDiv, *lblMsDev, *lblMsecUnit;
    std::array<QLabel*, 6> lblmsec{}; // 0 to 2 the time axis, 3 to 5 the panel's rows
    // The cursor panel.
    QGroupBox *fraCursor, *fraCh;
    std::array<QRadioButton*, 2> optCursor{}, optCh{};
    QLineEdit *txtA, *txtB, *txtA_B, *txtAVal, *txtBVal, *txtA_BVal, *txtAV, *txtMax, *txtMin;
    QLabel *lblA, *lblB, *lblA_B, *lblAV, *lblMax, *lblMin;
    std::array<QLabel*, 6> lblUnit{};
    std::array<QWidget*, 3> linChainH{}, linChainV{};
    QLabel *BtnChainH, *BtnChainV;
    std::array<QPen, 2> linCh; // the analog traces' pens on paper

  private:
    int ampType_, mode_;
    bool panel_ = false;
};


} // namespace graph
