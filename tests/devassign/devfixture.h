#pragma once
// The device-assignment windows as a user reaches them: the main window on
// a copy of the system folder, the pair opened through the parameter
// menu's item after its question, against the simulated amplifier of type
// 12 (unit station 3, station characters on) or type 14 (no stations),
// with message boxes answered by the test.
#include "devassign/palette.h"
#include "devassign/pinwin.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/settings.h"
#include "platform/windows.h"
#include "programfixture.h"
#include "typing.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <ostream>

#include "qstringprint.h"

namespace devtest {

using namespace devassign;

inline constexpr int kUnit = 3;

class DevFixture : public testsupport::WiredProgram {
  protected:
    // The program wired and started for `type`, the amplifier on its port
    // (type 12: stations 0 and 1 and the unit); nothing sent yet.
    void Start(int type, int variant = 0) {
        testsupport::ResetProgram();
        Dev().Reset();
        WireProgram();
        StartWired(type, variant, {},
                   type == 12 ? std::vector<int>{0, 1, kUnit} : std::vector<int>{},
                   type == 12 ? kUnit : 0);
        amp_->WaitIdle(60000);
        amp_->ClearLog();
    }
    void TearDown() override {
        sslink::Sys().UnloadFlag[0] = -1;
        WiredProgram::TearDown();
    }
    // The block parameter of the station that answers for the assignment.
    // The parameter-block setting, at the parameter the analyser table names.
    void SetBlock(quint32 v) {
        const int no = sslink::Sys().AnaTbl.at(1).No.trimmed().toInt();
        Amp().SetParam(sslink::Sys().AmpType == 12 ? kUnit : 0, no, {'0', '0', v});
    }
    void SetPara(int no, quint32 v) {
        Amp().SetParam(sslink::Sys().AmpType == 12 ? kUnit : 0, no, {'0', '0', v});
    }
    // Opens the pair through the parameter menu's item, its question
    // answered Yes (read at the opening) or No; the question is checked
    // and taken off the list of boxes shown. True when both stay open.
    bool Open(bool readAtOpen) {
        const QString question = sslink::Sys().AmpType == 12 ? "0166" : "0193";
        const qsizetype before = boxes.shown.size();
        boxes.Answer(readAtOpen ? platform::IdYes : platform::IdNo);
        if (!MenuItem(6, 6)) {
            ADD_FAILURE() << "the device assignment's menu item is off";
            return false;
        }
        Amp().WaitIdle(60000);
        QApplication::processEvents();
        if (boxes.shown.size() > before && boxes.shown[before].number == question)
            boxes.shown.removeAt(before);
        else
            ADD_FAILURE() << "the menu item did not ask " << question.toStdString();
        palette = qobject_cast<FUNCDEV1_FRM*>(platform::WindowFind(QStringLiteral("FUNCDEV1_FRM")));
        pin = qobject_cast<FUNCDEV2_frm*>(platform::WindowFind(QStringLiteral("FUNCDEV2_frm")));
        return palette && pin;
    }
    // Clicks `w` with the mouse where it stands (an option button on its
    // round mark).
    static void Click(QWidget* w) {
        ASSERT_TRUE(w && w->isVisible()) << "the control to click is not shown";
        QPoint at = w->rect().center();
        if (auto* option = qobject_cast<QRadioButton*>(w)) {
            QStyleOptionButton o;
            o.initFrom(option);
            at = option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &o, option).center();
        }
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
    }
    // Clicks button `k` of the pin window and lets its exchange end.
    void PinButton(int k) {
        Click(pin->Command1[size_t(k)]);
        Amp().WaitIdle(60000);
    }
    // Requests the simulator received: (station, command, data).
    QStringList Frames() const {
        QStringList l;
        for (const sim::LogEntry& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame)
                l << QStringLiteral("%1 %2 %3")
                         .arg(e.station)
                         .arg(QString::fromLatin1(e.cmd), QString::fromLatin1(e.data));
        return l;
    }
    static QStringList Reads(int station, int from, int to) {
        QStringList l;
        for (int p = from; p <= to; ++p)
            l << QStringLiteral("%1 15 %2").arg(station).arg(p, 2, 16, QChar('0')).toUpper();
        return l;
    }
    QString Text(int n) const { return pin->DevText.value(n); }

    testsupport::TempSysFolder& sys = folder;
    testsupport::ScriptedPresenter& boxes = msgs;
    QPointer<FUNCDEV1_FRM> palette;
    QPointer<FUNCDEV2_frm> pin;
};

} // namespace devtest
