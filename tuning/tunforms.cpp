/*
 * Fills the program's table of windows with the tuning windows, so that other code can open one by
 * name without knowing its class. An entry holds either a factory and a loader, which Register
 * makes for a form class, or just a function that opens the window itself, as the two manual pages
 * have. The caution dialog is the one window defined here; its constructor places the controls and
 * Form_Load then fills in their texts, finding them by object name.
 */
#include "tuning/tunforms.h"

#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "platform/caught.h"
#include "tuning/cmddlgs.h"
#include "tuning/fltpages.h"
#include "tuning/mismatch.h"
#include "tuning/paramoni.h"
#include "tuning/tunman.h"
#include "tuning/tunreal.h"
#include "tuning/wrtpages.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace tuning {

namespace {

// The caution page before gains are written on types 11 and 13: a fixed
// dialog with the caution icon, two lines of text and its OK button (Esc
// presses it too), centred.
class prwrtmsg_frm : public platform::Form<QDialog> {
  public:
    prwrtmsg_frm() {
        setObjectName(QStringLiteral("prwrtmsg_frm"));
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        // The design in twips, 15 to the pixel.
        auto px = [](int twips) { return twips / 15; };
        // px divides whole numbers, so fractions of a pixel are cut off: 8520 by 2010 twips gives
        // 568 by 134 pixels, and the button's left edge at 3473 becomes 231.
        setFixedSize(px(8520), px(2010));
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Picture1"));
        icon->setGeometry(px(240), px(120), px(540), px(570));
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
        icon->setAlignment(Qt::AlignCenter);
        const int tops[2] = {120, 960}, widths[2] = {7455, 7335}, heights[2] = {735, 495};
        for (int i = 0; i < 2; ++i) {
            auto* l = new QLabel(this);
            l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
            l->setGeometry(px(960), px(tops[i]), px(widths[i]), px(heights[i]));
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        auto* ok = new QPushButton(this);
        ok->setObjectName(QStringLiteral("Command1"));
        ok->setGeometry(px(3473), px(1560), px(1575), px(375));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, platform::Slot(this, &QDialog::accept));
    }
    // Returns false when the text section can't be loaded, before any caption is set. The controls
    // are looked up by the names the constructor gave them and used without a null check, so the
    // names must match in both places.
    bool Form_Load() {
        sslink::SetFormFont(this, 0);
        sslink::FormCenter(this);
        QStringList texts(101);
        if (!sslink::DispTextLoad(texts, QStringLiteral("8701"), QStringLiteral("88")))
            return false;
        setWindowTitle(texts[1]);
        findChild<QLabel*>(QStringLiteral("Label1"))->setText(texts[2]);
        findChild<QLabel*>(QStringLiteral("Label2"))->setText(texts[3]);
        findChild<QPushButton*>(QStringLiteral("Command1"))->setText(sslink::Sys().BtnText[1]);
        return true;
    }
};

// The arguments are captured by value because the factory runs after Register has returned. The
// loader casts without a check, so it must only be handed a window that the factory of the same
// entry made.
template <class F, class... A> void Register(const char* name, A... args) {
    sslink::FormTableSet(
        QLatin1String(name),
        sslink::FormEntry{[args...] { return static_cast<QWidget*>(new F(args...)); },
                          [](QWidget* w) { return static_cast<F*>(w)->Form_Load(); },
                          {},
                          {}});
}

} // namespace

void RegisterTuningForms() {
    sslink::FormTableSet(QStringLiteral("tunman1_frm"),
                         sslink::FormEntry{{}, {}, {}, [] { OpenTunman1(); }});
    sslink::FormTableSet(QStringLiteral("tunman2_frm"),
                         sslink::FormEntry{{}, {}, {}, [] { OpenTunman2(); }});
    Register<tunreal_frm>("tunreal_frm");
    Register<tungain_frm>("tungain_frm");
    // One class serves all six names, so the name is also passed to the constructor. WriteTuneList
    // chooses the entries to write by these same names, so a renamed page has to be changed there
    // too.
    for (const char* n : {"ampprwrtmn11_frm", "ampprwrtmn12_frm", "ampprwrtmn21_frm",
                          "ampprwrtmn22_frm", "ampprwrtrl2_frm", "ampprwrtflt_frm"})
        Register<ampprwrt_frm>(n, QString::fromLatin1(n));
    for (const char* n : {"ampprmoni1_frm", "ampprmoni2_frm"})
        Register<ampprmoni_frm>(n, QString::fromLatin1(n));
    Register<chggainset_frm>("chggainset_frm");
    Register<comflt1_frm>("comflt1_frm");
    Register<comflt2_frm>("comflt2_frm");
    Register<fltset_frm>("fltset_frm");
    Register<nfset_frm>("nfset_frm");
    Register<fuicchi_frm>("fuicchi_frm");
    Register<prwrtmsg_frm>("prwrtmsg_frm");
}

} // namespace tuning
