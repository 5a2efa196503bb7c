#include "mainwin/mdimain.h"

#include "platform/caught.h"
#include "platform/waitrule.h"

#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/mainexit.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/runerror.h"
#include "mainwin/app.h"
#include "mainwin/caption.h"
#include "mainwin/filemenu.h"
#include "mainwin/help.h"
#include "mainwin/mainhooks.h"
#include "mainwin/menuinf.h"
#include "mainwin/numlibs.h"
#include "mainwin/version.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/waitrule.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

namespace mainwin {

namespace {

const QString kMdimainName = QStringLiteral("mdimain_frm");

constexpr int kMdimainStyleExclamation = 48;
constexpr int kMdimainErrInternal = 51;
constexpr int kStyleOkCancelQuestion = 33;

void ReportLoadError(int number) {
    try {
        sslink::MsgShow("0039", QStringLiteral(" %1").arg(number), kMdimainStyleExclamation);
    } catch (const sslink::RunError&) {
        // No message file to say it with; the failed load still counts.
    }
}

// The closing questions are asked even when the message file cannot give
// their texts: the program can always be ended, never ends unasked.
int CloseQuestion(const std::function<int()>& ask, const char* number, const QString& fallback,
                  int style) {
    try {
        return ask();
    } catch (const sslink::RunError&) {
        platform::MessageRequest m;
        m.number = QString::fromLatin1(number);
        m.title = QStringLiteral("Servostat");
        m.text = fallback;
        m.style = style;
        return platform::CurrentPresenter().Present(m);
    }
}

// The menu bar is reached from the keyboard as on the original desktop:
// Alt alone marks its first entry (arrows move, Enter or Down opens), and
// the style of the platform may not offer that by itself.
class AltKeyMenuStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, opt, w, ret);
    }
};

} // namespace

MainWinHooks& MainWinHooksGet() {
    static MainWinHooks h;
    return h;
}

mdimain_frm::mdimain_frm(QWidget* parent) : platform::Form<QMainWindow>(parent) {
    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("MDIArea"));
    area_->setBackground(platform::SystemColor(platform::SysColor::AppWorkspace));
    // A window that closes hands the activation back to the one active
    // before it (an editor to the window that opened it), not to the first
    // window made.
    area_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Its close during a wait asks at once; closeEvent puts the rest off.
    platform::ClosesDuringWaits(this);
    setCentralWidget(area_);
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    resize(1024, 720);

    // Ten drop-down entries, then the help command; captions come from the
    // caption file.
    for (int m = 0; m < MainEntryCount - 1; ++m) {
        QMenu* menu = menuBar()->addMenu(QString());
        menu->setObjectName(QStringLiteral("mainmenu(%1)").arg(m));
        menus_[m] = menu;
        main_[m] = menu->menuAction();
        const int array = m + 1;
        for (int i = 0; i < GroupSize[array]; ++i) {
            QAction* a = menu->addAction(QString());
            a->setObjectName(QStringLiteral("submenu%1(%2)").arg(array).arg(i));
            connect(a, &QAction::triggered, this,
                    platform::Slot([this, array, i] { submenu_Click(array, i); }));
            items_[array].push_back(a);
        }
    }
    QAction* help = menuBar()->addAction(QString());
    help->setObjectName(QStringLiteral("mainmenu(10)"));
    MenuKeys();
    connect(help, &QAction::triggered, this, platform::Slot([this] { mainmenu_Click(10); }));
    main_[MainEntryCount - 1] = help;
    for (QAction* a : main_)
        items_[0].push_back(a);

    sslink::MainMenus().FileItem = {items_[1][0], items_[1][1], items_[1][2]};
    // The windows switch the File items as a group; an item whose routine
    // the active window does not have yet stays off.
    for (int i = 0; i < 3; ++i) {
        QAction* a = items_[1][size_t(i)];
        connect(a, &QAction::enabledChanged, this, platform::Slot([a, i](bool on) {
                    if (on && !FileItemUsable(i))
                        a->setEnabled(false);
                }));
    }
    sslink::MainMenus().HelpEntry = help;
    sslink::MainMenus().MainForm = this;
    sslink::MainMenus().Area = area_;
    sslink::MainMenus().Item = [self = QPointer<mdimain_frm>(this)](int array, int index) {
        return self ? self->Item(array, index) : nullptr;
    };
    sslink::MainMenus().ForcedOutput = items_[7].size() > 3 ? items_[7][3] : nullptr;
    sslink::MainExit().Exiting = [self = QPointer<mdimain_frm>(this)] {
        return self && self->exiting_;
    };
    sslink::MainExit().Resume = [self = QPointer<mdimain_frm>(this)] {
        if (!self)
            return;
        QTimer::singleShot(0, self, platform::Slot([self] {
                               if (!self)
                                   return;
                               self->exitConfirmed_ = true;
                               self->close();
                               if (self)
                                   self->exitConfirmed_ = false;
                           }));
    };

    connect(area_, &QMdiArea::subWindowActivated, this,
            platform::Slot(this, &mdimain_frm::ChildActivated));
}

