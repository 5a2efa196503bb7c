#include "tuning/tunforms.h"

#include "link/disptext.h"
#include "link/formtable.h"
#include "link/forms.h"
#include "link/globals.h"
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
#include <QVBoxLayout>

namespace tuning {

namespace {

// The caution page before gains are written on types 11 and 13.
class prwrtmsg_frm : public platform::Form<QDialog> {
  public:
    prwrtmsg_frm() {
        setObjectName(QStringLiteral("prwrtmsg_frm"));
        auto* lay = new QVBoxLayout(this);
        for (int i = 2; i <= 3; ++i) {
            auto* l = new QLabel(this);
            l->setObjectName(QStringLiteral("Label%1").arg(i - 1));
            lay->addWidget(l);
        }
        auto* ok = new QPushButton(this);
        ok->setObjectName(QStringLiteral("Command1"));
        lay->addWidget(ok, 0, Qt::AlignHCenter);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    bool Form_Load() {
        QStringList texts(101);
        if (!sslink::DispTextLoad(texts, QStringLiteral("8701"), QStringLiteral("88")))
            return false;
        setWindowTitle(texts[1]);
        findChild<QLabel*>(QStringLiteral("Label1"))->setText(texts[2]);
        findChild<QLabel*>(QStringLiteral("Label2"))->setText(texts[3]);
        findChild<QPushButton*>(QStringLiteral("Command1"))->setText(sslink::Sys().BtnText[1]);
        sslink::SetFormFont(this, 0);
        return true;
    }
};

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
    sslink::FormTableSet(QStringLiteral("tunman1_frm"), sslink::FormEntry{{}, {}, {}, [] { OpenTunman1(); }});
    sslink::FormTableSet(QStringLiteral("tunman2_frm"), sslink::FormEntry{{}, {}, {}, [] { OpenTunman2(); }});
    Register<tunreal_frm>("tunreal_frm");
    Register<tungain_frm>("tungain_frm");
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
