#pragma once
// The measuring cursors both graph windows carry (the sampling graph and the
// simulation graph): two time bars and two level bars over the plot, their
// letters A and B, the brackets that join a pair to its chain button,
// dragging, chaining, the panel button that shows one pair with the read-out
// dialog, and their copy onto the print layout. A window derives from
// CursorBars, makes its own panel and chain buttons where its layout wants
// them, and calls CursorsBuild once its plot and scale captions exist.
#include "graph/graphcursor.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <array>

class QEvent;
class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace graph {

class graph2Print_frm;

class CursorBars : public CursorTarget {
  public:
    // CursorTarget
    void BtnCursor_Click() override;
    void CursorHMove(int index, float dx) override;
    void CursorH() override;
    void CursorV() override;
    QSize PlotOuter() const override;
    QSize PlotInner() const override;

    void CursorVMove(int index, float dy);
    void CursorHSetup();
    void CursorVSetup();
    void BtnChainH_Click();
    void BtnChainV_Click();
    // After the plot went from `before` to `now`: the pair on show keeps its
    // place as a fraction of the plot and is laid out again. Nothing while
    // the panel is closed or the plot had no size yet.
    void CursorsFollowPlot(QSize before, QSize now);

    // The window's own buttons, made by the window before CursorsBuild.
    QPushButton* BtnCursor = nullptr;
    QPushButton *BtnChainH = nullptr, *BtnChainV = nullptr;
    // The bars, their letters and brackets, and the read-out dialog.
    std::array<QWidget*, 2> PicCursorH{}, PicCursorV{};
    std::array<QLabel*, 2> LblABH{}, LblABV{};
    std::array<QWidget*, 3> linChainH{}, linChainV{};
    QPointer<graph2Cursor_frm> CursorDlg;
    std::array<bool, 2> DragH{}, DragV{};
    int DownX = 0, DownY = 0;

  protected:
    // What differs between the two windows.
    struct CursorStyle {
        QColor chain;              // the brackets' colour
        bool releaseNeedsPanel;    // a released bar recalculates only with the panel open
    };
    // Makes the bars on `form` over `plot`, their letters inside it and the
    // brackets, and wires the panel and chain buttons. The panel takes a
    // channel's unit from its scale caption less `divSuffix`, both read at
    // the time the panel opens.
    void CursorsBuild(QWidget* form, QWidget* plot, const std::array<QLabel*, 2>& scaleCaptions,
                      const QString& divSuffix, const CursorStyle& style);
    // Makes the read-out dialog, owned by the form and serving this window.
    void CursorDialogMake();
    // Detaches and drops the read-out dialog as the window closes: its own
    // closing must not reach back.
    void CursorDialogDrop();
    // The read-out dialog's recalculation (mode 1 while dragging, 2 after).
    void CursorDialogRecalc(int mode);
    // A mouse press, move or release on a bar drags it; true when `e` was
    // one of those on a bar.
    bool CursorBarEvent(QObject* o, QEvent* e);
    // While the panel is open: the pair on show at the same fraction of the
    // page's plot, its chain picture and the read-out dialog's texts onto
    // the print layout.
    void PrintCursors(graph2Print_frm& f);

  private:
    QWidget* form_ = nullptr;
    QWidget* plot_ = nullptr;
    const std::array<QLabel*, 2>* scaleCaptions_ = nullptr;
    const QString* divSuffix_ = nullptr;
    CursorStyle style_{};
};

} // namespace graph
