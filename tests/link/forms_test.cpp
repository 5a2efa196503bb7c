// Window services: system font and colours by control kind and window list,
// placing windows, the main window's File and Help switches, the parameter
// grid's selection and the help file.
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "platform/controls.h"
#include "platform/helpviewer.h"
#include "platform/windows.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace sslink;

// A control known only by its class name, as the arrows of an up-down control.
class SpinUpDown : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
};

const QColor kDesign(200, 30, 30); // every control's own colour at design time
const QString kDesignFamily = QStringLiteral("Design Mono");
const QString kSysFamily = QStringLiteral("Servo Sans");
constexpr int kDesignSize = 14;

// What the services do to a kind of control.
struct Expect {
    bool fontName; // takes the system font name
    bool size9;    // takes 9 points with the size flag
    bool backFace; // takes the button-face background (outside the window lists)
};

// A window with every kind of control, each named, each with its own design
// font and colour. Controls sit in a frame and on a tab page as well.
struct SampleForm {
    QWidget* form = new QWidget;
    std::map<QString, std::pair<QWidget*, Expect>> controls;

    template <class W> W* Add(const char* name, Expect e, QWidget* parent = nullptr) {
        auto* w = new W(parent ? parent : form);
        w->setObjectName(name);
        QFont f(kDesignFamily);
        f.setPointSize(kDesignSize);
        w->setFont(f);
        QPalette p = w->palette();
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
            p.setColor(role, kDesign);
        w->setPalette(p);
        controls[name] = {w, e};
        return w;
    }

    SampleForm() {
        form->resize(500, 400);
        QPalette p = form->palette();
        p.setColor(QPalette::Window, kDesign);
        form->setPalette(p);
        const Expect other{true, true, true}, keepsBack{true, true, false},
            noFont{false, false, false};
        Add<QLabel>("Label1", other)->setText("Speed");
        Add<QPushButton>("Command1", other)->setText("Read");
        Add<QCheckBox>("Check1", other);
        auto* frame = Add<QGroupBox>("Frame1", other);
        Add<QRadioButton>("Option1", other, frame);
        Add<QLabel>("Label2", other, frame)->setText("in a frame");
        Add<QComboBox>("Combo1", other);
        Add<QListWidget>("List1", other);
        Add<QLineEdit>("Text1", keepsBack);
        Add<QTextEdit>("Text2", keepsBack);
        Add<QSpinBox>("Spin1", keepsBack);
        Add<QTableWidget>("Grid1", keepsBack);
        platform::SetControlKind(Add<QWidget>("Picture1", keepsBack),
                                 platform::ControlKind::Picture);
        auto* tab = Add<QTabWidget>("SSTab1", {true, false, false});
        auto* page = new QWidget;
        tab->addTab(page, "Page");
        Add<QLabel>("Label3", other, page)->setText("on a tab page");
        Add<QProgressBar>("ProgressBar1", noFont);
        Add<QScrollBar>("HScroll1", noFont);
        Add<QFrame>("Line1", noFont)->setFrameShape(QFrame::HLine);
        Add<QFrame>("Shape1", noFont)->setFrameShape(QFrame::Box);
        QPixmap pic(8, 8);
        pic.fill(Qt::blue);
        Add<QLabel>("Image1", noFont)->setPixmap(pic);
        Add<SpinUpDown>("UpDown1", noFont);
    }
    ~SampleForm() { delete form; }
};

class Forms : public ::testing::Test {
  protected:
    void SetUp() override {
        Sys().Reset();
        Link().Reset();
        MainMenus().Reset();
        platform::WindowsReset();
        Sys().SysFontName = kSysFamily;
    }
    void TearDown() override {
        platform::WindowsReset();
        platform::HelpViewerReset();
        MainMenus().Reset();
    }
};

TEST_F(Forms, SetFormFontByControlKindAndWindowList) {
    const QColor face = platform::SystemColor(platform::SysColor::ButtonFace);
    ASSERT_NE(face, kDesign);
    struct Case {
        const char* window;
        int sizeFlag;
        bool controlsKeepColours;
        QColor formBack;
    } cases[] = {
        {"paramet_frm", -1, false, face},     {"paramet_frm", 0, false, face},
        {"doout_frm", -1, true, Qt::white},   {"graph2Print_frm", 0, true, Qt::white},
        {"didodsp_frm", -1, true, Qt::white}, {"FUNCDEV2_frm", -1, true, face},
        {"FUNCDEV1_FRM", 0, true, face},      {"DEVCHK_FRM", 0, true, Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " size flag " + std::to_string(c.sizeFlag));
        SampleForm s;
        s.form->setObjectName(c.window);
        SetFormFont(s.form, c.sizeFlag);
        EXPECT_EQ(s.form->palette().color(QPalette::Window), c.formBack);
        for (const auto& [name, entry] : s.controls) {
            SCOPED_TRACE(name.toStdString());
            const auto [w, e] = entry;
            EXPECT_EQ(w->font().family(), e.fontName ? kSysFamily : kDesignFamily);
            EXPECT_EQ(w->font().pointSize(), e.size9 && c.sizeFlag == -1 ? 9 : kDesignSize);
            const QColor back = e.backFace && !c.controlsKeepColours ? face : kDesign;
            EXPECT_EQ(w->palette().color(QPalette::Window), back);
            if (qobject_cast<QListWidget*>(w)) {
                EXPECT_EQ(w->palette().color(QPalette::Base), back);
            }
        }
        // The inner parts of compound controls are not controls of their own.
        auto* spin = s.form->findChild<QSpinBox*>("Spin1");
        EXPECT_FALSE(spin->findChild<QLineEdit*>()->testAttribute(Qt::WA_SetPalette));
    }
}

