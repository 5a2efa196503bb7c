#pragma once
// The encoder information page `closedreinf_frm`: two encoder parameters of
// the second fully-closed page, read and written only while the
// parameter-block parameter holds the page's block value. Each read or
// write is one sequence: save the block setting, write the block value,
// read or write the two parameters, write the saved setting back.
#include "closedloop/clfiles.h"
#include "platform/windows.h"

#include <QStringList>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace closedloop {

inline const QString EncName = QStringLiteral("closedreinf_frm");

// The block value: setting "Keys/EncoderInfo", "BEAD" when unset.
QString EncoderBlockValue();

class closedreinf_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit closedreinf_frm(QWidget* parent = nullptr);
    bool Form_Load();

    QString Dataget(const QByteArray& cmd, const QByteArray& dn, QByteArray& fmt, QByteArray& digits);
    int Servowrite(const QString& mode, const QString& paraNo, int i);
    int BlkServowrite(const QString& mode, const QByteArray& dn, const QString& value);
    void Allpararead();
    void Allparawrite2();
    int ChkParaRange(int row, const QString& text);
    void Command1_Click(int index);
    void Text1_Check(int index);

    std::array<QLabel*, 3> Label1{};
    std::array<QLabel*, 2> Label2{};
    std::array<QLineEdit*, 2> Text1{};
    std::array<QPushButton*, 3> Command1{};
    std::vector<QByteArray> CmdRow;
    std::vector<ClosedParaRec> List;
    int Closing = 0;

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // Opens the block: the saved setting's format and digits are kept, so
    // that the restore writes back exactly what the amplifier held.
    bool Unlock();
    // Writes the saved setting back; false (after "9515") when it failed.
    bool Restore();
    const ClosedParaRec* Row(int i) const;
    QByteArray savedFmt_, savedDigits_;
    bool unlocked_ = false;
    QStringList texts_;
};

} // namespace closedloop
