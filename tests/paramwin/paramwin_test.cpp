// The parameter list's initial values with the class choice, and the
// changed-parameter list, opened through the program's table of windows and
// its menus against the simulated amplifier.
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/settings.h"
#include "paramprogram.h"
#include "mainwin/dispatch.h"
#include "mainwin/filemenu.h"
#include "link/formtable.h"
#include "mainwin/main_forms.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/numlibs.h"
#include "mainwin/program.h"
#include "link/forms.h"
#include "params/paralist2.h"
#include "params/paramet.h"
#include "params/pararules.h"
#include "params/selectcls.h"
#include "platform/windows.h"
#include "person.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "qstringprint.h"

namespace {

using ssparams::paralist2_frm;
using ssparams::paramet_frm;

class ParamProgram : public paramtest::ParamProgramBase {
  protected:
    // The program as it starts for `type` on the simulator; the unit types
    // serve stations 0 to 2 with station 0 the unit.
    void Start(int type, int paraFlag = 0, QByteArray softwareNo = {}) {
        sim::AmpOptions o;
        o.ampType = type;
        o.sysFolder = folder.Path();
        o.paraFlag = paraFlag;
        if (!softwareNo.isEmpty())
            o.softwareNo = softwareNo;
        if (type == 12 || type == 13) {
            o.stationMode = true;
            o.stations = {0, 1, 2};
        }
        StartLink(o);
        ASSERT_FALSE(HasFatalFailure());
        sslink::Link().SysPath = folder.Path();
        sslink::SysState& s = sslink::Sys();
        s.AmpType = type;
        s.ParaFlag = paraFlag;
        s.ParaClass = paraFlag == 0 ? QStringLiteral("N") : QStringLiteral("S");
        LoadTypeTables(type, paraFlag);
        mainwin::InstallDispatch();
        mainwin::RegisterFeatureForms();
        mainwin::ShowMain();
        ASSERT_TRUE(mainwin::MainForm());
    }

    // The list through its Parameter menu item, activated by the program.
    paramet_frm* List() {
        return qobject_cast<paramet_frm*>(testsupport::OpenFromMenu(QStringLiteral("paramet_frm")));
    }
    // The changed-parameter list through its Parameter menu item.
    paralist2_frm* OpenChanged() {
        EXPECT_TRUE(testsupport::ChooseMenuItem(6, 2)) << "the changed-parameter item is off";
        return Changed();
    }
    paralist2_frm* Changed() const {
        return qobject_cast<paralist2_frm*>(platform::WindowFind(QStringLiteral("paralist2_frm")));
    }

    // Answers the next modal dialog with `act` once it is shown.
    void OnModal(std::function<void(QWidget*)> act) {
        QTimer::singleShot(0, [act] {
            if (QWidget* d = QApplication::activeModalWidget())
                act(d);
        });
    }
    void ClassChoice(int button, bool classS = false) {
        OnModal([button, classS](QWidget* d) {
            auto* dlg = qobject_cast<ssparams::selectcls_frm*>(d);
            ASSERT_TRUE(dlg);
            EXPECT_TRUE(dlg->Option1[0]->isChecked());
            EXPECT_FALSE(dlg->windowTitle().isEmpty());
            if (classS)
                dlg->Option1[1]->setChecked(true);
            dlg->Command1[size_t(button)]->click();
        });
    }

