#pragma once
// Small windows and helpers of the download tool: the on-screen message-box
// presenter, caption fitting, the progress window and the version window.
#include "tools/romburn/common.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVector>

namespace romburn {

// Message boxes on screen.
class QtPresenter : public MsgPresenter {
public:
    MsgResult Show(const QString& body, const QString& title, MsgIcon icon, MsgButtons buttons) override;
};

// Fonts named by the text table fall back to the CJK fonts installed here.
void InstallFontSubstitutes();
// Every widget of `w` in font `family`.
void SetFormFont(QWidget* w, const QString& family);
// Sets the caption in the font and size, shrinking the size point by point
// until it fits `limitTwips` (15 twips a pixel), never below 4 points.
void SetCaptions(QLabel* label, const QString& text, const QString& family, int size, int limitTwips);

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
    QLabel* lblTitle;
    QLabel* lblVer;
    QLabel* lblInf;
    QLabel* lblCom;
    QPushButton* cmdOK;
};

} // namespace romburn
