#pragma once
// The graph window: sets up a sampling run in the amplifier, starts and
// stops it, and shows the sampled waveforms of two analog and four digital
// channels.
#include "graph/clsgraph2.h"
#include "graph/cursorbars.h"
#include "graph/graphstate.h"
#include "platform/windows.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>

#include <array>
#include <exception>
#include <memory>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace graph {

class graph2_frm : public platform::Form<QWidget>, public GraphDisplay, public CursorBars {
    Q_OBJECT
  public:
    explicit graph2_frm(QWidget* parent = nullptr);
    ~graph2_frm() override;

    // The set-up; false when the window could not be set up and must close.
    bool Form_Load();
    Q_INVOKABLE void Form_Activate() override;
    Q_INVOKABLE void Form_Deactivate() override;
    void Form_Resize();

    // GraphDisplay
    PictureBox* PicGraph() override { return PicGraph_; }
    PictureBox* PicScale() override { return PicScale_; }
    QLabel* lblSampling(int i) override { return lblSampling_[size_t(i)]; }
    QComboBox* CmbYDiv(int ch) override { return CmbYDiv_[size_t(ch)]; }
    QLabel* lblChZero(int ch, int d) override;
    void SetTickColor(int ch, int tick, QColor c) override;
    QLabel* lblTriggrPos() override { return lblTriggrPos_; }
    void CursorRecalc(int mode) override;
    QLabel* ScaleCaption(int ch) override { return LblChScl[size_t(ch)]; }
    QPushButton* ZeroButton(int i, bool up) override {
        return (up ? BtnGraphUp : BtnGraphDown)[size_t(i)];
    }
    QPushButton* OptimizeButton() override { return BtnYOptimaze; }
    QLabel* FileNameLabel() override { return lblFileName; }
    void FileTextsGet(GraphFileTexts& t) override;
    void FileTextsPut(const GraphFileTexts& t) override;
    void PrintCopy(graph2Print_frm& f) override;

    // CursorTarget (the rest is CursorBars')
    clsGraph2& CursorModel() override { return *m_clsGraph2; }
    QString lblMsecText(int i) const override;

    std::unique_ptr<clsGraph2> m_clsGraph2;
    bool m_bWaveOK = false;
    bool m_bAnaOK = false;

    // Sampling run.
    void BtnStart_Click();
    void BtnStop_Click();
    bool SampleRun(int station, int mode);
    bool IdleWait(int mode);
    int IntervalCalc();
    static double ScaleFactor(const QByteArray& code);
    static int StaSlot(int ampType, int station); // -1 when the station has none

    // Settings of the run built from the model (no dialog).
    void WaveSet(bool flag);
    void TrigSet(bool flag);
    void reload_wave();
    void reload_trigger();
    bool GraphInfoRead();
    bool AnaTblRead();
    bool DigTblRead();
    // Opens the channel or trigger dialog (a click on the button or the
    // labels of its area).
    void BtnWave_Click() { WaveSet(false); }
    void BtnTrigger_Click() { TrigSet(false); }
    void lblClick_Click(int i);
    // Time per division applied from CmbXDiv.
    void CmbXDiv_Click();
    void CmbXDiv_LostFocus();
    void CmbYDiv_LostFocus(int i);
    void YDivApply(int i);
    void HScroll1_Change();
    // The scroll bar's range after the record or the time per division changed.
    void ScrollRangeSet();
    // The graph file and printing (File menu).
    bool Graph2Load();
    bool Graph2Save();
    void Graph2Print();
    void BtnGraphUp_Click(int i) { m_clsGraph2->UpDownGraph(i, 0); }
    void BtnGraphDown_Click(int i) { m_clsGraph2->UpDownGraph(i, 1); }
    void BtnYOptimaze_Click();
    void BtnQuit_Click();
    void BtnTuning_Click();
    void txtHardName_Change();

