/*
 * Puts up the tool's message boxes, draws its icon, fits captions and fonts, and builds the
 * progress and version windows. Both windows are built in the same order: widgets, layout, the
 * form font on all children, then the labels that differ from it, since the form font would
 * overwrite their family. The progress window is driven from outside: setIni starts a run and
 * shows the window, setCnt then moves it on and refuses to work before a setIni has succeeded. The
 * fields behind that, max_, lastPer_ and lastShown_, carry the run's state between calls.
 */
#include "tools/romburn/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace romburn {

// Runs the box modally and maps Qt's answer back. Esc or the close box counts as Cancel in an
// OkCancel box and as No in a YesNo box, so dismissing a question does not confirm it.
MsgResult QtPresenter::Show(const QString& body, const QString& title, MsgIcon icon,
                            MsgButtons buttons) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    QString text = body;
    box.setText(text.replace("\r\n", "\n"));
    // Indexed by the number of the MsgIcon value, so the entries must stay in the order of that
    // enum.
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information,
                                              QMessageBox::Warning, QMessageBox::Critical,
                                              QMessageBox::Question};
    box.setIcon(icons[int(icon)]);
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    default:
        return MsgResult::Ok;
    }
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int side : {16, 32, 48, 64}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // All shapes below are given on a 64 by 64 grid and scaled to the pixmap, by 0.25 for the
        // 16 pixel one.
        p.scale(side / 64.0, side / 64.0);
        // Pins on both sides of the chip.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xA0, 0xA0, 0xA8));
        // Five pins at y = 12, 21, 30, 39 and 48. They reach 2 units under the body, which is
        // drawn after them and covers their inner ends.
        for (int i = 0; i < 5; ++i) {
            p.drawRect(4, 12 + 9 * i, 8, 4);
            p.drawRect(52, 12 + 9 * i, 8, 4);
        }
        p.setBrush(QColor(0x00, 0x00, 0x80));
        p.drawRoundedRect(QRectF(10, 6, 44, 52), 4, 4);
        // The firmware going down into it.
        QPainterPath arrow;
        arrow.moveTo(26, 14);
        arrow.lineTo(38, 14);
        arrow.lineTo(38, 30);
        arrow.lineTo(46, 30);
        arrow.lineTo(32, 48);
        arrow.lineTo(18, 30);
        arrow.lineTo(26, 30);
        arrow.closeSubpath();
        p.setBrush(QColor(0xFF, 0xD7, 0x00));
        p.drawPath(arrow);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

void CentreOnScreen(QWidget* w) {
    // A window not shown yet may not have its final size. Activating the layout settles it, so
    // that the width and height below are the real ones.
    if (QLayout* l = w->layout())
        l->activate();
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // A 400 by 300 window on a free area of 1920 by 1080 at the origin goes to 959 - 200, 539 -
    // 150, that is 759, 389.
    w->move(free.center() - QPoint(w->width() / 2, w->height() / 2));
}

void InstallFontSubstitutes() {
    QFont::insertSubstitution(ResText(2), "Noto Sans CJK JP");
    QFont::insertSubstitution(ResText(3), "Noto Serif CJK JP");
}

void SetFormFont(QWidget* w, const QString& family) {
    QFont f = w->font();
    f.setFamily(family);
    w->setFont(f);
    // The search goes down through all levels. Only the family changes, so each child keeps its
    // size and weight; widgets added later are not covered.
    for (QWidget* c : w->findChildren<QWidget*>()) {
        QFont cf = c->font();
        cf.setFamily(family);
        c->setFont(cf);
    }
}

void SetCaptions(QLabel* label, const QString& text, const QString& family, int size,
                 int limitTwips) {
    const int limit = limitTwips / 15;
    QFont f = label->font();
    f.setFamily(family);
    label->setText(text);
    // The first size that fits wins. 5520 twips give 368 pixels; at 4 points the loop stops even
    // if the text is still too wide. A starting size below 4 skips the loop and leaves the label's
    // own size.
    for (int pt = size; pt >= 4; --pt) {
        f.setPointSize(pt);
        if (QFontMetrics(f).horizontalAdvance(text) <= limit || pt == 4)
            break;
    }
    label->setFont(f);
    label->adjustSize();
}

// ---- progress window ----

frmState::frmState(QWidget* parentFrm) : QDialog(parentFrm, ProgressFlags) {
    setWindowTitle(ResText(250));
    lblState = new QLabel(this);
    lblState->setAlignment(Qt::AlignCenter);
    lblState->setStyleSheet("color: #000080; font-weight: bold;");
    lblMsg = new QLabel(this);
    lblMsg->setAlignment(Qt::AlignCenter);
    pnlBk2 = new QFrame(this);
    pnlBk2->setFrameShape(QFrame::Panel);
    // The last segment starts at 3 + 12 * 29 = 351 and ends at 362, inside the 367 pixels.
    pnlBk2->setFixedSize(367, 26);
    // 30 segments 12 pixels apart, as the bar is laid out.
    for (int i = 0; i < 30; ++i) {
        auto* s = new QFrame(pnlBk2);
        s->setGeometry(3 + 12 * i, 3, 11, 20);
        s->setStyleSheet("background: #000080; border: 2px solid #808080;");
        s->hide();
        shpCnt << s;
    }
    // Created after the segments, so it is stacked above them and the percentage stays readable
    // over the bar.
    lblPer2 = new QLabel(pnlBk2);
    lblPer2->setStyleSheet("color: yellow; background: transparent;");
    lblPer2->setAlignment(Qt::AlignCenter);
    lblPer2->setGeometry(0, 0, pnlBk2->width(), pnlBk2->height());
    auto* lay = new QVBoxLayout(this);
    lay->setSizeConstraint(QLayout::SetFixedSize);
    lay->addWidget(lblState, 0, Qt::AlignHCenter);
    lay->addWidget(lblMsg);
    lay->addWidget(pnlBk2);
    SetFormFont(this, ResText(2));
    QFont sf = lblState->font();
    sf.setFamily(ResText(3));
    sf.setPointSize(12);
    lblState->setFont(sf);
    QFont mf = lblMsg->font();
    mf.setBold(true);
    mf.setPointSize(10);
    lblMsg->setFont(mf);
    QFont pf = lblPer2->font();
    pf.setBold(true);
    pf.setPointSizeF(13.5);
    lblPer2->setFont(pf);
}

