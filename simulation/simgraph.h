/*
 * Declares the window that shows a simulation result and lends its widgets to the shared graph
 * code through two interfaces. The GraphDisplay overrides hand out picture boxes, combo boxes and
 * labels, while the cursor code works on the model returned by CursorModel. PrintCopy goes the
 * other way and fills a print form with the texts the window shows at that moment. MsimRun calls
 * ShowGraph only after the library has reported success.
 */
#pragma once
// The simulation graph: up to two simulated quantities over time, with
// their scales, scrolling, the measuring cursors and the printout.
#include "graph/clsgraph2.h"
#include "graph/cursorbars.h"
#include "platform/windows.h"
#include "simulation/simcore.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace simulation {

class msimGraph_frm : public platform::Form<QWidget>,
                      public graph::GraphDisplay,
                      public graph::CursorBars {
    Q_OBJECT
  public:
    explicit msimGraph_frm(QWidget* parent = nullptr);
    ~msimGraph_frm() override;
    bool Form_Load();
    void Form_Activate() override;
    void Form_Resize();

    // GraphDisplay
    graph::PictureBox* PicGraph() override { return PicGraph_; }
    graph::PictureBox* PicScale() override { return PicScale_; }
    // The index is not checked: i must be 0 to 2 here, and ch must be 0 or 1 in CmbYDiv and
    // ScaleCaption.
    QLabel* lblSampling(int i) override { return lblSampling_[size_t(i)]; }
    QComboBox* CmbYDiv(int ch) override { return CmbYDiv_[size_t(ch)]; }
    QLabel* lblChZero(int ch, int d) override;
    void SetTickColor(int ch, int tick, QColor c) override;
    // This window has no such label, so code working through GraphDisplay gets null here.
    QLabel* lblTriggrPos() override { return nullptr; }
    void CursorRecalc(int mode) override;
    QLabel* ScaleCaption(int ch) override { return LblChScl[size_t(ch)]; }
    void PrintCopy(graph::graph2Print_frm& f) override;

    // CursorTarget (the rest is CursorBars')
    graph::clsGraph2& CursorModel() override { return *m_clsGraph2; }
    QString lblMsecText(int i) const override;

    bool LoadChannelTable();
    void AnalogCboSet(bool hidden);
    void ChannelSelect(int ch);
    void XDivEntry();
    void YDivEntry(int ch);
    void HScroll1_Change();
    void Graph2Print();

    // CursorModel dereferences this pointer, so it must be set before any cursor code asks for the
    // model.
    std::unique_ptr<graph::clsGraph2> m_clsGraph2;
    bool m_bDrawGraph = true;
    SimChannelTable SimChannelTbl;
    QString LastXDiv = QStringLiteral("50");
    std::array<QString, 2> LastYDiv{};
    QString DivSuffix;
    QStringList WinText;

    graph::PictureBox *PicGraph_ = nullptr, *PicScale_ = nullptr;
    std::array<QComboBox*, 2> cboCH{}, CmbYDiv_{};
    // Has no initializer, unlike the arrays around it; it must be assigned before PrintCopy reads
    // it.
    QComboBox* CmbXDiv;
    QLabel *lblCH1, *lblCH2, *lblMsDev, *lblMsecUnit, *lblFileName, *lblMsg;
    std::array<QLabel*, 2> LblChScl{};
    std::array<QLabel*, 3> lblMsec{}, lblSampling_{};
    QLabel* lblFile0;
    std::array<QLabel*, 11> lblCH1Zero{}, lblCH2Zero{};
    std::array<QPushButton*, 2> BtnGraphUp{}, BtnGraphDown{};
    QPushButton *BtnYOptimaze, *BtnQuit;
    QScrollBar* HScroll1;
    QWidget *lineSampling, *Line1;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void CopyResults();
    bool unloaded_ = false;
    int plotW0_ = 0, plotH0_ = 0;
};

// Opens the graph window for a fresh result (m_bDrawGraph set).
void ShowGraph();

} // namespace simulation
