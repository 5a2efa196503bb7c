#include "link/forms.h"

#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "platform/controls.h"
#include "platform/helpviewer.h"
#include "platform/registry.h"
#include "platform/waitrule.h"
#include "platform/windows.h"

#include <QAbstractItemView>
#include <QAction>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace sslink {

namespace {

// Print sheets and the input/output and device windows: a white window whose
// controls keep their own colours.
constexpr const char* kWhiteForms[] = {
    "msimGraphPrint_frm", "funcdevprint_FRM", "devchkprint_frm", "graph2Print_frm", "doout_frm",
    "DEVCHK_FRM",         "funcdsp2_frm",     "funcdsp_frm",     "didodsp_frm",
};
// The two device-assignment windows: button face, but the controls keep their
// colours (they mark functions by colour).
constexpr const char* kOwnColourForms[] = {"FUNCDEV1_FRM", "FUNCDEV2_frm"};

template <size_t N> bool Listed(const char* const (&list)[N], const QString& name) {
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char* n) { return name == QLatin1String(n); });
}

void SetBackColor(QWidget* w, const QColor& c, bool listArea) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    // A list's colour is that of its item area.
    if (listArea)
        p.setColor(QPalette::Base, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void SetFontName(QWidget* w, const QString& family, bool size9) {
    QFont f = w->font();
    if (!family.isEmpty())
        f.setFamily(family);
    if (size9)
        f.setPointSize(9);
    w->setFont(f);
}

QMdiSubWindow* MdiFrame(QWidget* form) {
    return qobject_cast<QMdiSubWindow*>(form->parentWidget());
}

bool FixedSize(const QWidget* form) {
    return !form->minimumSize().isEmpty() && form->minimumSize() == form->maximumSize();
}

// The frame's title bar: the buttons a window sets for itself (its flags
// with CustomizeWindowHint), else no minimise or maximise button on a
// window of fixed size, else all of them.
Qt::WindowFlags FrameFlags(const QWidget* form) {
    const Qt::WindowFlags own = form->windowFlags();
    if (own & Qt::CustomizeWindowHint)
        return (own & ~Qt::WindowType_Mask) | Qt::SubWindow;
    if (FixedSize(form))
        return Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return Qt::SubWindow;
}

// A new child window stands a title bar's height right of and below the
// window opened before it; back at the top left corner where it would
// leave the area.
QPoint CascadePos(QMdiSubWindow* frame) {
    QMdiArea* area = frame->mdiArea();
    if (!area)
        return QPoint(0, 0);
    int others = 0;
    for (QMdiSubWindow* s : area->subWindowList())
        if (s != frame && s->isVisible() && !s->isMinimized())
            ++others;
    const int step = std::max(
        frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame), 16);
    const QSize room = area->viewport()->size();
    const int fits = std::min((room.width() - frame->width()) / step,
                              (room.height() - frame->height()) / step) +
                     1;
    const int k = fits > 0 ? others % fits : 0;
    return QPoint(k * step, k * step);
}

} // namespace

MainMenuHooks& MainMenus() {
    static MainMenuHooks h;
    return h;
}

QWidget* MainWindow() {
    return MainMenus().MainForm;
}

QAction* MainMenuItem(int array, int index) {
    return MainMenus().Item ? MainMenus().Item(array, index) : nullptr;
}

// The size the window gave itself: an explicit size, else what its layout
// asks for.
QSize DesignSize(const QWidget* form) {
    return form->testAttribute(Qt::WA_Resized)
               ? form->size()
               : form->sizeHint().expandedTo(form->minimumSizeHint());
}

bool ExitWhenFree(QWidget* form, std::function<void()> exit) {
    if (!platform::InWait()) {
        exit();
        return false;
    }
    // The close is accepted; the window goes once its exit has gone. The
    // exit is a stop: it goes between two exchanges of whatever else runs,
    // once the window's own handler that waits has ended.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    platform::TurnWhenFree(form, [form, exit = std::move(exit)] {
        exit();
        form->deleteLater();
    });
    return true;
}

QMdiSubWindow* AddChild(QWidget* form) {
    QMdiArea* area = MainMenus().Area;
    if (!area || !form)
        return nullptr;
    const QSize design = DesignSize(form);
    form->setProperty("designSize", design);
    QMdiSubWindow* sub = area->addSubWindow(form, FrameFlags(form));
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    FitFrame(form, design);
    return sub;
}