    // State the tests look at.
    bool RunFlag = false;
    bool StopReq = true;
    std::array<bool, 8> StaStarted{};
    QByteArray ChSetStr, TrigSetStr, TrigLevStr;
    std::array<int, 2> ChBuilt{-1, -1}; // analog channel sent in ChSetStr per slot (-1: off)
    bool TrigOK = false;
    double SamplePeriod = 0;
    QString ModelName;
    QStringList WinText;
    std::vector<QByteArray> CmdRow;
    std::array<QString, 11> MsgText{};
    QString DivSuffix;
    QString StaNoneText;
    std::array<QString, 2> YDivLast{}; // last accepted vertical-scale texts
    bool SetApplied = false;
    int FileLoaded = 0;

    // Controls under their names.
    PictureBox* PicGraph_ = nullptr;
    PictureBox* PicScale_ = nullptr;
    QWidget* picTrigger = nullptr;
    QLabel* lblTriggrPos_ = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton *BtnStart, *BtnStop, *BtnTrigger, *BtnWave, *BtnTuning, *BtnQuit, *BtnYOptimaze;
    std::array<QPushButton*, 3> BtnGraphUp{}, BtnGraphDown{};
    QComboBox *CmbTrMode, *CmbXDiv;
    std::array<QComboBox*, 2> CmbYDiv_{};
    QScrollBar* HScroll1;
    QLabel *lblCH1, *lblCH2, *lblDig, *LblTrgJK, *picTrig, *lblFileName, *lblHardName2,
        *lblMsecUnit, *lblMsDev;
    std::array<QLabel*, 2> LblCh{}, lblCHJK{}, LblChScl{};
    std::array<QLabel*, 4> LblDigital{}, LblDigJK{}, lblClick{};
    std::array<QLabel*, 3> lblTrig{}, lblFile{}, lblMsec{}, lblSampling_{};
    std::array<QLabel*, 11> lblCH1Zero{}, lblCH2Zero{};
    QWidget* lineSampling = nullptr;
    QWidget *Line1 = nullptr, *Line2 = nullptr;
    std::array<QFrame*, 4> Shape1{};
    QLineEdit* txtHardName;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // A press on a label of the channel or trigger area opens its dialog.
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void Build();
    void CursorsBuild();
    bool ScaleBoxEvent(QObject* o, QEvent* e);
    bool IsActiveForm() const;
    bool SampleSteps(int station, int mode);
    void WaveSteps(bool flag);
    void TrigSteps(bool flag);
    void SettingFailed(const std::exception& e);
    void SettingRun(void (graph2_frm::*steps)(bool), bool flag);
    void RunEnded();
    // The channels' colours on their heading, name and station labels.
    void LabelColours();
    // An analog channel's name, whole in its two-line box: a long name in a
    // smaller type.
    void ChannelNameShow(int ch, const QString& name);
    void HeadingBacks();
    void Form_Unload();
    void LoadPictures();
    void ShowRunPictures(bool running);
    // One exchange of row `row`: sends the row's command with `data`, receives
    // `length` characters and judges them. False on a refused reply, and
    // when the window was closed meanwhile.
    bool Xchg(int row, const QByteArray& data, int length, QByteArray& reply);
    QByteArray RowCmd(int row) const;
    QByteArray RowDn(int row) const;
    bool MultiAxis() const;
    void StopStations();
    void WaveBuild(const std::array<int, 2>& before, bool wholeName);
    void TrigBuild();
    void ClickLabelsInstall();
    // The labels of the channel and trigger headings.
    std::vector<QLabel*> HeadingLabels() const;

    QByteArray curSta_; // station character of the station being worked on
    bool unloaded_ = false;
    int plotW0_ = 0, plotH0_ = 0;
    QString XDivLast_ = QStringLiteral("50");
};

// For the menu dispatch: makes the window, then runs its set-up once it
// sits in the main window's area (false: it must close).
QWidget* MakeGraph2();
bool LoadGraph2(QWidget* w);
// Opens the window on its own (no main window), or brings the open one to
// the front.
QWidget* OpenGraph2();

} // namespace graph
