#pragma once
// One waveform record (two analog channels, four digital channels, a time
// per sample), how it is shown, the trigger of the next measurement, the
// cursor state and the File-menu states of the window that owns it.
#include <QColor>
#include <QPen>
#include <QPixmap>
#include <QString>

#include <array>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace graph {

class PictureBox;
class graph2Print_frm;

// The texts of the display window that a graph file carries besides the
// scale captions and lists (mode 1 uses the two channel names only).
struct GraphFileTexts {
    QString hardName, modelName;
    std::array<QString, 2> chName, chSta; // station labels: types 12 and 13
    std::array<QString, 4> digName, digSta;
    std::array<QString, 2> trig;
    QString trigSta;
};

// What the model needs of the window it draws into. Both owning windows
// provide these controls under the same roles.
class GraphDisplay {
  public:
    virtual ~GraphDisplay() = default;
    virtual PictureBox* PicGraph() = 0;
    virtual PictureBox* PicScale() = 0;
    virtual QLabel* lblSampling(int i) = 0;
    virtual QComboBox* CmbYDiv(int ch) = 0;
    virtual QLabel* lblChZero(int ch, int d) = 0;              // lblCH1Zero / lblCH2Zero
    virtual void SetTickColor(int ch, int tick, QColor c) = 0; // linCh1 / linCh2
    virtual QLabel* lblTriggrPos() = 0; // the trigger marker; null when absent
    virtual int TriggerStripWidth() { return 0; }
    virtual void CursorRecalc(int) {}
    // What the graph file and the printout use of the window.
    virtual QLabel* ScaleCaption(int) { return nullptr; }          // LblChScl
    virtual QPushButton* ZeroButton(int, bool) { return nullptr; } // BtnGraphUp/Down
    virtual QPushButton* OptimizeButton() { return nullptr; }      // BtnYOptimaze
    virtual QLabel* FileNameLabel() { return nullptr; }            // lblFileName
    virtual void FileTextsGet(GraphFileTexts&) {}
    virtual void FileTextsPut(const GraphFileTexts&) {}
    // Copies the window's texts, and with the panel shown its cursors and
    // read-out, onto the print layout.
    virtual void PrintCopy(graph2Print_frm&) {}
    // The pen of an analog trace on paper.
    virtual QPen PaperPen(int) const { return QPen(Qt::black, 1); }
};

// The fixed colour table.
struct GraphColor {
    const char* name;
    int r, g, b;
};

class clsGraph2 {
  public:
    clsGraph2(int ampType = 0);

    void Init(GraphDisplay* disp, const QString& fileId, int mode);

    // Record.
    bool GraphDataOK = false;
    int GraphTrigPos = -1;
    int TimeDev = 0;
    int GrapgXPos = 0;

    double ACh(int ch, double n) const;
    void SetACh(int ch, double n, double v);
    int DCh(int ch, int n) const { return d_.at(size_t(ch)).at(size_t(n)); }
    // Whole arrays, for the graph file.
    const std::vector<double>& AnalogData(int ch) const { return a_.at(size_t(ch)); }
    void SetDCh(int ch, int n, int v) { d_.at(size_t(ch)).at(size_t(n)) = qint16(v); }
    double TimeSum(int n) const { return t_.at(size_t(n)); }
    void SetTimeSum(int n, double v) { t_.at(size_t(n)) = v; }
    int BuffSize() const { return buffSize_; }
    void SetBuffSize(int v);
    int AnalogLast() const { return int(a_[0].size()) - 1; }

    // Display settings.
    std::array<int, 2> AChSel{-1, -1};
    std::array<int, 4> DChSel{-1, -1, -1, -1};
    std::array<double, 2> YDiv{1.0, 1.0};
    int GraphYDiv(int ch) const;
    void SetGraphYDiv(int ch, int v) { YDiv.at(size_t(ch)) = v; }
    std::array<int, 3> GraphZeroPos{5, 5, 6};
    std::array<QString, 2> unit{};
    std::array<int, 2> AChColor{0, 0};
    std::array<int, 4> DChColor{0, 0, 0, 0};

