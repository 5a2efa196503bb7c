#include "mainwin/dispatch.h"

#include "link/dataitem.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/runerror.h"
#include "link/settings.h"
#include "link/stations.h"
#include "mainwin/filemenu.h"
#include "mainwin/help.h"
#include "mainwin/mainhooks.h"
#include "mainwin/staset.h"
#include "mainwin/sysset.h"
#include "platform/msgbox.h"
#include "platform/windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>
#include <QTableWidget>

#include <algorithm>
#include <initializer_list>

namespace mainwin {

namespace {

constexpr int kStyleOk = 0;
constexpr int kDispatchStyleExclamation = 48;
constexpr int kStyleYesNoCancel = 67;
constexpr int kErrDeviceUnavailable = 68;
constexpr int kDispatchErrInternal = 51;

// Items that only open their window: group, item, window.
struct OpenRow {
    int group;
    int index;
    const char* form;
};
constexpr OpenRow kOpenRows[] = {
    {2, 0, "sysset_frm"},   {2, 1, "staset_frm"},   {2, 2, "staset_frm"},   {2, 3, "autoope_frm"},
    {3, 0, "monidsp_frm"},  {3, 1, "highmoni_frm"}, {3, 2, "TjkMoni_frm"},  {3, 3, "graph2_frm"},
    {4, 0, "alarm_frm"},    {4, 1, "alarmhis_frm"}, {4, 2, "alarmdsp_frm"}, {5, 0, "didodsp_frm"},
    {5, 2, "rotrea_frm"},   {5, 3, "poweron_frm"},  {5, 4, "swnum_frm"},    {5, 5, "motinf_frm"},
    {5, 6, "inertia_frm"},  {5, 7, "absdata_frm"},  {5, 8, "vcauto_frm"},   {5, 9, "name_frm"},
    {5, 10, "unitlst_frm"}, {6, 0, "paramet_frm"},  {6, 4, "paramet_frm"},  {6, 5, "parasta_frm"},
    {7, 0, "jogope_frm"},   {7, 1, "posope_frm"},   {7, 2, "motor_frm"},    {7, 3, "doout_frm"},
    {7, 4, "prgope_frm"},   {7, 5, "stepsend_frm"}, {7, 6, "prgtest_frm"},  {8, 0, "macana_frm"},
    {8, 2, "msimu_frm"},    {9, 0, "poszq5k_frm"},  {10, 0, "prgope2_frm"}, {10, 1, "indadr_frm"},
};

const char* const kGainSearchForms[] = {"bfgainsearch1_frm",  "bfgainsearch2_frm",
                                        "gainsearch_frm",     "gainsearchmsg_frm",
                                        "gainsearchwiz1_frm", "gainsearchwiz2_frm"};

void Show(const char* form) {
    sslink::FormShow(QString::fromLatin1(form));
}

// The display text of tuning-table entry `entry`, read with "05"; "" after a
// failed exchange (the reply check has said why).
QString TunRead(int entry) {
    QByteArray format, digits;
    return sslink::DataRead("05", sslink::TunNo(entry), format, digits);
}

// True when `setting` is one of the parameter-block settings B<n> listed.
bool Admitted(const QString& setting, std::initializer_list<int> blocks) {
    return std::any_of(blocks.begin(), blocks.end(), [&](int b) {
        return setting == QLatin1String(sslink::ParaBlockSet[size_t(b)]);
    });
}

// The decimal digit at 1-based `pos` of `text`, -1 when there is none.
int DigitAt(const QString& text, int pos) {
    if (pos < 1 || pos > text.size() || !text[pos - 1].isDigit())
        return -1;
    return text[pos - 1].digitValue();
}

void FullyClosed(int index) {
    const int type = sslink::Sys().AmpType;
    // The older types have no tuning table, so no parameter-block setting
    // to read: no setting of theirs opens the fully-closed parameters.
    if (sslink::ParaTblColumn(type) == 0) {
        sslink::MsgShow("0118", QString(), kStyleOk);
        return;
    }
    const QString setting = TunRead(1);
    if (setting.isEmpty())
        return;
    bool ok = false;
    const char* refusal = "0118";
    if (index == 11) {
        ok = (type == 10 && Admitted(setting, {2, 4, 5, 6})) ||
             (type == 11 && Admitted(setting, {2, 3, 4, 5, 6}));
    } else if (type == 10) {
        ok = Admitted(setting, {2, 4, 5, 6});
    } else if (type == 11) {
        ok = Admitted(setting, {3, 4, 5, 6});
        refusal = "9500";
    } else {
        ok = true; // the page itself copes with the type
    }
    if (!ok) {
        sslink::MsgShow(QString::fromLatin1(refusal), QString(), kStyleOk);
        return;
    }
    Show(index == 11 ? "closedfc_frm" : "closedre_frm");
}

// Tuning-mode codes of a type: the second auto code and the two manual codes.
struct TunCodes {
    int auto2, man1, man2;
    const char* modeZeroMsg;
};

void Tuning() {
    sslink::SysState& s = sslink::Sys();
    const int type = s.AmpType;
    // The older types have no tuning table and no tuning pages.
    if (sslink::ParaTblColumn(type) == 0) {
        sslink::MsgShow("0076", QString(), kStyleOk);
        return;
    }
    const QString setting = TunRead(1);
    if (setting.isEmpty())
        return;
    const bool newer = type == 10 || type == 12 || type == 14 || type == 15;
    const bool unit = type == 11 || type == 13;
    const bool tuningBlock =
        std::any_of(sslink::TuningBlocks.begin(), sslink::TuningBlocks.end(), [&](int b) {
            return setting == QLatin1String(sslink::ParaBlockSet[size_t(b)]);
        });
    if (!(newer && tuningBlock) && !(unit && Admitted(setting, {1, 2, 3, 4, 5, 6}))) {
        sslink::MsgShow("0076", QString(), kStyleOk);
        return;
    }
    const TunCodes codes = newer ? TunCodes{2, 3, 4, "0123"} : TunCodes{3, 4, 2, "0159"};
    if (newer) {
        const QString ctl = TunRead(24);
        s.TunMode[0] = int(sslink::Val(ctl.mid(3, 1).toLatin1()));
        if (type == 15 && s.ModelVariant == 1)
            s.TunMode[0] += 2;
    }
    const QString mode = TunRead(2);
    // The open page goes first, whatever the new mode will be.
    if (s.TunMode[1] != 0) {
        if (s.TunMode[1] == 1)
            platform::WindowUnload(QStringLiteral("tunreal_frm"));
        else if (s.TunMode[1] == codes.man1)
            platform::WindowUnload(QStringLiteral("tunman1_frm"));
        else if (s.TunMode[1] == codes.man2)
            platform::WindowUnload(QStringLiteral("tunman2_frm"));
    }
    const int digit = DigitAt(mode, s.TunDigitPos);
    if (digit == 1 || digit == codes.auto2) {
        Show("tunreal_frm");
        s.TunMode[1] = 1;
    } else if (digit == codes.man1) {
        Show("tunman1_frm");
        s.TunMode[1] = codes.man1;
    } else if (digit == codes.man2) {
        Show("tunman2_frm");
        s.TunMode[1] = codes.man2;
    } else if (digit == 0) {
        sslink::MsgShow(QString::fromLatin1(codes.modeZeroMsg), QString(), kDispatchStyleExclamation);
    }
}

// The function palette at the top, right of the pin window where the main
// window's area has room for both, else at the area's right edge: over as
// little of the pins it is dragged to as the area allows.
void PaletteBeside(QWidget* palette, QWidget* pins) {
    auto* pf = palette ? qobject_cast<QMdiSubWindow*>(palette->parentWidget()) : nullptr;
    auto* nf = pins ? qobject_cast<QMdiSubWindow*>(pins->parentWidget()) : nullptr;
    if (!pf || !nf || !pf->mdiArea())
        return;
    const int room = pf->mdiArea()->viewport()->width();
    pf->move(std::max(0, std::min(nf->geometry().right() + 1, room - pf->width())), 0);
}

void DeviceAssign() {
    sslink::SysState& s = sslink::Sys();
    const char* question = s.AmpType == 12 ? "0166" : s.AmpType == 14 ? "0193" : nullptr;
    if (!question)
        return;
    const int answer = sslink::MsgShow(QString::fromLatin1(question), QString(), kStyleYesNoCancel);
    if (answer == platform::IdYes)
        s.DevReadAtOpen = -1;
    else if (answer == platform::IdNo)
        s.DevReadAtOpen = 0;
    else
        return;
    s.DevOpenAbort = 0;
    QWidget* palette = sslink::FormShow(QStringLiteral("FUNCDEV1_FRM"));
    QWidget* pins = sslink::FormShow(QStringLiteral("FUNCDEV2_frm"));
    PaletteBeside(palette, pins);
    platform::WindowToFront(palette);
}

void GainSearch() {
    sslink::Sys().GsClosed = 0;
    for (int i = 0; i < platform::WindowCount(); ++i) {
        const QString name = platform::WindowNameAt(i);
        if (std::any_of(std::begin(kGainSearchForms), std::end(kGainSearchForms),
                        [&](const char* n) { return name == QLatin1String(n); })) {
            QWidget* open = platform::WindowAt(i);
            sslink::MsgShow("0158", QString(), kDispatchStyleExclamation);
            platform::WindowToFront(open);
            return;
        }
    }
    Show("gainsearchwiz1_frm");
}

void ReadOnlyList() {
    sslink::SysState& s = sslink::Sys();
    if (s.AmpType == 12 || s.AmpType == 13) {
        sslink::StaFixSelect();
        s.ActStation = QString::number(s.StaNo);
    }
    Show("paralist2_frm");
}

void ReportRunError(int number) {
    try {
        sslink::MsgShow("0039", QStringLiteral(" %1").arg(number), kDispatchStyleExclamation);
    } catch (const sslink::RunError&) {
        // Without the message file there is nothing more to say.
    }
}

} // namespace

void SubmenuClick(int group, int index) {
    const int type = sslink::Sys().AmpType;
    for (const OpenRow& r : kOpenRows) {
        if (r.group == group && r.index == index) {
            Show(r.form);
            return;
        }
    }
    switch (group * 100 + index) {
    case 501:
        if (type == 12)
            Show("funcdsp2_frm");
        else if (type == 14)
            Show("funcdsp_frm");
        break;
    case 511:
    case 512:
        FullyClosed(index);
        break;
    case 601:
        Tuning();
        break;
    case 602:
        ReadOnlyList();
        break;
    case 603:
        ParamHelp();
        break;
    case 606:
        DeviceAssign();
        break;
    case 801:
        GainSearch();
        break;
    default:
        break;
    }
}

void MenuDispatch(int array, int index) {
    try {
        if (array == 0) {
            if (index == 10)
                HelpEntry();
            return;
        }
        if (array == 1) {
            FileMenuClick(index);
            return;
        }
        SubmenuClick(array, index);
    } catch (const sslink::RunError& e) {
        // A test-operation window that cannot reach its device says so in
        // the words of a port failure.
        if (array == 7 && e.number() == kErrDeviceUnavailable) {
            try {
                sslink::MsgShow("0003", QString(), kDispatchStyleExclamation);
            } catch (const sslink::RunError&) {
            }
        } else {
            ReportRunError(e.number());
        }
    } catch (const std::exception&) {
        ReportRunError(kDispatchErrInternal);
    }
}

void InstallDispatch() {
    MainWinHooksGet().MenuClick = MenuDispatch;
    // The setting windows of the main window open their own way.
    sslink::FormTableSet(QStringLiteral("sysset_frm"),
                         sslink::FormEntry{{}, {}, {}, [] { OpenSysset(); }});
    sslink::FormTableSet(QStringLiteral("staset_frm"),
                         sslink::FormEntry{{}, {}, {}, [] { OpenStaset(); }});
    FileMenuHooksGet().FileMenuByGrid = [](QWidget* form, const QString& gridName) {
        if (auto* grid = form ? form->findChild<QTableWidget*>(gridName) : nullptr)
            sslink::FileMenuByGrid(form, *grid);
    };
}

} // namespace mainwin
