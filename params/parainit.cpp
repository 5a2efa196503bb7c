// The initial values of the parameter list, and the class choice the older
// types ask before them.
#include "link/checks.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "params/paraint.h"
#include "params/paramet.h"
#include "params/selectcls.h"
#include "platform/caught.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace ssparams {

using sslink::Sys;

namespace {

// 1440 twips to the inch at 96 pixels to the inch make 15 twips a pixel.
constexpr int TwipsPerPixel = 15;

// Takes twips and drops any remainder. Frame1's 960, 240, 3015, 1695 become 64, 16, 201, 113
// pixels, relative to the parent widget.
void Place(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(x / TwipsPerPixel, y / TwipsPerPixel, width / TwipsPerPixel,
                   height / TwipsPerPixel);
}

// Takes off blanks at the end only; leading blanks and other white space stay.
QString TrimRight(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

} // namespace

// One answer for the whole program: 1 for cancelled, 0 after OK. It is returned by reference so
// that the dialog and SelectClass can set it.
int& ClassCancel() {
    static int v = 0;
    return v;
}

selectcls_frm::selectcls_frm(QWidget* parent) : platform::Form<QDialog>(parent) {
    setObjectName(QStringLiteral("selectcls_frm"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setFixedSize(5385 / TwipsPerPixel, 3000 / TwipsPerPixel);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Place(Frame1, 960, 240, 3015, 1695);
    for (int i = 0; i < 2; ++i) {
        // The common parent Frame1 makes the two options exclusive: Qt unchecks one when the other
        // is checked.
        Option1[size_t(i)] = new QRadioButton(Frame1);
        Option1[size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        Place(Option1[size_t(i)], 360, 360 + 600 * i, 1935, 495);
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Place(Command1[size_t(i)], 240 + 2760 * i, 2280, 1935, 495);
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
    }
    Command1[0]->setDefault(true);
}

selectcls_frm::~selectcls_frm() {
    sslink::FormHook(this);
}

bool selectcls_frm::Form_Load() {
    sslink::SetFormFont(this, -1);
    sslink::FormCenter(this);
    QStringList texts(101);
    if (!sslink::DispTextLoad(texts, QStringLiteral("4901"), QStringLiteral("50")))
        return false;
    setWindowTitle(texts[1]);
    Option1[0]->setText(texts[3]);
    Option1[1]->setText(texts[4]);
    Command1[0]->setText(Sys().BtnText[1]);
    Command1[1]->setText(Sys().BtnText[2]);
    // OK without touching the options therefore gives class N.
    Option1[0]->setChecked(true);
    return true;
}

// Button 0 is OK and the only place here that writes ParaClass; cancelling leaves the class as it
// was.
void selectcls_frm::Command1_Click(int index) {
    if (index == 0) {
        Sys().ParaClass = Option1[1]->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
        ClassCancel() = 0;
        accept();
    } else {
        ClassCancel() = 1;
        reject();
    }
}

void selectcls_frm::reject() {
    platform::Caught([&] {
        // Closed by the window's own close box or Esc: no class was chosen.
        ClassCancel() = 1;
        QDialog::reject();
    });
}

int SelectClass(QWidget* parent) {
    // Whatever way the dialog ends without OK counts as cancelled, also when
    // its texts cannot be loaded: a stale answer of an earlier use must not
    // let the initial values go ahead unchosen.
    ClassCancel() = 1;
    selectcls_frm dlg(parent);
    if (!dlg.Form_Load())
        return ClassCancel();
    dlg.exec();
    return ClassCancel();
}

// Fills the grid from the parameter definitions. It returns false, without filling rows, when the
// class dialog is cancelled or the page is gone after it, and also when a RunError is caught.
bool paramet_frm::ParaInit() {
    QPointer<paramet_frm> self(this);
    Hourglass hg;
    const int t = Sys().AmpType;
    const int c = InitCount;
    try {
        // Row 0 is not filled here, so rows 1 to c + 1 need c + 2 in all: an InitCount of 100
        // gives 102 rows, of which 1 to 101 are filled.
        SetRowCount(c + 2);
        const std::vector<ParaDef> defs = ListDefs();
        if (t == 1 || t == 2) {
            // The hourglass must not cover the class dialog. Once ended, hg cannot be raised
            // again, hence the separate override after the dialog.
            hg.Done();
            if (SelectClass(this) == 1 || !self)
                return false;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        // Qt stacks override cursors, so the one set after the dialog needs exactly one restore,
        // also when an exception leaves the block. For other types hg still holds the cursor and
        // nothing is restored here.
        struct Restore {
            bool on;
            ~Restore() {
                if (on)
                    QApplication::restoreOverrideCursor();
            }
        } restore{t == 1 || t == 2};
        for (int k = 1; k <= c + 1; ++k) {
            // Rows past the file's last record stay empty.
            if (size_t(k - 1) >= defs.size()) {
                for (int col = 0; col < 5; ++col)
                    SetCell(k, col, QString());
                continue;
            }
            // The records follow the amplifier's parameter flag, whatever
            // class was chosen in the dialog.
            const ParaDefRec& d = defs[size_t(k - 1)].Rec;
            // The records' texts are padded with blanks at the end; these go before the decimal
            // point is adapted.
            QString range = TrimRight(d.DefRange);
            QString initial = TrimRight(d.DefInitial);
            sslink::DotToLocal(range);
            sslink::DotToLocal(initial);
            SetCell(k, 0, ShownNo(t, d.DefNo));
            SetCell(k, 1, TrimRight(d.DefName));
            SetCell(k, 2, initial);
            SetCell(k, 3, TrimRight(d.DefUnit));
            SetCell(k, 4, range);
            SetCell(k, 5, QString());
        }
    } catch (const sslink::RunError& e) {
        // Ended before the error is reported; a second Done() does nothing.
        hg.Done();
        RunError(e.number());
        return false;
    }
    hg.Done();
    ParaGridTop();
    Text11->setFocus();
    return true;
}

} // namespace ssparams
