#pragma once
// The automatic-ON window: for each input device the amplifier can switch
// on by itself, whether it does so (type 12: per slot, three devices; type
// 14: per device), read from the amplifier or reset to the definition
// file's initial values. It keeps no copy: its reading and resets go into
// the shared tables the files and sheets use.
#include "devassign/devtables.h"
#include "platform/windows.h"

#include <QColor>
#include <QStringList>

#include <array>

class QLabel;
class QPushButton;

namespace devassign {

class DEVCHK_FRM : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit DEVCHK_FRM(QWidget* parent = nullptr);
    bool Form_Load();

    void AllautoRead();
    void AutoInit();
    void PaintAuto();

    QString Dataget(const QByteArray& cmd, const QByteArray& dataNo);
    QString PrBlkChk();

    static const QColor OffColor;
    static const QColor OnColor;

    QStringList DevChkText;
    QString DevChkSta = QStringLiteral("-1");
    int AutoReadBusy = 0;
    int DevChkClose = 0;

    std::array<QPushButton*, 5> Command1{};
    std::array<QLabel*, 2> Label28{};
    // Type 12: input rows and their eight slot cells, output rows.
    std::array<QLabel*, 19> Label1{};
    std::array<std::array<QLabel*, 19>, 8> InCell{};
    std::array<QLabel*, 10> Label10{};
    std::array<std::array<QLabel*, 10>, 8> OutCell{};
    std::array<QLabel*, 8> Label21{}, Label22{};
    // Type 14: one row per device.
    std::array<QLabel*, 30> Label31{}, Label40{}, Label32{}, Label41{};

  public slots:
    void Form_Activate();
    void Form_Deactivate();
    void Command1_Click(int index);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void SelectStation();
    void NamesInit();
};

} // namespace devassign