void frmState::closeEvent(QCloseEvent* e) {
    // The owner takes the window down with hide(), which sends no close event and so is not
    // stopped here.
    e->ignore();
}

bool frmState::setIni(double maxCnt, const QString& state, const QString& title) {
    // Written as a negation so that NaN is refused too. A refused call leaves the previous run's
    // state as it was.
    if (!(maxCnt > 0))
        return false;
    for (QFrame* s : shpCnt)
        s->hide();
    lastShown_ = -1;
    max_ = maxCnt;
    // No percentage equals -1, so the first setCnt of a run draws even 0%.
    lastPer_ = -1;
    SetCaptions(lblState, state, lblState->font().family(), lblState->font().pointSize(), 5520);
    if (!title.isEmpty())
        setWindowTitle(title);
    lblPer2->clear();
    if (!isVisible())
        CentreOnScreen(this);
    show();
    // It shows progress only; the user cannot act on it.
    setEnabled(false);
    DoEvents();
    return true;
}

bool frmState::setCnt(double nowCnt, const QString& msg) {
    if (max_ <= 0)
        return false;
    if (msg != lastMsg_) {
        lblMsg->setText(msg);
        lastMsg_ = msg;
        DoEvents();
    }
    // With a maximum of 200, a count of 50 gives 25% and 7.5 segments, rounded to 8; a count of 30
    // gives 15% and 4.5 segments, rounded to 4.
    const int p = int(std::nearbyint(nowCnt / max_ * 100.0)); // halves to even
    // Frequent calls cost little: text and bar are touched only when the whole percentage changes.
    if (p == lastPer_)
        return true;
    lblPer2->setText(QString::number(p) + "%");
    const int n = int(shpCnt.size());
    const int e = int(std::nearbyint(nowCnt * n / max_));
    // Past the maximum the percentage goes above 100, but the bar stays as it is and no index runs
    // past the list. Segments are only added during a run, not taken back.
    if (e <= n) {
        for (int i = lastShown_ + 1; i <= e - 1; ++i) {
            shpCnt[i]->show();
            lastShown_ = i;
        }
    }
    lastPer_ = p;
    DoEvents();
    return true;
}

// ---- version window ----

frmVer::frmVer(QWidget* parent) : QDialog(parent, DialogFlags) {
    setWindowTitle(ResText(300));
    setWindowIcon(ProgramIcon());
    Image1 = new QLabel(this);
    Image1->setPixmap(ProgramIcon().pixmap(48, 48));
    Image1->setFixedSize(48, 48);
    Image1->setScaledContents(true);
    lblTitle = new QLabel(this);
    lblTitle->setAlignment(Qt::AlignCenter);
    lblVer = new QLabel(this);
    lblVer->setAlignment(Qt::AlignRight);
    lblInf = new QLabel(this);
    lblInf->setAlignment(Qt::AlignCenter);
    lblCom = new QLabel(this);
    cmdOK = new QPushButton("OK", this);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    auto* lay = new QVBoxLayout(this);
    lay->setSizeConstraint(QLayout::SetFixedSize);
    auto* head = new QHBoxLayout;
    head->addWidget(Image1, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(lblTitle, 0, Qt::AlignHCenter);
    texts->addWidget(lblVer);
    texts->addWidget(lblInf, 0, Qt::AlignHCenter);
    head->addLayout(texts, 1);
    lay->addLayout(head);
    lay->addWidget(rule);
    lay->addWidget(lblCom);
    lay->addWidget(cmdOK, 0, Qt::AlignRight);
    SetFormFont(this, ResText(2));
    SetCaptions(lblTitle, ResText(1), ResText(3), 16, 4260);
    QString name;
    SplitPath(Rom().InfPath, name);
    SetCaptions(lblInf, ResText(301) + name, ResText(2), 11, 3945);
    const QStringList v = QCoreApplication::applicationVersion().split('.');
    // Missing parts read as 0: version "2.1" shows as "Ver 2. 1. 0. ".
    auto part = [&](int i) { return i < v.size() ? v[i] : QStringLiteral("0"); };
    lblVer->setText("Ver " + part(0) + ". " + part(1) + ". " + part(2) + ". ");
    QFont vf = lblVer->font();
    vf.setFamily(ResText(3));
    vf.setBold(true);
    lblVer->setFont(vf);
    lblCom->setText("Halverston servo amplifier firmware tool\nfor commissioning engineers");
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because the captions decide the size of the window.
    CentreOnScreen(this);
}

} // namespace romburn
