#pragma once
// The cursor read-out dialog (graph2Cursor_frm): times or levels of the two
// cursors on show, the chosen channel's values at them and its maximum,
// minimum and RMS between them; it takes typed cursor times. It reaches the
// graph window it serves only through CursorTarget, which both graph windows
// provide.
#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace graph {

class clsGraph2;

class CursorTarget {
  public:
    virtual ~CursorTarget() = default;
    virtual clsGraph2& CursorModel() = 0; // the window's m_clsGraph2
    virtual void BtnCursor_Click() = 0;
    virtual void CursorHMove(int index, float dx) = 0;
    virtual void CursorH() = 0;
    virtual void CursorV() = 0;
    virtual QString lblMsecText(int i) const = 0; // lblMsec(1), lblMsec(2)
    virtual QSize PlotOuter() const = 0;          // PicGraph with its border
    virtual QSize PlotInner() const = 0;          // PicGraph's drawing area
};

// The conversions between cursor pixels and times, levels and sample
// indexes.
double CursorTime(const clsGraph2& m, int x, int innerW);
int CursorPixel(const clsGraph2& m, double t, int outerW);
double CursorLevel(const clsGraph2& m, int ch, int y, int innerH);
int SampleIndex(const clsGraph2& m, double t);
// "#,##0.0": thousands separators, one decimal.
QString ReadoutText(double v);

class graph2Cursor_frm : public QDialog {
    Q_OBJECT
  public:
    explicit graph2Cursor_frm(QWidget* parent = nullptr);
    ~graph2Cursor_frm() override;

    CursorTarget* m_tgtForm = nullptr;
    bool CaptionSet = false;

    void CursorRecalc(int mode);
    void BakChg(int XYmode);
    void Form_Activate();
    void BtnClose_Click();

    QGroupBox *fraCursor, *fraCh;
    std::array<QRadioButton*, 2> optCursor{}, optCh{};
    QLineEdit *txtA, *txtB, *txtA_B, *txtAVal, *txtBVal, *txtA_BVal, *txtAV, *txtMax, *txtMin;
    QLabel *lblA, *lblB, *lblA_B, *lblAV, *lblMax, *lblMin;
    std::array<QLabel*, 3> lblmsec{};
    std::array<QLabel*, 6> lblUnit{};
    QPushButton* BtnClose;

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void CursorChSet(int ch);
    void CursorHVSet(int hv);
    void optCh_Click(int i);
    void optCursor_Click(int i);
    void TypedTime(int i); // LostFocus of txtA (0) or txtB (1)
    bool TypedValue(QLineEdit* box, double& v) const;

    QLineEdit* refused_ = nullptr; // the time box refused last, until it passes
    bool inMsg_ = false;
};

} // namespace graph