mdimain_frm::~mdimain_frm() {
    // The child frames go first, while the area is whole: taken down with the
    // area's own children they are used after they were freed.
    disconnect(area_, nullptr, this, nullptr);
    for (QMdiSubWindow* sub : area_->subWindowList())
        delete sub;
}

void mdimain_frm::MenuKeys() {
    auto* style = new AltKeyMenuStyle;
    style->setParent(menuBar());
    menuBar()->setStyle(style);
    // F10 opens the first menu that can be opened, as on the desktops that
    // know it.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    // It only opens a menu: it acts at once whatever waits.
    platform::StartsNoExchange(f10);
    connect(f10, &QShortcut::activated, this, platform::Slot([this] {
                for (QAction* entry : menuBar()->actions())
                    if (entry->isVisible() && entry->isEnabled() && entry->menu()) {
                        menuBar()->setActiveAction(entry);
                        return;
                    }
            }));
}

QAction* mdimain_frm::Item(int array, int index) const {
    if (array < 0 || array >= MainEntryCount || index < 0 || index >= int(items_[array].size()))
        return nullptr;
    return items_[array][index];
}

void mdimain_frm::MDIForm_Load() {
    sslink::SysState& s = sslink::Sys();
    try {
        AnacalcLoadTest();
        LoadFailed = 0;
        MenuInfLoad(sslink::Link().SysPath + QStringLiteral("menuinf.dat"), s.AmpType,
                    [this, &s](int array, int index, const QString& caption) {
                        if (array == CaptionTitle) {
                            setWindowTitle(caption);
                            s.MainTitle = caption;
                        } else if (QAction* a = Item(array, index)) {
                            a->setText(caption);
                        }
                    });
        MainCaptionSet(*this);
        for (int i = 0; i < 3; ++i)
            items_[1][i]->setEnabled(false);
        sslink::ParaTblLoadAll(); // each table reports its own errors; the load goes on
        switch (s.AmpType) {
        case 10:
        case 12:
        case 14:
        case 15:
            s.TunDigitPos = 2;
            break;
        case 11:
        case 13:
            s.TunDigitPos = 4;
            break;
        default:
            break;
        }
    } catch (const sslink::RunError& e) {
        ReportLoadError(e.number());
        LoadFailed = 1;
    } catch (const std::exception&) {
        ReportLoadError(kMdimainErrInternal);
        LoadFailed = 1;
    }
}

void mdimain_frm::MDIForm_Activate() {
    // Not the activation the declined question itself gives back when its
    // box closes: the window stays open until the person comes back to it.
    if (LoadFailed == 1 && !endDeclined_)
        // Not from inside the activation itself: the closing asks first.
        QTimer::singleShot(0, this, platform::Slot([this] { close(); }));
}

void mdimain_frm::MDIForm_QueryUnload(int& cancel, int) {
    const auto& busy = sslink::Sys().ParaBusy;
    if (std::any_of(busy.begin(), busy.end(), [](int b) { return b == 1; })) {
        CloseQuestion([] { return sslink::MsgShow("9602", QString(), kMdimainStyleExclamation); },
                      "9602", QStringLiteral("A write to the amplifier is in progress."),
                      kMdimainStyleExclamation);
        cancel = -1;
        return;
    }
    // A window that had to finish its exchange first: the user has answered.
    if (exitConfirmed_)
        return;
    const int answer =
        CloseQuestion([] { return sslink::MsgShow("9600", QString(), kStyleOkCancelQuestion); },
                      "9600", QStringLiteral("End Servostat?"), kStyleOkCancelQuestion);
    if (answer == platform::IdCancel) {
        cancel = -1;
        endDeclined_ = LoadFailed == 1;
    }
}

void mdimain_frm::MDIForm_Unload(int&) {
    sslink::HelpQuit();
    sslink::FormHook(this);
    if (MainWinHooksGet().EndProgram)
        MainWinHooksGet().EndProgram();
    else
        QCoreApplication::exit(0);
}

// A menu item chosen while a poll's tick waits on the amplifier runs right
// after the reply under way (the poll's pass ends there), if it can still be
// chosen then; chosen during another exchange it is refused with the busy
// note.
bool mdimain_frm::ItemWaits(int array, int index) {
    return platform::ActionWaits(this, [this, array, index] {
        QAction* item = Item(array, index);
        if (!item || !item->isEnabled() || !item->isVisible()) {
            QApplication::beep();
            return;
        }
        if (array == 0)
            mainmenu_Click(index);
        else
            submenu_Click(array, index);
    });
}

void mdimain_frm::mainmenu_Click(int index) {
    if (ItemWaits(0, index))
        return;
    if (index == MainEntryCount - 1 && MainWinHooksGet().MenuClick)
        MainWinHooksGet().MenuClick(0, index);
}

