#pragma once
// The two fully-closed loop settings pages, `closedfc_frm` (first) and
// `closedre_frm` (second): twins that read all their parameters when first
// activated, check typed values against the parameter's range, write all of
// them with read-back, poll monitor items and status words every 100 ms into
// labels, lamps and diagram lines, clear single monitor items, and open the
// selection dialog; the second page adds choice lists (type 11), the load
// encoder identifier check, an input-signal display (type 11) and the
// encoder information page.
#include "closedloop/clfiles.h"
#include "platform/windows.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace closedloop {

class ClosedDiagram;

inline const QString FcName = QStringLiteral("closedfc_frm");
inline const QString ReName = QStringLiteral("closedre_frm");

class ClosedPage : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    // `second`: the second page's twin.
    ClosedPage(bool second, QWidget* parent = nullptr);

    bool Form_Load();
    void Form_Activate() override;

    // The procedures of the pages.
    QString Dataget(const QByteArray& cmd, const QByteArray& dn, QByteArray& fmt,
                    QByteArray& digits);
    int Servowrite(const QString& mode, int row);
    int ChkParaRange(int row, const QString& text);
    void Allpararead();
    void Allparawrite2();
    void getmoni();
    void MoniClear(int item);
    QString DiRead();

    void Timer1_Timer();
    void Timer2_Timer();
    void Text1_Check(int index); // Enter or focus loss
    void Command1_Click(int index);
    void Command3_Click(int index);
    void ReadAll();
    void WriteAll();
    void CloseButton();
    void SelectShow();
    void EncoderShow();

    // The row's entry text: the entry, or on type 11 the choice list's
    // position for rows 0 and 8 of the second page.
    QString RowText(int row) const;
    bool ComboRow(int row) const;
    int SelRow() const { return second_ ? 4 : 5; }
    bool Second() const { return second_; }
    QString Texts(int n) const { return n >= 0 && n < texts_.size() ? texts_[n] : QString(); }

    // Controls, named as the pages name them; a place a page lacks is null.
    std::array<QLineEdit*, 10> Text1{};
    std::array<QComboBox*, 9> Combo1{};
    std::array<QLabel*, 8> Label1{}, Label2{}, Label3{}, Label4{};
    std::array<QLabel*, 4> Label5{};
    std::array<QLabel*, 6> Label6{}, Label9{};
    std::array<QLabel*, 5> Label8{};
    std::array<QLabel*, 3> Label10{}, Label12{};
    std::array<QLabel*, 2> Label13{}, Label19{};
    QLabel *Label7 = nullptr, *Label11 = nullptr, *Label14 = nullptr;
    std::array<QPushButton*, 3> Command1{}, Command4{};
    std::array<QPushButton*, 2> Command3{}, Command6{};
    QPushButton *Command2 = nullptr, *Command5 = nullptr;
    QTimer *Timer1 = nullptr, *Timer2 = nullptr;
    std::vector<QFrame*> Lines; // the second page's lines
    ClosedDiagram* Diagram = nullptr; // the first page's drawing
    std::vector<std::pair<QLabel*, int>> Captions; // further captions, by entry
    QFrame* Line(int n) const;

    std::vector<ClosedParaRec> Rows;
    std::vector<ClosedMoniRec> Items;
    std::vector<QByteArray> CmdRow;
    QList<QByteArray> EncoderIds;
    int InputWords = 0;
    int LoadFailed = 0, FirstDone = 0, Closing = 0;

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void Build();
    void BuildDiagram();
    void BuildSecondLayout();
    QLabel* MakeLabel(const QString& name, const QRect& r);
    QLabel* MakeLamp(const QString& name, const QRect& r);
    QLineEdit* MakeEntry(int i, const QRect& r);
    // In twips.
    QLabel* TwLabel(const QString& name, int x, int y, int w, int h);
    QLabel* TwLamp(const QString& name, int x, int y);
    QPushButton* MakeButton(const QString& name, int x, int y, int w);
    void Polarity();
    void Lamp(QLabel* l, bool red);
    void StopMonitor();
    void StartMonitor();
    void CloseLater();
    bool Exchange(const QByteArray& cmd, const QByteArray& data, int len, QByteArray& reply,
                  bool setCommErr);
    void ReportError(const std::exception& e);
    bool Deferred(std::function<void()> act);
    bool second_;
    bool inTick_ = false;
    QStringList texts_;
};

// What the selection dialogs and the encoder information page need of the
// open page: null when it is not loaded.
ClosedPage* OpenPage(bool second);

} // namespace closedloop
