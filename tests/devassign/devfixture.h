#pragma once
// The device-assignment windows on a copy of the system folder, against the
// simulated amplifier of type 12 (unit station 3, station characters on) or
// type 14 (no stations), with message boxes answered by the test.
#include "devassign/palette.h"
#include "devassign/pinwin.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "linkfixture.h"
#include "platform/windows.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <ostream>

#include "qstringprint.h"

namespace devtest {

using namespace devassign;

inline constexpr int kUnit = 3;

class DevFixture : public testsupport::LinkFixture {
  protected:
    void Start(int type, int variant = 0) {
        sslink::Sys().Reset();
        Dev().Reset();
        platform::WindowsReset();
        sim::AmpOptions o;
        o.ampType = type;
        o.stationMode = type == 12;
        o.stations = type == 12 ? std::vector<int>{0, 1, kUnit} : std::vector<int>{0};
        o.unitStation = kUnit;
        o.sysFolder = sys.Path();
        o.modelVariant = variant;
        StartLink(o);
        sslink::Link().SysPath = sys.Path();
        sslink::SysState& s = sslink::Sys();
        s.AmpType = type;
        s.ModelVariant = variant;
        s.UnitStaNo = QString::number(kUnit);
        s.DispTextFile = QStringLiteral("disp%1.dat").arg(type);
        s.BtnText[3] = QStringLiteral("Close");
        sslink::IdxLookupAll(sys.Path(), type, 0, variant, true);
        sslink::ParaTblLoad(s.AnaTbl, QStringLiteral("paramana.dat"));
    }
    void TearDown() override {
        for (const char* n : {"FUNCDEV2_frm", "FUNCDEV1_FRM"}) {
            sslink::Sys().UnloadFlag[0] = -1;
            if (QWidget* w = platform::WindowFind(n))
                w->close();
        }
        QApplication::processEvents();
        platform::WindowsReset();
        testsupport::LinkFixture::TearDown();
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
    // Opens the pair as the parameter menu does after its question.
    bool Open(bool readAtOpen) {
        sslink::SysState& s = sslink::Sys();
        s.DevReadAtOpen = readAtOpen ? -1 : 0;
        s.DevOpenAbort = 0;
        palette = new FUNCDEV1_FRM;
        platform::WindowLoad(palette, QStringLiteral("FUNCDEV1_FRM"));
        if (!palette->Form_Load()) {
            platform::WindowClosed(palette);
            delete palette.data();
        }
        pin = new FUNCDEV2_frm;
        platform::WindowLoad(pin, QStringLiteral("FUNCDEV2_frm"));
        const bool ok = pin->Form_Load();
        if (!ok) {
            platform::WindowClosed(pin);
            delete pin.data();
        }
        QApplication::processEvents();
        Amp().WaitIdle(60000);
        return ok;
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

    testsupport::TempSysFolder sys;
    testsupport::ScriptedPresenter boxes;
    QPointer<FUNCDEV1_FRM> palette;
    QPointer<FUNCDEV2_frm> pin;
};

} // namespace devtest
