#pragma once
// The multi-station parameter window: the parameters of up to eight stations
// on one line side by side, one grid column per station. Columns are read
// from, compared with and written to their own stations by station-addressed
// requests; the link's current station stays the one of the settings.
#include "files/parasetfile.h"
#include "params/pararules.h"
#include "platform/windows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTableWidget;

namespace ssparams {

class parasta_frm : public platform::Form<QWidget>, public ssfiles::StaSetHost {
    Q_OBJECT
  public:
    // Grid layout: rows 0 and 1 headings, parameter n in row n + 2; columns 0
    // to 3 number, name, unit, range; station column k (1 to 8) in grid
    // column k + 3.
    static constexpr int FirstRow = 2;
    static constexpr int FirstStaCol = 4;
    static constexpr int LastStaCol = 11;
    static constexpr int VisibleRows = 10;
    static constexpr int VisibleStaCols = 4;

    // How a column write ended: every value written and held; refused at
    // the status question; stopped part way; gone through with values not
    // written or not held (its account shown).
    enum class WriteEnd { Written, Refused, Stopped, Partial };

    explicit parasta_frm(QWidget* parent = nullptr);
    ~parasta_frm() override;

    bool Form_Load();
    void Form_Activate() override;
    void Form_Deactivate() override;

    void Command1_Click(int index);
    void Command3_Click(int index);
    void MSFlexGrid1_Click();
    void MSFlexGrid1_DblClick();
    // Key of the window (it sees every key first); true when consumed.
    bool Form_KeyDown(int key, Qt::KeyboardModifiers mods);
    // Enter in the edit box: adjust, check and store the entry.
    void ParaKeyEdit();

    // Station binding and column operations.
    bool SetDruName();
    void RdStaInfo();
    void StaGridSet(int col);
    void DelData();
    void IniDirName();

    // Reading and comparing.
    void RdPrOne();
    void RdPrAll();
    bool RdPara(int k);
    // One parameter read at the operation station: false when the read
    // failed or the window is closing; an empty display text is a value.
    bool PrDataget(const QByteArray& cmd, const QByteArray& data, QString& text,
                   QByteArray& format, QByteArray& digits);
    void PrCmp(int col);

    // Writing.
    void WtPrOne();
    void WtPrAll();
    void WtPrSel();
    WriteEnd WtPara(int col);
    // Writes cell (row, col) when the amplifier's definition of its
    // parameter (in `defs`, from StaDefs) takes its value.
    int WtParaSel(char mode, int row, int col, const std::vector<ParaDef>& defs);

    // The amplifier's definitions of the window's parameters, one entry per
    // parameter from the first (ParaDefChoose). RunError when the file
    // cannot be read.
    std::vector<ParaDef> StaDefs() const;
    const ParaDef* StaDefOf(const std::vector<ParaDef>& defs, int paraNo) const;

    // The grid.
    int Rows() const;
    QString Cell(int row, int col) const;
    void SetCell(int row, int col, const QString& text);
    int Row() const;
    int Col() const;
    void SetCurrent(int row, int col);
    int TopRow() const { return topRow_; }
    int LeftCol() const { return leftCol_; }
    void SetTopRow(int row);
    void SetLeftCol(int col);

    // Controls.
    QTableWidget* MSFlexGrid1 = nullptr;
    QLineEdit* Text11 = nullptr;
    QLabel *Label4 = nullptr, *Label5 = nullptr;
    std::array<QLabel*, 3> Label1{};
    std::array<QLabel*, 5> Label2{};
    std::array<QPushButton*, 6> Command1{};
    std::array<QPushButton*, 5> Command3{};
    QScrollBar* HScroll = nullptr; // moves the station columns past the fixed ones

    // Window state.
    std::vector<QByteArray> CmdRow; // 8 characters: command at 1-2, data number at 4-5
    QStringList Texts;              // texts 1 to 100
    int InitEnd = 0;                // parameters 0 to this number have initial values
    std::array<QString, 2> Special;
    int RangeOff = 0;
    int Busy = 0;
    int Closing = 0;
    int LoadFailed = 0;
    int FixFilled = 0;
    int WriteRefused = 0;
    QString PrevValue;
    // The cell PrevValue belongs to and the entry accepted there (row 0:
    // none).
    int PrevRow = 0, PrevCol = 0;
    QString PrevEntry;
    QByteArray OpStation = "-1";

    // What the parameter-set dialog and the print-layout choice use of the
    // window.
    QWidget* StaForm() override { return this; }
    QTableWidget& StaGrid() override { return *MSFlexGrid1; }
    int StaRowHeight() const override; // pixels, as the grid takes it
    void StaGridLabel() override;
    void StaHighlight(bool on) override;
    void StaScrollTo(int row, int col, int leftCol) override;
    ssfiles::StaPage StaPrintPage() override;
    std::vector<ssfiles::StaDefText> StaDefTexts() override;

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // Where the values of station column `col` apply, for the messages
    // that name them: its station and its file.
    QString WhereLines(int col);
    // Whether none of the values of station columns `cols` can be written,
    // as their definitions judge them: then "0241" names each with its
    // column's station and file, before any question whether to write.
    bool NothingToWrite(const std::vector<int>& cols);

    QString Text(int n) const;
    QByteArray Cmd(int entry) const;
    QByteArray DataNo(int entry) const;
    QString ColName(int k) const; // text 25 and k
    void RunError(int number);
    void SetRowCount(int rows);
    void RefreshHeader(int col);
    void EditCurrent();
    bool Connected(int col) const;
    bool SelectStation(int col);
    void SendTo(const QByteArray& cmd, const QByteArray& data);
    bool RecvFrom(int length, QByteArray& reply);
    int MaxCount() const;
    void Form_Unload();

    int topRow_ = FirstRow;
    int leftCol_ = FirstStaCol;
    bool sent_ = false; // the last WtParaSel sent its value
    bool unloaded_ = false;
    bool toParaList_ = false;
};

// Opens the multi-station window (created on first use), shows it and
// gives it the focus.
QWidget* OpenParasta();

} // namespace ssparams
