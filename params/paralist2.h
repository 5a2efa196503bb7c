#pragma once
// The read-only parameter list: every parameter of one amplifier whose value
// differs from its initial value, with the initial and the present value.
// On the older types it also takes the parameter class from the amplifier's
// software number.
#include "platform/windows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QPushButton;
class QTableWidget;

namespace ssparams {

class paralist2_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit paralist2_frm(QWidget* parent = nullptr);
    ~paralist2_frm() override;

    bool Form_Load();
    Q_INVOKABLE void Form_Activate() override;
    Q_INVOKABLE void Form_Deactivate() override;
    void Command1_Click();

    // One parameter read: false when the read failed or the window is
    // closing. An empty display text is a value like any other.
    bool Dataget(const QByteArray& cmd, const QByteArray& data, QString& text, QByteArray& format,
                 QByteArray& digits);

    QTableWidget* Grid1 = nullptr;
    QPushButton* Command1 = nullptr;

    std::vector<QByteArray> CmdRow;
    QStringList Texts;
    int LoadFailed = 0;
    int ListFilled = 0;
    int CloseReq = 0;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    bool SoftwareClass();
    bool FillList();
    bool Recv(int length, QByteArray& reply);
    void Close();
    bool unloaded_ = false;
};

// The class letter of the "swnum.dat" line (`lines`) whose columns 5-15 hold
// `softwareNo`: "" for a digit class; `matched` false when no line holds it.
// RunError 5 for a line used without a blank past its first character.
QString SwClass(const QStringList& lines, const QByteArray& softwareNo, bool& matched);

} // namespace ssparams