void FitFrame(QWidget* form, QSize size) {
    auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
    if (!sub || sub->isMaximized())
        return;
    if (!size.isValid()) {
        if (QLayout* l = form->layout())
            l->activate(); // the hints of texts set since the last layout pass
        // After its load: a window laid out by a layout asks for room for
        // the texts it has now; any other keeps the size it has set.
        size = form->layout() ? form->property("designSize").toSize().expandedTo(form->sizeHint())
                              : form->size();
    }
    if (!size.isValid())
        return;
    // The frame keeps its title bar and borders around the window: the frame
    // holds the window as its contents. A window of fixed size (it may fix
    // its size at its load) has a frame of fixed size and its title bar.
    const QMargins m = sub->contentsMargins();
    const QSize frame = size + QSize(m.left() + m.right(), m.top() + m.bottom());
    if (FixedSize(form)) {
        if (sub->windowFlags() != FrameFlags(form)) {
            const bool shown = sub->isVisible();
            sub->setWindowFlags(FrameFlags(form));
            if (shown)
                sub->show();
        }
        sub->setFixedSize(frame);
    } else {
        sub->resize(frame);
    }
    form->resize(size);
    form->setProperty("formSize", size);
    // A window that grew with its load stays wholly in the area where it
    // fits there: moved back from the right or lower edge.
    if (QMdiArea* area = sub->mdiArea()) {
        const QSize room = area->viewport()->size();
        const QRect r = sub->geometry();
        if (r.width() <= room.width() && r.height() <= room.height()) {
            const QPoint in(std::min(r.x(), room.width() - r.width()),
                            std::min(r.y(), room.height() - r.height()));
            if (in != r.topLeft())
                sub->move(in);
        }
    }
}

QWidget* OpenChild(const QString& name, const std::function<QWidget*()>& make,
                   const std::function<bool(QWidget*)>& load) {
    if (!MainMenus().Area)
        return nullptr;
    bool made = false;
    QPointer<QWidget> w = platform::WindowOpen(name, [&]() -> QWidget* {
        made = true;
        QWidget* form = make();
        platform::FormLoading(form, true);
        AddChild(form);
        platform::WindowLoad(form, name);
        if (!load(form)) {
            platform::WindowClosed(form);
            form->deleteLater(); // its frame goes with it
            return nullptr;
        }
        // Its load may have sized it for the amplifier type.
        FitFrame(form);
        return form;
    });
    if (made && w) {
        // Its first activation (which may ask a question at once) comes once
        // the window stands shown in its frame, fitted now that the frame's
        // own borders are known.
        FitFrame(w);
        platform::FormLoading(w, false);
        // That activation may have filled in texts its layout makes room for.
        if (w)
            FitFrame(w);
    }
    return w;
}

QKeyCombination HiddenKey() {
    const QKeySequence seq(
        platform::RegSetting(QStringLiteral("Keys/Hidden"), QStringLiteral("Ctrl+Shift+F12")),
        QKeySequence::PortableText);
    return seq.isEmpty() ? QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12)
                         : seq[0];
}

void MainCaptionShow() {
    if (MainMenus().MainForm)
        MainMenus().MainForm->setWindowTitle(Sys().GroupTitle[0]);
}

QString FormName(const QWidget* form) {
    if (!form)
        return QString();
    const QString n = form->objectName();
    return n.isEmpty() ? QString::fromLatin1(form->metaObject()->className()) : n;
}

void SetFormFont(QWidget* form, int sizeFlag) {
    if (!form)
        return;
    using platform::ControlKind;
    const QString name = FormName(form);
    const bool white = Listed(kWhiteForms, name);
    const bool ownColours = white || Listed(kOwnColourForms, name);
    const bool size9 = sizeFlag == -1;
    const QString family = Sys().SysFontName;
    const QColor face = platform::SystemColor(platform::SysColor::ButtonFace);

    for (QWidget* c : platform::Controls(form)) {
        const ControlKind kind = platform::KindOf(c);
        if (kind == ControlKind::NoFont)
            continue;
        if (kind == ControlKind::Tab) {
            SetFontName(c, family, false);
            continue;
        }
        SetFontName(c, family, size9);
        // Text boxes, drawing surfaces and the grid keep their own background.
        if (kind == ControlKind::Other && !ownColours)
            SetBackColor(c, face, qobject_cast<QAbstractItemView*>(c) != nullptr);
    }

    QPalette p = form->palette();
    p.setColor(QPalette::Window, white ? QColor(Qt::white) : face);
    form->setPalette(p);
    form->setAutoFillBackground(true);

    if (size9)
        if (QMdiSubWindow* frame = MdiFrame(form); frame && !frame->isMaximized())
            frame->move(CascadePos(frame));
}