TEST_F(Forms, SetFormFontMovesChildWindowsOnlyWithTheSizeFlag) {
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    struct Case {
        int sizeFlag;
        bool maximised;
        QPoint pos;
    } cases[] = {
        {-1, false, QPoint(0, 0)},
        {0, false, QPoint(40, 30)},
        {-1, true, QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        auto* form = new QWidget;
        form->setObjectName("monidsp_frm");
        QMdiSubWindow* frame = area.addSubWindow(form);
        frame->setGeometry(40, 30, 300, 200);
        frame->show();
        if (c.maximised)
            frame->showMaximized();
        SetFormFont(form, c.sizeFlag);
        EXPECT_EQ(frame->isMaximized(), c.maximised);
        if (c.maximised)
            frame->showNormal();
        EXPECT_EQ(frame->pos(), c.maximised ? QPoint(40, 30) : c.pos) << c.sizeFlag;
        delete frame;
    }
    // A window of its own (not inside the main window) is never moved.
    QWidget top;
    top.move(70, 80);
    SetFormFont(&top, -1);
    EXPECT_EQ(top.pos(), QPoint(70, 80));
}

// Centred on the main window (not on the screen's upper middle, as the
// design's rule has it), and moved as little as it takes to stay wholly on
// the screen.
TEST_F(Forms, FormCenterCentresOnTheMainWindowAndKeepsToTheScreen) {
    struct Case {
        QRect around;
        QSize window;
        QRect screen;
        QPoint pos;
    } cases[] = {
        {{100, 50, 1000, 800}, {400, 300}, {0, 0, 1920, 1080}, {400, 300}},
        {{1200, 0, 700, 500}, {600, 400}, {0, 0, 1280, 1024}, {680, 50}}, // off the right edge
        {{0, 700, 600, 600}, {300, 400}, {0, 0, 1280, 1024}, {150, 624}}, // off the bottom
        {{-300, -200, 400, 300}, {300, 200}, {0, 0, 1280, 1024}, {0, 0}},  // off the top left
        {{0, 0, 800, 600}, {900, 700}, {0, 0, 800, 600}, {0, 0}},         // larger than the screen
        {{1920, 0, 1280, 1024}, {301, 201}, {1920, 0, 1280, 1024}, {2409, 411}}, // a second screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormCenterPos(c.around, c.window, c.screen), c.pos)
            << c.around.x() << "," << c.around.y();

    // Without a main window: the middle of the screen's free area.
    QWidget w;
    w.resize(200, 100);
    FormCenter(&w);
    const QRect avail = w.screen()->availableGeometry();
    EXPECT_EQ(w.pos(), avail.topLeft() + QPoint((avail.width() - 200) / 2, (avail.height() - 100) / 2));
    EXPECT_TRUE(w.property("formCentred").toBool());

    // Inside the main window's area the frame moves to the area's middle,
    // not the window in it.
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    auto* form = new QWidget;
    QMdiSubWindow* frame = area.addSubWindow(form);
    frame->setGeometry(10, 10, 300, 200);
    frame->show();
    const QPoint inner = form->pos();
    FormCenter(form);
    const QSize room = area.viewport()->size();
    EXPECT_EQ(frame->pos(), QPoint((room.width() - 300) / 2, (room.height() - 200) / 2));
    EXPECT_EQ(form->pos(), inner);
}

// Child windows cascade from the top left corner, a title bar's height
// apart, and start again at the corner where one would leave the area
// (the design puts every one at the corner, over the one before).
TEST_F(Forms, ChildWindowsCascadeFromTheTopLeftCorner) {
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    std::vector<QPoint> pos;
    for (int i = 0; i < 3; ++i) {
        auto* form = new QWidget;
        QMdiSubWindow* frame = area.addSubWindow(form);
        frame->setGeometry(40, 30, 300, 200);
        frame->show();
        SetFormFont(form, -1);
        pos.push_back(frame->pos());
    }
    EXPECT_EQ(pos[0], QPoint(0, 0));
    const int step = pos[1].x();
    EXPECT_GE(step, 16);
    EXPECT_EQ(pos[1], QPoint(step, step));
    EXPECT_EQ(pos[2], QPoint(2 * step, 2 * step));
    // As large as the area: no room to step aside.
    auto* big = new QWidget;
    QMdiSubWindow* frame = area.addSubWindow(big);
    frame->resize(area.viewport()->size());
    frame->show();
    SetFormFont(big, -1);
    EXPECT_EQ(frame->pos(), QPoint(0, 0));
}

// A stand-in for the main window: File items open, save, print, exit and the
// help entry in the menu bar.
struct StandInMain {
    QMainWindow win;
    QAction* file[4];
    QAction* help;
    StandInMain() {
        QMenu* m = win.menuBar()->addMenu("File");
        for (QAction*& a : file)
            a = m->addAction("item");
        help = win.menuBar()->addAction("Help");
        for (int i = 0; i < 3; ++i)
            MainMenus().FileItem[i] = file[i];
        MainMenus().HelpEntry = help;
    }
};

TEST_F(Forms, FileAndHelpSwitches) {
    StandInMain main;
    struct Case {
        int flag;
        bool enabled;
        bool pathKept;
    } cases[] = {{0, false, false}, {-1, true, true}, {1, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        Sys().UserFilePath = "/home/eng/axis1.prm";
        FileMenuEnable(c.flag);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(main.file[i]->isEnabled(), c.enabled) << c.flag << " item " << i;
        EXPECT_TRUE(main.file[3]->isEnabled()) << "exit is never switched";
        EXPECT_EQ(Sys().UserFilePath.isEmpty(), !c.pathKept) << c.flag;

        HelpMenuEnable(c.flag);
        EXPECT_EQ(main.help->isEnabled(), c.enabled) << c.flag;
    }

    QLabel label("/home/eng/axis1.prm");
    Sys().UserFilePath = "/home/eng/axis1.prm";
    LabelClear(&label);
    EXPECT_EQ(label.text(), "");
    EXPECT_EQ(Sys().UserFilePath, "");
}

TEST_F(Forms, SwitchesBeforeTheMainWindowExists) {
    Sys().UserFilePath = "/home/eng/axis1.prm";
    FileMenuEnable(-1);
    HelpMenuEnable(0);
    EXPECT_EQ(Sys().UserFilePath, "/home/eng/axis1.prm");
    FileMenuEnable(0);
    EXPECT_EQ(Sys().UserFilePath, "");
}

TEST_F(Forms, GridSelResetOnTheParameterList) {
    GridSelReset(); // no parameter list loaded: nothing happens, nothing is loaded
    EXPECT_FALSE(platform::WindowLoaded("paramet_frm"));

    auto* form = new QWidget;
    auto* grid = new QTableWidget(12, 8, form);
    grid->setObjectName("Grid1");
    ASSERT_TRUE(platform::WindowLoad(form, "paramet_frm"));
    grid->setCurrentCell(3, 4);
    grid->setRangeSelected(QTableWidgetSelectionRange(2, 2, 5, 7), true);

    GridSelReset();
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(grid->currentColumn(), 0);
    const auto ranges = grid->selectedRanges();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].topRow(), 3);
    EXPECT_EQ(ranges[0].bottomRow(), 3);
    EXPECT_EQ(ranges[0].leftColumn(), 0);
    EXPECT_EQ(ranges[0].rightColumn(), 5);
    delete form;
}

class FormsHelp : public Forms {
  protected:
    void SetUp() override {
        Forms::SetUp();
        Link().SysPath = sys.Path();
        Sys().HelpFile = "servo10.html";
        QByteArray h = "<html><body>";
        for (int ctx : {10, 210, 211, 212, 214, 216, 217, 220, 240, 242}) {
            const QByteArray n = QByteArray::number(ctx);
            h += "<h2><a name=\"" + n + "\"></a>Topic " + n + "</h2>";
            for (int i = 0; i < 8; ++i)
                h += "<p>About topic " + n + ".</p>";
        }
        sys.Write("servo10.html", h + "</body></html>");
    }
    testsupport::TempSysFolder sys;
    testsupport::ScriptedPresenter boxes;
};

TEST_F(FormsHelp, HelpShowAndQuit) {
    // The hidden common-dialog window is kept hidden.
    auto* dlg = new QWidget;
    ASSERT_TRUE(platform::WindowLoad(dlg, "cmddialo_frm"));

    EXPECT_EQ(HelpShow(217), -1);
    QTextBrowser* b = platform::HelpBrowser();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->cursorForPosition(QPoint(4, 4)).block().text(), "Topic 217");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(boxes.shown.isEmpty());

    HelpQuit();
    EXPECT_EQ(platform::HelpBrowser(), nullptr);
    delete dlg;
}

TEST_F(FormsHelp, MissingHelpFileIsReported) {
    Sys().HelpFile = "servo12.html";
    EXPECT_EQ(HelpShow(210), 0);
    ASSERT_EQ(boxes.Numbers(), QStringList({"0039"}));
    EXPECT_TRUE(boxes.shown[0].text.endsWith(" 53")) << boxes.shown[0].text.toStdString();
    EXPECT_EQ(boxes.shown[0].style, 48);
    EXPECT_EQ(platform::HelpBrowser(), nullptr);

    HelpQuit(); // errors of quit are ignored
    EXPECT_EQ(boxes.shown.size(), 1);

    // Without a message file either, the failure still reaches the caller.
    Link().SysPath = "/nonexistent/";
    EXPECT_EQ(HelpShow(210), 0);
}

} // namespace

#include "forms_test.moc"
