#pragma once
// The version window: the program's identity, the fixed model code, part
// number and edition of this build, the numeric libraries' version and the
// licensee; its hidden key opens the memory monitor.
#include "platform/windows.h"

#include <QKeySequence>
#include <QStringList>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;

namespace mainwin {

// Fixed texts of this build, shown as they stand.
inline const QString ModelCode = QStringLiteral("  QXLTV4-DRAVENT4K");
inline const QString PartNumber = QStringLiteral("  KLM-T82R550");
inline const QString Edition = QStringLiteral("  T6");
inline const QString VersionPrefix = QStringLiteral("  Ver. ");

class version_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit version_frm(QWidget* parent = nullptr);

    // False when its texts could not be loaded (the window is then unloaded).
    bool Form_Load();
    Q_INVOKABLE void Form_Activate();
    Q_INVOKABLE void Form_Deactivate();
    void Form_Unload();
    void Command1_Click();
    // Key preview: the window sees key presses before its controls.
    void Form_KeyDown(QKeyCombination key);

    std::array<QLabel*, 9> Label1{};
    std::array<QLabel*, 5> Label2{};
    QLabel *Label3, *Label4;
    QPushButton* Command1;
    QStringList texts;
    int LoadFailed = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

// The set-up menu's version item: opens the window or brings it forward.
void OpenVersion();

} // namespace mainwin
