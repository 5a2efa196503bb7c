/*
 * Chooses help for the window in use and shows it. HelpEntry and ParamHelp both branch on the
 * amplifier type: types 10 to 15 turn the active window's name, or the current station, into a
 * context number for HelpShow, while the other types turn the active caption into a two-digit
 * section number. That number travels in the shared HelpSection field, which has to be written
 * before syshelp_frm loads, because Form_Load hands it to SysHelpText to find the text. If that
 * read fails, the window is marked and Form_Activate unloads it.
 */
#include "mainwin/help.h"

#include "link/datamiss.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "link/settings.h"
#include "link/stations.h"
#include "mainwin/mdimain.h"
#include "platform/caught.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mainwin {

namespace {

// Also the result when no child window is active, since HelpEntry then passes an empty name, which
// matches no row.
constexpr int kDefaultContext = 10;
constexpr int kHelpStyleExclamation = 48;

// Contexts by window, tested in this order; the first match decides.
struct ContextRow {
    const char* form;
    int context;
    int type13Context; // 0: the same on type 13
};
// Context 212 is staset_frm on type 13 but autoope_frm on the other types, so a change to one of
// these rows has to consider the other.
constexpr ContextRow kContexts[] = {
    {"sysset_frm", 210, 0},         {"staset_frm", 211, 212},      {"autoope_frm", 212, 213},
    {"monidsp_frm", 214, 0},        {"highmoni_frm", 216, 0},      {"TjkMoni_frm", 217, 0},
    {"graph2_frm", 220, 0},         {"alarm_frm", 240, 0},         {"alarmhis_frm", 242, 0},
    {"alarmdsp_frm", 244, 0},       {"didodsp_frm", 245, 0},       {"funcdsp2_frm", 246, 0},
    {"funcdsp_frm", 246, 0},        {"absdata_frm", 247, 0},       {"vcauto_frm", 249, 0},
    {"name_frm", 252, 0},           {"paramet_frm", 254, 255},     {"tunreal_frm", 702, 0},
    {"tunman1_frm", 706, 0},        {"tunman2_frm", 708, 0},       {"parasta_frm", 256, 0},
    {"FUNCDEV1_FRM", 257, 0},       {"FUNCDEV2_frm", 257, 0},      {"DEVCHK_FRM", 257, 0},
    {"jogope_frm", 260, 0},         {"posope_frm", 262, 0},        {"motor_frm", 264, 0},
    {"doout_frm", 266, 0},          {"prgope_frm", 267, 0},        {"stepsend_frm", 269, 0},
    {"macana_frm", 270, 0},         {"gainsearch_frm", 300, 0},    {"gainsearchwiz1_frm", 300, 0},
    {"gainsearchwiz2_frm", 300, 0}, {"bfgainsearch1_frm", 300, 0}, {"bfgainsearch2_frm", 300, 0},
    {"msimu_frm", 310, 0},          {"poszq5k_frm", 330, 0},       {"closedfc_frm", 250, 0},
    {"prgtest_frm", 268, 0},        {"prgope2_frm", 340, 0},       {"indadr_frm", 342, 0},
    {"closedre_frm", 251, 0},
};

bool HelpFileType(int type) {
    return type >= 10 && type <= 15;
}

void ShowSection(const QString& caption) {
    sslink::SysState& s = sslink::Sys();
    s.HelpSection.clear();
    s.HelpSection = HelpSectionOf(caption);
    // An open help-text window keeps its section: it reads it only at load.
    QWidget* w = sslink::OpenChild(
        QStringLiteral("syshelp_frm"), [] { return static_cast<QWidget*>(new syshelp_frm); },
        [](QWidget* w) { return static_cast<syshelp_frm*>(w)->Form_Load(); });
    // A fixed frame without minimise and maximise buttons.
    auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
    // The fixed-size hint doubles as the mark that the frame has been set, so a window that is
    // already open is not restyled.
    if (sub && !sub->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint)) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                            Qt::MSWindowsFixedSizeDialogHint);
        // Changing window flags hides a Qt widget, so it has to be shown again.
        sub->show();
    }
}

QString ActiveCaption() {
    if (QWidget* w = ActiveForm())
        return w->windowTitle();
    // This caption is title 0, so with no child window active HelpSectionOf yields "00".
    return sslink::Sys().GroupTitle[0]; // the main window's own caption
}

} // namespace

QWidget* ActiveForm() {
    mdimain_frm* main = MainForm();
    if (!main)
        return nullptr;
    // The current child counts even while the main window itself is not the
    // application's active window (a message box, another program).
    QMdiSubWindow* sub = main->Area()->currentSubWindow();
    // A hidden child counts as no active window.
    if (!sub || !sub->isVisible())
        return nullptr;
    QWidget* w = sub->widget();
    // A child without a window name is treated as none, as the name is what callers look up.
    return w && !platform::WindowName(w).isEmpty() ? w : nullptr;
}

int HelpContextOf(const QString& name, int type) {
    for (const ContextRow& r : kContexts)
        if (name == QLatin1String(r.form)) {
            // Parameter window: types 12 and 13 share 255, whereas the table's third column could
            // express type 13 only.
            if (r.form == QLatin1String("paramet_frm"))
                return type == 12 || type == 13 ? 255 : 254;
            // For example, staset_frm gives 212 on type 13 and 211 on type 12, while alarm_frm,
            // with 0 in its third column, gives 240 on both.
            return type == 13 && r.type13Context ? r.type13Context : r.context;
        }
    return kDefaultContext;
}

