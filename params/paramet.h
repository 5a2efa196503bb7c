#pragma once
// The parameter list window: every parameter of one amplifier in a grid of
// number, name, value, unit and range; read all, edit under the range check,
// write one or all with read-back, compare with the amplifier.
#include "params/pararules.h"
#include "platform/hooks.h"
#include "platform/windows.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ssparams {

// Windows and operations of the parameter pages that this window starts
// but that live elsewhere. The read-only list and the initial values are
// built later: until the program sets them, their buttons stay disabled.
struct ParamHooks {
    // The read-only list, given the focus.
    platform::Hook<void()> ShowParaList2{"paramet_frm.ShowParaList2", platform::HookUse::Gated};
    // Writes the initial values and fills the list with them; true when
    // they were written.
    platform::Hook<bool()> ParaInit{"paramet_frm.ParaInit", platform::HookUse::Gated};
    // Detail text of the current row, modal.
    platform::Hook<void()> ShowDetInf{"paramet_frm.ShowDetInf"};
    void Reset() { *this = ParamHooks(); }
};
ParamHooks& ParamHooksGet();

class paramet_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit paramet_frm(QWidget* parent = nullptr);
    ~paramet_frm() override;

    // Load handler; false when the window cannot be used (its texts could
    // not be loaded) and must go.
    bool Form_Load();
    Q_INVOKABLE void Form_Activate() override;
    Q_INVOKABLE void Form_Deactivate() override;

    void Command1_Click(int index);
    void Grid1_Click();
    void Grid1_DblClick();
    // Key of the window (it sees every key before its controls); true when
    // the key was consumed.
    bool Form_KeyDown(int key, Qt::KeyboardModifiers mods);
    // Enter in the edit box.
    void Text11_Enter();

    // Operations behind the buttons.
    void Allpararead();
    // One parameter read with the decode of its reply: false when the read
    // failed or the window is closing (the outputs are then unchanged).
    bool Dataget(const QByteArray& cmd, const QByteArray& data, QString& text, QByteArray& format,
                 QByteArray& digits);
    QString PrBlockSet(int rows);
    int InputChk(const QString& entry);
    void parawrite();
    // Writes the grid's current row when the amplifier's definition of its
    // parameter (in `defs`, from ListDefs) takes its value.
    int Servowrite(char mode, const std::vector<ParaDef>& defs);
    void Allparawrite();
    void Allparawrite2();
    void paracmp();
    void ParaGridTop();
    // Fills the list with the initial values of the definition file (nothing
    // is sent); false when they were not filled (class choice cancelled, the
    // file unreadable).
    bool ParaInit();

    // The amplifier's definitions of the list's parameters, one entry per
    // parameter from the first (ParaDefChoose with the amplifier's class and
    // the control mode last read). RunError when the file cannot be read.
    std::vector<ParaDef> ListDefs() const;
    // The definition of parameter `paraNo` in `defs`; nullptr for none.
    const ParaDef* DefOf(const std::vector<ParaDef>& defs, int paraNo) const;

    // The grid: row 0 the headings, row r parameter r - 1.
    int Rows() const;
    QString Cell(int row, int col) const;
    void SetCell(int row, int col, const QString& text);
    int Row() const;
    void SetRow(int row);
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);

    // Controls.
    QTableWidget* Grid1 = nullptr;
    QLineEdit* Text11 = nullptr;
    std::array<QPushButton*, 8> Command1{};
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label7 = nullptr;
    std::array<QLabel*, 5> Label3{};

    // Window state.
    std::vector<QByteArray> CmdRow; // 8 characters: command at 1-2, data number at 4-5
    QStringList Texts;              // texts 1 to 100
    int ParaCount = 0;
    QByteArray Station = "-1"; // types 12 and 13: the unit station's character
    int Reading = 0;
    int Closing = 0;
    int LoadFailed = 0;
    int RangeOff = 0;
    SkipRange Skip;
    QString PrevValue;
    // The cell PrevValue belongs to: its row and the entry accepted there
    // (row 0: none). A cell that since got another value (a file's) has no
    // previous value of its own.
    int PrevRow = 0;
    QString PrevEntry;
    int InitCount = 0;
    std::array<QString, 2> Special;

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void Send(const QByteArray& cmd, const QByteArray& data);
    bool Recv(int length, QByteArray& reply);
    QByteArray Cmd(int entry) const;
    QByteArray DataNo(int entry) const;
    bool ReadRow(int paraNo, QString& text, QByteArray& format);
    QString Heading() const;
    QString Text(int n) const;
    void RunError(int number);
    void Form_Unload();
    void SetRowCount(int rows);
    int ParaVerifyHere(int paraNo);
    // Whether Write All can write anything of the list: the definitions
    // into `defs`; false, with "0241" listing the values they refuse, when
    // the block write of the older types meets one, or the newer types' write
    // nothing else.
    bool WriteAllTakes(std::vector<ParaDef>& defs);

    // Where the values apply, for the messages that name them.
    QString WhereLines() const;

    int topRow_ = 1;
    bool sent_ = false;     // the last Servowrite sent its value
    bool readOnly_ = false; // it left a read-only parameter whose value differs
    bool unloaded_ = false;
    bool toParaList_ = false;
};

// Checks parameter `paraNo` (hexadecimal text) of the amplifier against the
// cell at row `paraNo` + `offset`, column `col` of `grid`, read with `cmd`
// (station-addressed to `station` on types 12 and 13). 1 = go on, 0 = stop
// (the window was told to close after a failed read, or Cancel at "0063",
// after which `afterCancel` runs when given).
int ParaVerify(const QByteArray& station, QWidget* form, QTableWidget& grid,
               const QByteArray& paraNo, int col, const QByteArray& cmd, int offset,
               const std::function<void()>& afterCancel = {});

// Opens the parameter list window (created on first use), shows it and
// gives it the focus; nullptr when it could not be loaded.
QWidget* OpenParamet();
// The load handler of a window made with `new paramet_frm` and entered in
// the window collection (for a caller that places it in the main window's
// area first); false when it must go.
bool ParametLoad(QWidget* form);

} // namespace ssparams
