#pragma once
// The dialogs of the tuning pages: write confirmation, filter write,
// parameter monitors, variable gain, command filters, filter settings, the
// mismatch list and the caution page before a write on the unit types.
#include "platform/windows.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <map>

class QLabel;
class QTimer;

namespace tuning {

// A tuning dialog: controls by name, values from the cache.
class tundlg_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit tundlg_frm(const QString& name, QWidget* parent = nullptr);

    // False when its texts could not be loaded: the dialog does not open.
    bool Form_Load();
    void Command1_Click(int index);
    // Parameter monitors: one fill, as on activation and on every tick.
    void Timer1_Timer();

    QLabel* LabelNamed(const QString& name) const;

    int Closing = 0; // monitors: 1 once the window is closing
    QTimer* Timer1 = nullptr;
    std::map<int, QString> ValueLabel; // entry -> label showing / box editing it
    // Write pages: entry -> the labels of its row (number, name, unit).
    std::map<int, std::array<QString, 3>> Captions;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void AddLabel(const QString& name);
    void AddBox(const QString& name);
    void AddCheck(const QString& name);
    void AddCombo(const QString& name);
    void Build();
    // One row per value: the parameter's number, name, value and unit.
    void AddValueRows();
    void AddPlaceholder(const QString& name);
    void ShowCaptions();
    void SyncCaptions();
    void AcceptBoxes();
    QString name_;
    bool busy_ = false;
    QWidget* placeholders_ = nullptr;
};

// Opens dialog `name` modeless (as a child of the main window when there
// is one) and gives it the focus; an open one comes to the front.
QWidget* OpenTuneDialog(const QString& name);

// The caution page before gains are written on types 11 and 13, modal.
void ShowWriteCaution();

// Installs the dialog openers of the shared operations.
void InstallDialogHooks();

} // namespace tuning