int ParamHelpContext() {
    const sslink::SysState& s = sslink::Sys();
    const int staNo = s.StaNo;
    switch (s.AmpType) {
    case 12: {
        // The current station's character against the unit station's number
        // as decimal text, compared as texts: a unit station of 10 or more
        // has a letter for its character and never matches.
        const QString unit = QString::number(sslink::RoundInt(sslink::Val(s.UnitStaNo.toLatin1())));
        return QString::fromLatin1(sslink::StaCharOf(staNo)) == unit ? 402 : 401;
    }
    case 13:
        return staNo == 0 ? 402 : 401;
    default:
        return 400;
    }
}

// Linear search in which the lowest index wins if titles repeat. The bound is tested before the
// title is read, and a caption without a match leaves i at 49. Padding turns index 7 into "07",
// the two-character key that SysHelpText requires.
QString HelpSectionOf(const QString& caption) {
    const auto& titles = sslink::Sys().GroupTitle;
    int i = 0;
    while (i <= 48 && caption != titles[size_t(i)])
        ++i;
    return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

void HelpEntry() {
    const int type = sslink::Sys().AmpType;
    try {
        if (HelpFileType(type)) {
            QWidget* w = ActiveForm();
            sslink::HelpShow(HelpContextOf(w ? platform::WindowName(w) : QString(), type));
            return;
        }
        ShowSection(ActiveCaption());
    } catch (const std::exception&) {
        // Help is never worth a failure of its own.
    }
}

// Unlike HelpEntry, this lets exceptions pass to the caller.
void ParamHelp() {
    if (HelpFileType(sslink::Sys().AmpType)) {
        sslink::HelpShow(ParamHelpContext());
        return;
    }
    ShowSection(ActiveCaption());
}

QString SysHelpText(const QString& sysPath, const QString& section) {
    QFile f(sysPath + QStringLiteral("syshelp.dat"));
    if (!f.open(QIODevice::ReadOnly))
        throw sslink::RunError(sslink::ErrFileNotFound, QStringLiteral("syshelp.dat not found"));
    QByteArray line;
    const QByteArray key = section.toLatin1();
    for (;;) {
        if (!sslink::ReadTextLine(f, line)) {
            sslink::NoteMissing(QStringLiteral("help section %1 in syshelp.dat").arg(section));
            throw sslink::RunError(sslink::ErrPastEnd,
                                   QStringLiteral("no help section ") + section);
        }
        // Each line read is tested, not just head lines. The size check stops an empty or
        // one-character key from matching a blank or very short line.
        if (line.left(2) == key && key.size() == 2)
            break;
    }
    const QString crlf = QStringLiteral("\r\n");
    QString text = QString::fromLatin1(line.mid(6)) + crlf;
    // The count in columns 4 to 6 includes the head line. With "07 003Text", the key is "07", n is
    // 3, "Text" is kept and two further lines are read; a count of 0 or 1 leaves the head line
    // alone.
    const int n = int(sslink::Val(line.mid(3, 3)));
    for (int k = 1; k < n; ++k)
        text += QString::fromLatin1(sslink::NextLineOrFail(f).mid(6)) + crlf;
    return text;
}

syshelp_frm::syshelp_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    auto* lay = new QVBoxLayout(this);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* inner = new QVBoxLayout(Frame1);
    Text1 = new QPlainTextEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    inner->addWidget(Text1);
    lay->addWidget(Frame1);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    lay->addWidget(Command1, 0, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this,
            platform::Slot(this, &syshelp_frm::Command1_Click));
    setFixedSize(520, 400);
}

// Returns false only when the display texts fail to load. A missing help file or section still
// returns true, with LoadFailed set, so the window exists briefly and then unloads itself.
bool syshelp_frm::Form_Load() {
    LoadFailed = 0;
    sslink::SetFormFont(this, -1);
    sslink::FormCenter(this);
    texts_ = QStringList(8);
    if (!sslink::DispTextLoad(texts_, QStringLiteral("4101"), QStringLiteral("42")))
        return false;
    setWindowTitle(texts_.value(1));
    Command1->setText(sslink::Sys().BtnText[3]);
    try {
        Text1->setPlainText(SysHelpText(sslink::Link().SysPath, sslink::Sys().HelpSection));
    } catch (const sslink::RunError& e) {
        // Showing the message can itself raise a RunError; it is swallowed so that the window is
        // still marked for unloading.
        try {
            sslink::MsgShow("0039", QStringLiteral(" %1").arg(e.number()), kHelpStyleExclamation);
        } catch (const sslink::RunError&) {
        }
        // Set only after the message has returned, so an activation while it is showing does not
        // unload the window.
        LoadFailed = 1;
        // The window goes when it becomes active; it may already be.
        QTimer::singleShot(0, this, platform::Slot([this] {
                               if (ActiveForm() == this)
                                   Form_Activate();
                           }));
    }
    return true;
}

void syshelp_frm::Form_Activate() {
    // The assignment inside the condition lets only the first call queue the unload, though both
    // the activation and the timer from Form_Load may arrive here. The zero timer defers the
    // unload until the current event has finished, and it lapses if the window is destroyed first.
    if (LoadFailed == 1 && !unloadPending_ && (unloadPending_ = true))
        QTimer::singleShot(0, this, platform::Slot([this] { platform::WindowUnload(this); }));
}

void syshelp_frm::Command1_Click() {
    platform::WindowUnload(this);
}

void syshelp_frm::closeEvent(QCloseEvent* e) {
    // Qt does not support exceptions leaving an event handler, so the body runs inside Caught.
    platform::Caught([&] {
        sslink::FormHook(this);
        e->accept();
    });
}

} // namespace mainwin