    static QString ColorName(int n);
    static int ColorRGB(int n); // red + 256 green + 65536 blue
    static QColor ColorOf(int n);
    static constexpr int ColorMAX = 10;
    int AChColorRGB(int ch) const { return ColorRGB(AChColor.at(size_t(ch))); }
    QString AChColorName(int ch) const { return ColorName(AChColor.at(size_t(ch))); }
    int DChColorRGB(int ch) const { return ColorRGB(DChColor.at(size_t(ch))); }
    QString DChColorName(int ch) const { return ColorName(DChColor.at(size_t(ch))); }

    // Trigger of the next measurement.
    int TrigSrc = -1;
    bool TrigLev = false;
    double TrigLevVal = 0;
    bool TrigUp = true;
    int TrigPos = -1;

    // Cursors.
    bool CursorBtn = false;
    std::array<bool, 2> KeyInput{};
    int CursorSelCh = 0;
    int CursorSelHV = 0;
    std::array<int, 2> CursorPosH{};
    std::array<int, 2> CursorPosV{};
    bool ChainHOn = true;
    bool ChainVOn = true;
    std::array<QString, 15> CursorCaption{};
    std::array<QPixmap, 6> CurImgData{};

    // File menu.
    bool LoadMenu = true;
    bool SaveMenu = false;
    bool PrintMenu = false;
    void MenuSetting() const;

    int HScrollMax() const;
    int Mode() const { return mode_; }
    QString FileId() const { return fileId_; }

    // Drawing and vertical scales.
    void DrawGraph();
    void BtnGraph(int ch);
    void UpDownGraph(int ch, int mode);
    void OptimazeGraph();
    // The whole plot into `f` (1 = screen, 2 = paper).
    void GraphPlot(GraphDisplay& f, int medium);
    // Points the last plot handed to the painter per trace (digital channels
    // 0-3, then analog 0-1): two per pixel column and per line that leaves
    // the picture or joins columns further apart.
    std::array<qint64, 6> PlotPoints{};

    // The graph file (path in UserFilePath): false when there is nothing to
    // save; the load is false when the file is not one of this kind, holds
    // no samples or cannot be read, and leaves the model as it was.
    bool GraphSave();
    bool GraphLoad();
    bool FileRead = false; // the last GraphLoad replaced the record
    // Prints the graph as the window shows it, on one page.
    void PrintGraph();
    int AmpType() const { return ampType_; }

    // Cursor statistics of analog channel `ch` between two sample indexes.
    void ReCalc(int ch, int lFirst, int lLast, double& DtMax, double& DtMin, double& DtMean) const;

    // Records: the multi-station store and the previous measurement.
    void GrpDtStre(int JkNum); // stations from the shared channel station tables
    void GrpDtRet();
    void BefDataStr();
    void BefDataSet();

  private:
    struct Record {
        std::array<std::vector<double>, 2> a;
        std::array<std::vector<qint16>, 4> d;
        std::vector<double> t;
        int buffSize = 0;
        int trigPos = -1;
    };
    void Size(Record& r, int v) const;
    void GridPlot(GraphDisplay& f, class QPainter& p, int medium, int W, int H);
    void AnaChPlot(GraphDisplay& f, class QPainter& p, class QImage& img, int k, int medium, int W,
                   int H);
    void DigChPlot(class QPainter& p, class QPainter& ps, class QImage& img, int k, int medium, int H,
                   int W, int stripW);
    // The pixel column of every sample in the drawing under way, shared by
    // all traces.
    std::vector<int> xPix_;

    int ampType_;
    GraphDisplay* disp_ = nullptr;
    QString fileId_;
    int mode_ = 0;

    int buffSize_ = 0;
    std::array<std::vector<double>, 2> a_;
    std::array<std::vector<qint16>, 4> d_;
    std::vector<double> t_;

    Record bef_;
    bool befUndim_ = true;
    Record grp_;
};

// Nearest whole number, ties to even.
double Nearest(double v);

// The library call behind ReCalc, by name (tests point it elsewhere).
void SetCursorLibName(const QString& dllName);

} // namespace graph