    std::vector<ssparams::ParaDefRec> Defs() const {
        const int t = sslink::Sys().AmpType;
        const QString file =
            (t == 12 || t == 13) ? sslink::Sys().ParaIdxFile : sslink::Sys().ParaDefFile;
        return ssparams::ParaDefLoad(folder.Path() + file);
    }

};

QString Trim(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

TEST_F(ParamProgram, InitialValuesFillTwentyOneRowsOnTheUnitTypeWithoutTraffic) {
    Start(13);
    paramet_frm* w = List();
    ASSERT_TRUE(w);
    // Cancel at the question changes nothing.
    const int before = w->Rows();
    msgs.Answer(2);
    w->Command1[6]->click();
    EXPECT_EQ(w->Rows(), before);
    amp_->ClearLog();
    w->Command1[6]->click();
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0040", "0040"}));
    ASSERT_EQ(w->Rows(), 21) << "parameters 0 to 19 whatever the count file holds";
    const std::vector<ssparams::ParaDefRec> defs = Defs();
    ASSERT_GE(defs.size(), 20u);
    for (int r = 1; r <= 20; ++r) {
        const ssparams::ParaDefRec& d = defs[size_t(r - 1)];
        EXPECT_EQ(w->Cell(r, 0), Trim(d.DefNo)) << r;
        EXPECT_EQ(w->Cell(r, 1), Trim(d.DefName)) << r;
        EXPECT_EQ(w->Cell(r, 2), Trim(d.DefInitial)) << r;
        EXPECT_EQ(w->Cell(r, 4), Trim(d.DefRange)) << r;
    }
    EXPECT_TRUE(Frames().isEmpty()) << "the initial values reach the amplifier only when written";
    EXPECT_EQ(w->Row(), 1);
    EXPECT_EQ(w->Text11->text(), w->Cell(1, 2));
}

TEST_F(ParamProgram, InitialValuesOfAnOlderTypeAskTheClassAndFollowTheParameterFlag) {
    Start(1, 1);
    paramet_frm* w = List();
    ASSERT_TRUE(w);
    const int c = w->InitCount;
    // Cancel in the class choice: the new row count, nothing filled.
    sslink::Sys().ParaClass = QStringLiteral("S");
    ClassChoice(1);
    w->Command1[6]->click();
    EXPECT_EQ(w->Rows(), c + 2);
    EXPECT_EQ(w->Cell(6, 1), "");
    EXPECT_EQ(ssparams::ClassCancel(), 1);
    // OK with the first class: the class is "N" now, but the rows follow the
    // amplifier's parameter flag (class S).
    ClassChoice(0);
    w->Command1[6]->click();
    EXPECT_EQ(ssparams::ClassCancel(), 0);
    EXPECT_EQ(sslink::Sys().ParaClass, "N");
    ASSERT_EQ(w->Rows(), c + 2);
    // Parameter 5 has an N and an S record: the S one is taken, and the row
    // after it starts behind the pair.
    EXPECT_EQ(w->Cell(6, 0), "5");
    EXPECT_EQ(w->Cell(6, 2), "400");
    EXPECT_EQ(w->Cell(6, 4), "20-8000");
    EXPECT_EQ(w->Cell(7, 0), "6");
    // The dialog's own close box counts as Cancel.
    OnModal([](QWidget* d) { d->close(); });
    w->Command1[6]->click();
    EXPECT_EQ(ssparams::ClassCancel(), 1);
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0040", "0040", "0040"}));
}

TEST_F(ParamProgram, ChangedListShowsOnlyChangedWritableParameters) {
    Start(10);
    paramet_frm* w = List();
    ASSERT_TRUE(w);
    const std::vector<ssparams::ParaDefRec> defs = Defs();
    // Parameter 4 changed; parameter 1 read-only and changed (display type
    // bit 3): only 4 is listed.
    sim::Item p4;
    ASSERT_TRUE(amp_->GetParam(0, 4, p4));
    p4.raw += 7;
    amp_->SetParam(0, 4, p4);
    sim::Item p1;
    ASSERT_TRUE(amp_->GetParam(0, 1, p1));
    p1.f1 = '8';
    p1.raw += 1;
    amp_->SetParam(0, 1, p1);
    w->Command1[4]->click();
    QApplication::processEvents();
    paralist2_frm* l = Changed();
    ASSERT_TRUE(l);
    EXPECT_TRUE(msgs.Numbers().isEmpty()) << msgs.Numbers().join(u',').toStdString();
    ASSERT_EQ(l->Grid1->rowCount(), 2);
    EXPECT_EQ(l->Grid1->item(1, 0)->text(), Trim(defs[4].DefNo));
    EXPECT_EQ(l->Grid1->item(1, 1)->text(), Trim(defs[4].DefName));
    EXPECT_EQ(l->Grid1->item(1, 2)->text(), Trim(defs[4].DefInitial));
    EXPECT_NE(l->Grid1->item(1, 3)->text(), Trim(defs[4].DefInitial));
    // A later activation, the list left for the parameter list and
    // activated again, does not read again.
    amp_->ClearLog();
    testsupport::ActivateChild(w);
    testsupport::ActivateChild(l);
    EXPECT_TRUE(Frames().isEmpty());
    EXPECT_EQ(l->Grid1->rowCount(), 2);
    l->Command1->click();
    QApplication::processEvents();
    EXPECT_FALSE(Changed());
}

TEST_F(ParamProgram, InitialValuesLeaveRowsPastTheDefinitionFileEmpty) {
    Start(10);
    paramet_frm* w = List();
    ASSERT_TRUE(w);
    // A definition file of five records: nothing is read past its end.
    QFile f(folder.File(sslink::Sys().ParaDefFile));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray five = f.read(5 * ssparams::ParaDefRecLen);
    f.close();
    folder.Write(sslink::Sys().ParaDefFile, five);
    w->Command1[6]->click();
    ASSERT_EQ(w->Rows(), w->InitCount + 2);
    EXPECT_FALSE(w->Cell(5, 1).isEmpty());
    for (int r = 6; r < w->Rows(); ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(w->Cell(r, c), "") << r << "," << c;
    EXPECT_EQ(msgs.Numbers(), QStringList{"0040"});
}

struct SwCase {
    const char* softwareNo;
    int type;
    const char* classBefore;
    const char* classAfter;
};

void PrintTo(const SwCase& c, std::ostream* os) {
    *os << "type " << c.type << " software number " << c.softwareNo;
}

class SoftwareClass : public ParamProgram, public ::testing::WithParamInterface<SwCase> {};

TEST_P(SoftwareClass, ChangedListTakesTheClassOfTheSoftwareNumber) {
    const SwCase c = GetParam();
    Start(c.type, 0, c.softwareNo);
    sslink::Sys().ParaClass = QString::fromLatin1(c.classBefore);
    paralist2_frm* l = OpenChanged();
    ASSERT_TRUE(l);
    EXPECT_TRUE(msgs.Numbers().isEmpty()) << msgs.Numbers().join(u',').toStdString();
    EXPECT_EQ(sslink::Sys().ParaClass, QString::fromLatin1(c.classAfter));
    EXPECT_EQ(l->ListFilled, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SoftwareClass,
    ::testing::Values(SwCase{"SVA-0101-S0", 1, "N", "S"}, SwCase{"SVB-0201-N0", 2, "S", "N"},
                      // A digit before the blank: no class.
                      SwCase{"SVC-0300-00", 3, "N", ""},
                      // No line names it: the class in use stays (the last line
                      // of the file says nothing of this amplifier).
                      SwCase{"SVX-9999-Z9", 1, "S", "S"}));

// The read-only list of an older type, whose definitions hold several
// records of one parameter (one per class or control mode).
struct ChangedCase {
    int type;
    int paraFlag;
    const char* softwareNo; // its class: N, S, or none (a digit)
    const char* cls;        // "" for none
    char mode;              // types 3 and 8: 'P' position, 'R' speed control
};

void PrintTo(const ChangedCase& c, std::ostream* os) {
    *os << "type " << c.type << " class '" << c.cls << "' mode " << c.mode;
}

class ChangedList : public ParamProgram, public ::testing::WithParamInterface<ChangedCase> {
  protected:
    // One record of the definition file: its number and the class and mode
    // letters behind it.
    struct Rec {
        int no;
        QString letters, name, range, initial;
    };
    std::vector<Rec> Records() const {
        QFile f(folder.File(sslink::Sys().ParaDefFile));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        std::vector<Rec> out;
        for (qsizetype at = 0; at + 69 <= all.size(); at += 71) {
            const QString no = QString::fromLatin1(all.mid(at, 6)).trimmed();
            qsizetype k = 0;
            while (k < no.size() && no[k].isDigit())
                ++k;
            out.push_back({no.left(k).toInt(), no.mid(k),
                           QString::fromLatin1(all.mid(at + 6, 29)).trimmed(),
                           QString::fromLatin1(all.mid(at + 50, 13)).trimmed(),
                           QString::fromLatin1(all.mid(at + 63, 6)).trimmed()});
        }
        return out;
    }
    // The record of parameter `no` for this amplifier: its letters name its
    // class (or no class, or the class is not known) and its control mode
    // (or no mode).
    static const Rec* Of(const std::vector<Rec>& recs, int no, const QString& cls, char mode) {
        for (const Rec& r : recs) {
            const bool anyClass = !r.letters.contains('N') && !r.letters.contains('S');
            const bool anyMode = !r.letters.contains('P') && !r.letters.contains('R');
            if (r.no == no && (anyClass || cls.isEmpty() || r.letters.contains(cls)) &&
                (anyMode || r.letters.contains(QChar::fromLatin1(mode))))
                return &r;
        }
        return nullptr;
    }
    // The value text of a decimal item, or the four digits of a hexadecimal one.
    static QString Text(const sim::Item& it) {
        if (it.f1 == '0')
            return QStringLiteral("%1").arg(it.raw & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
        const int places = it.f2 >= '1' && it.f2 <= '9' ? it.f2 - '1' : 0;
        QString t = QString::number(it.raw).rightJustified(places + 1, '0');
        if (places > 0)
            t.insert(t.size() - places, '.');
        return t;
    }
};

// Parameters around and on the alternatives changed on the amplifier (and,
// for speed control, the control mode itself), then Parameters > Read-Only
// Parameter List chosen with the mouse: each listed parameter shows its own
// record's number, name and initial value and its own value as the
// amplifier holds it, and only the parameters that differ from their
// initial values are listed. Before, the list passed over alternatives only
// on types 3 and 8 and only by control mode: on type 1 from parameter 5 on
// each row paired a record with the next parameter's value, unchanged
// parameters were listed as changed and values in range showed "----".
TEST_P(ChangedList, EachParameterShowsItsOwnValue) {
    const ChangedCase c = GetParam();
    Start(c.type, c.paraFlag, c.softwareNo);
    std::set<int> changed;
    if (c.mode == 'R') {
        amp_->SetParam(0, 2, {'0', '0', 0x0000}); // last digit 0: speed control
        changed.insert(2);
    }
    std::map<int, QString> present;
    for (int no : {4, 5, 6, 8, 33, 34, 36, 37}) {
        sim::Item it;
        ASSERT_TRUE(amp_->GetParam(0, no, it)) << no;
        it.raw += 1;
        amp_->SetParam(0, no, it);
        present[no] = Text(it);
        changed.insert(no);
    }
    mainwin::mdimain_frm* main = mainwin::MainForm();
    testsupport::person::Activate(main);
    ASSERT_TRUE(testsupport::person::ChooseByMouse(main->menuBar(), main->Item(0, 5),
                                                   main->Item(6, 2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Changed() && Changed()->ListFilled == 1; }, 60000))
        << msgs.Numbers().join(',').toStdString();
    paralist2_frm* l = Changed();
    EXPECT_TRUE(msgs.Numbers().isEmpty()) << msgs.Numbers().join(',').toStdString();
    EXPECT_EQ(sslink::Sys().ParaClass, QString::fromLatin1(c.cls));
    const std::vector<Rec> recs = Records();
    std::set<int> listed;
    for (int r = 1; r < l->Grid1->rowCount(); ++r) {
        const int no = l->Grid1->item(r, 0)->text().toInt();
        SCOPED_TRACE("parameter " + std::to_string(no));
        listed.insert(no);
        const Rec* d = Of(recs, no, QString::fromLatin1(c.cls), c.mode);
        ASSERT_TRUE(d);
        sim::Item it;
        ASSERT_TRUE(amp_->GetParam(0, no, it));
        EXPECT_EQ(l->Grid1->item(r, 1)->text(), d->name);
        EXPECT_EQ(l->Grid1->item(r, 2)->text(), d->initial);
        EXPECT_EQ(l->Grid1->item(r, 3)->text(), Text(it)) << "its own value, as the amplifier holds it";
        if (present.count(no)) {
            EXPECT_EQ(l->Grid1->item(r, 3)->text(), present[no]);
        }
    }
    EXPECT_EQ(listed, changed);
}

INSTANTIATE_TEST_SUITE_P(
    OlderTypes, ChangedList,
    ::testing::Values(ChangedCase{1, 0, "SVA-0101-N0", "N", 'P'},
                      ChangedCase{1, 1, "SVA-0101-S0", "S", 'P'},
                      ChangedCase{2, 0, "SVB-0201-N0", "N", 'P'},
                      ChangedCase{3, 1, "SVC-0301-S1", "S", 'P'},
                      // No class: the records of either class that serve
                      // the mode; the first is the normal one.
                      ChangedCase{3, 0, "SVC-0300-00", "", 'R'},
                      ChangedCase{8, 0, "SVA-0101-N0", "N", 'R'}));

TEST_F(ParamProgram, ChangedListRefusesAMissingSoftwareTable) {
    Start(1);
    QFile::remove(folder.File(QStringLiteral("swnum.dat")));
    OpenChanged();
    QApplication::processEvents();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_FALSE(Changed());
}

TEST_F(ParamProgram, ChangedListOfTheUnitTypeAddressesTheChosenStation) {
    Start(13);
    sim::Item p;
    ASSERT_TRUE(amp_->GetParam(1, 4, p));
    p.raw += 3;
    amp_->SetParam(1, 4, p);
    // Station 1 chosen, as the station settings store the choice: the
    // Parameter menu's changed-parameter item reads from it.
    folder.Write(QStringLiteral("stafix.dat"), "00 00 00 01 00 00\r\n00\r\n");
    amp_->ClearLog();
    paralist2_frm* l = OpenChanged();
    ASSERT_TRUE(l);
    EXPECT_TRUE(msgs.Numbers().isEmpty()) << msgs.Numbers().join(u',').toStdString();
    ASSERT_GE(l->Grid1->rowCount(), 2);
    EXPECT_EQ(l->Grid1->item(1, 0)->text(), "4");
}

} // namespace
