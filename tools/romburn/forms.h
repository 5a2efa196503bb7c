#pragma once
// Small windows and helpers of the download tool: the on-screen message-box
// presenter, caption fitting, the progress window and the version window.
#include "tools/romburn/common.h"

#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVector>

namespace romburn {

// Message boxes on screen.
class QtPresenter : public MsgPresenter {
  public:
    MsgResult Show(const QString& body, const QString& title, MsgIcon icon,
                   MsgButtons buttons) override;
};

// Title-bar buttons of the windows: a fixed border, the main window with a
// minimise box, the dialogs with the close box alone, never a maximise box.
// The fixed size itself comes from the layouts (a window manager offers no
// resizing or maximising to a window whose smallest and largest sizes agree).
constexpr Qt::WindowFlags MainWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags DialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
// The progress window has a title and nothing to click.
constexpr Qt::WindowFlags ProgressFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The program's icon: a flash chip with a downward arrow.
QIcon ProgramIcon();
// Places a top-level window in the middle of its screen's free area.
void CentreOnScreen(QWidget* w);

// Fonts named by the text table fall back to the CJK fonts installed here.
void InstallFontSubstitutes();
// Every widget of `w` in font `family`.
void SetFormFont(QWidget* w, const QString& family);
// Sets the caption in the font and size, shrinking the size point by point
// until it fits `limitTwips` (15 twips a pixel), never below 4 points.
void SetCaptions(QLabel* label, const QString& text, const QString& family, int size,
                 int limitTwips);

// Progress: a state line, a message line and a bar of 30 segments with the
// percentage. It takes no input while shown.
class frmState : public QDialog, public ProgressSink {
    Q_OBJECT
  public:
    explicit frmState(QWidget* parentFrm);
    bool setIni(double maxCnt, const QString& state, const QString& title) override;
    bool setCnt(double nowCnt, const QString& msg) override;

    QLabel* lblState;
    QLabel* lblMsg;
    QFrame* pnlBk2;
    QVector<QFrame*> shpCnt;
    QLabel* lblPer2;

    int shownSegments() const { return lastShown_ + 1; }

  public slots:
    // Esc and the like: the window is closed by its owner only.
    void reject() override {}

  protected:
    // Closing from the window manager is refused: the download goes on and
    // the owner takes the window down when it ends.
    void closeEvent(QCloseEvent* e) override;

  private:
    int lastShown_ = -1;
    double max_ = 0;
    int lastPer_ = -1;
    QString lastMsg_;
};

class frmVer : public QDialog {
    Q_OBJECT
  public:
    explicit frmVer(QWidget* parent);
    QLabel* Image1;
    QLabel* lblTitle;
    QLabel* lblVer;
    QLabel* lblInf;
    QLabel* lblCom;
    QPushButton* cmdOK;
};

} // namespace romburn