QPoint FormCenterPos(QRect around, QSize window, QRect screen) {
    QPoint p(around.x() + (around.width() - window.width()) / 2,
             around.y() + (around.height() - window.height()) / 2);
    // Wholly on the screen: its right and bottom edges first, so that a
    // window larger than the screen shows its top left corner.
    p.setX(std::max(std::min(p.x(), screen.right() + 1 - window.width()), screen.left()));
    p.setY(std::max(std::min(p.y(), screen.bottom() + 1 - window.height()), screen.top()));
    return p;
}

void FormCenter(QWidget* form) {
    if (!form)
        return;
    form->setProperty("formCentred", true);
    if (QMdiSubWindow* frame = MdiFrame(form)) {
        // A child window: on the middle of the main window's client area.
        QWidget* area = frame->mdiArea() ? frame->mdiArea()->viewport() : frame->parentWidget();
        const QRect room = area ? area->rect() : QRect();
        frame->move(FormCenterPos(room, frame->size(), room));
        return;
    }
    // A window of its own: on the middle of the main window, wholly on the
    // screen (the screen's middle without a main window).
    QScreen* screen = form->screen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QWidget* main = MainWindow();
    const QRect around = main && main->isVisible() ? main->frameGeometry() : avail;
    form->move(FormCenterPos(around, form->frameGeometry().size(), avail));
}

void FocusIfInFront(QWidget* control) {
    if (!control)
        return;
    for (QWidget* w = control; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
            if (frame->mdiArea() && frame->mdiArea()->activeSubWindow() != frame)
                return;
            break;
        }
    control->setFocus();
}

void FormHook(QWidget*) {}

void FileMenuEnable(int flag) {
    for (const QPointer<QAction>& a : MainMenus().FileItem)
        if (a)
            a->setEnabled(flag != 0);
    if (flag == 0)
        Sys().UserFilePath.clear();
}

void HelpMenuEnable(int flag) {
    if (QAction* a = MainMenus().HelpEntry)
        a->setEnabled(flag != 0);
}

void LabelClear(QLabel* label) {
    Sys().UserFilePath.clear();
    if (label)
        label->clear();
}

void GridSelReset() {
    // Only a loaded parameter list has a grid to reset; asking must not load it.
    QWidget* form = platform::WindowFind(QStringLiteral("paramet_frm"));
    auto* grid = form ? form->findChild<QTableView*>(QStringLiteral("Grid1")) : nullptr;
    if (!grid || !grid->model() || !grid->selectionModel())
        return;
    const QAbstractItemModel* m = grid->model();
    if (m->rowCount() == 0 || m->columnCount() == 0)
        return;
    const QModelIndex cur = grid->currentIndex();
    const int row = cur.isValid() ? cur.row() : 0;
    const int last = std::min(5, m->columnCount() - 1);
    QItemSelectionModel* sel = grid->selectionModel();
    sel->setCurrentIndex(m->index(row, 0), QItemSelectionModel::NoUpdate);
    sel->select(QItemSelection(m->index(row, 0), m->index(row, last)),
                QItemSelectionModel::ClearAndSelect);
}

int HelpShow(int context) {
    if (QWidget* dlg = platform::WindowFind(QStringLiteral("cmddialo_frm")))
        dlg->hide();
    const int err =
        platform::ShowHelp(Link().SysPath + Sys().HelpFile, context, platform::HelpCmdContext);
    if (err == 0)
        return -1;
    try {
        MsgShow("0039", QStringLiteral(" %1").arg(err), 48);
    } catch (const RunError&) {
        // No message file either: the caller still learns of the failure.
    }
    return 0;
}

void HelpQuit() {
    platform::ShowHelp(Link().SysPath + Sys().HelpFile, 0, platform::HelpCmdQuit);
}

} // namespace sslink
