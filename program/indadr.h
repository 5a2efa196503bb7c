#pragma once
// The indirect registers R1 to R4 and D1 to D4 that positioning programs
// can take their arguments from: read from the amplifier, typed, and
// written with a read-back of each. Each R register carries an option (a
// prefix of its write) that the program remembers for the whole run.
#include "platform/windows.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ssprog {

class indadr_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit indadr_frm(QWidget* parent = nullptr);
    ~indadr_frm() override;

    bool Form_Load();
    void Form_Activate() override;
    void Command1_Click(int index);
    void RegRead();
    void RegWrite();
    // The typing check of a value box: true when the text passes; else
    // "0014", the text selected and the focus back in the box.
    bool ValueChk(QLineEdit* box);

    int LoadFailed = 0;
    std::vector<QByteArray> RegCmd; // rows of group "AB"
    QStringList Texts;

    QGroupBox* Frame1 = nullptr;
    std::array<QGroupBox*, 4> Frame2{};
    std::array<QLineEdit*, 4> txtRegValR{};
    std::array<QLineEdit*, 4> txtRegValD{};
    std::array<QRadioButton*, 8> Option1{};
    std::array<QPushButton*, 3> Command1{};
    std::array<QLabel*, 4> Label1{};
    QLabel* Label2 = nullptr;
    std::array<QLabel*, 3> Label3{};

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // Sends row n's command with `data`, receives `len` characters into
    // `reply`: true when the reply may be used.
    bool Ex(int row, const QByteArray& data, int len, QByteArray& reply);
    void WaitPointer(bool on);
    bool checking_ = false;
};

inline const QString IndAdrName = QStringLiteral("indadr_frm");

} // namespace ssprog