void mdimain_frm::submenu_Click(int array, int index) {
    // A menu item, whatever way it is chosen, is a person's action: while
    // another exchange waits it would start a second one inside it.
    if (ItemWaits(array, index))
        return;
    if (array == 2 && index == 4) {
        OpenVersion();
        return;
    }
    if (MainWinHooksGet().MenuClick)
        MainWinHooksGet().MenuClick(array, index);
}

bool mdimain_frm::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (e->type() == QEvent::WindowActivate)
            MDIForm_Activate();
        else if (e->type() == QEvent::WindowDeactivate)
            MDIForm_Deactivate();
        return platform::Form<QMainWindow>::event(e);
    });
}

// The end confirmed during a wait goes on once the waits are over and what
// the windows put off until then (their exit requests) has run; a little
// longer at most, so that nothing that keeps coming holds the end up.
void mdimain_frm::EndAfterWaits(int tries) {
    platform::AfterWaits(this, [this, tries] {
        if (platform::PendingAfterWaits() > 0 && tries < 300) {
            QTimer::singleShot(10, this,
                               platform::Slot([this, tries] { EndAfterWaits(tries + 1); }));
            return;
        }
        close();
        exitConfirmed_ = false;
    });
}

void mdimain_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        int cancel = 0;
        MDIForm_QueryUnload(cancel, 0);
        if (cancel != 0) {
            e->ignore();
            return;
        }
        // Confirmed while an exchange waits: a window whose closing ends its
        // running operation closes now (the operation stops at its next check);
        // the others close, with their own requests, once the wait is over.
        if (platform::InWait()) {
            e->ignore();
            exitConfirmed_ = true;
            QList<QPointer<QWidget>> ending;
            for (QMdiSubWindow* sub : area_->subWindowList())
                if (QWidget* form = sub->widget(); platform::ClosesDuringWaitsMarked(form))
                    ending << form;
            for (const QPointer<QWidget>& form : ending)
                if (form)
                    form->close();
            EndAfterWaits(0);
            return;
        }
        // Every child window's closing rule is asked before any of them is
        // unloaded: one that refuses keeps them all open. One that waits on the
        // amplifier while it unloads finishes first and then resumes the end.
        QList<QPointer<QWidget>> forms;
        for (QMdiSubWindow* sub : area_->subWindowList())
            if (QWidget* form = sub->widget(); form && platform::WindowName(form) != QString())
                forms << form;
        // Kept open: the next close asks every window again.
        auto refused = [&] {
            exiting_ = false;
            for (const QPointer<QWidget>& f : forms)
                platform::FormQueryForget(f);
            e->ignore();
        };
        for (const QPointer<QWidget>& form : forms)
            if (form && !platform::FormQueryUnload(form))
                return refused();
        exiting_ = true;
        for (const QPointer<QWidget>& form : forms)
            if (form && !platform::WindowUnload(form))
                return refused();
        exiting_ = false;
        e->accept();
        MDIForm_Unload(cancel);
        // The end may come from inside a handler that waits on the amplifier (a
        // close while a child's exchange waits): deleting the main window there
        // would take that child with it under its own running handler. It leaves
        // the table of windows now and is deleted once no handler runs.
        if (testAttribute(Qt::WA_DeleteOnClose)) {
            setAttribute(Qt::WA_DeleteOnClose, false);
            platform::WindowClosed(this);
            DeleteWhenIdle(this);
        }
    });
}

void DeleteWhenIdle(QWidget* w, int retryMs) {
    QTimer::singleShot(retryMs, w, platform::Slot([w] {
                           // Called from the event loop itself, with no handler below it. While a
                           // wait runs, look again a little later rather than spin its loop.
                           if (ServostatApp::DispatchDepth() > 1 || sslink::WaitDepth() > 0)
                               DeleteWhenIdle(w, 10);
                           else
                               w->deleteLater();
                       }));
}

void mdimain_frm::ChildActivated(QMdiSubWindow* sub) {
    // The activation handlers talk to the amplifier: while an exchange
    // waits they run once it is over, for the window active then.
    if (platform::InWait()) {
        platform::AfterWaits(this, [this] { ChildActivated(area_->activeSubWindow()); });
        return;
    }
    if (sub == activeChild_)
        return;
    if (activeChild_)
        platform::FormDeactivate(activeChild_->widget());
    activeChild_ = sub;
    if (sub)
        platform::FormActivate(sub->widget());
}

mdimain_frm* MainForm() {
    return qobject_cast<mdimain_frm*>(platform::WindowFind(kMdimainName));
}

void SetFixedBorder(QWidget* form) {
    auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
    if (!sub || sub->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint))
        return;
    // The buttons as listed (CustomizeWindowHint): a fixed window is neither
    // minimised nor maximised.
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::MSWindowsFixedSizeDialogHint);
    sub->setWindowIcon(form->windowIcon());
    sub->show();
}

QKeyCombination KeyOf(const QKeyEvent* k) {
    return QKeyCombination(k->modifiers() & ~Qt::KeypadModifier, Qt::Key(k->key()));
}

} // namespace mainwin
