#pragma once
// The tuning bench: the simulated amplifier of one type seeded from the
// shipped definition files, the group tables loaded, message boxes
// scripted, and the dialogs the operations open counted by name.
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "linkfixture.h"
#include "platform/windows.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"
#include "tuning/tuning.h"

#include <QApplication>
#include <QStringList>

// Readable lists in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace tuntest {

class TunFixture : public testsupport::LinkFixture {
  public:
    using testsupport::LinkFixture::Amp;

    void Start(int type, int variant = 0) {
        const bool multi = type == 12 || type == 13;
        sim::AmpOptions o;
        o.ampType = type;
        o.modelVariant = variant;
        o.stationMode = multi;
        o.stations = {multi ? 1 : 0};
        o.sysFolder = folder.Path();
        // A slow clock: a busy machine must not turn a late reply into a resend.
        StartLink(o, 4.0);
        station = o.stations[0];
        sslink::Link().SysPath = folder.Path();
        sslink::Link().StaChar = multi ? "1" : "0";
        sslink::Sys().Reset();
        sslink::Sys().AmpType = type;
        sslink::Sys().ModelVariant = variant;
        sslink::Sys().TunDigitPos = (type == 11 || type == 13) ? 4 : 2;
        sslink::Sys().PicPath = folder.Path();
        sslink::IdxLookupAll(folder.Path(), type, 0, variant, true);
        sslink::Sys().DispTextFile = QString::fromLatin1(sslink::ReadDispChr(folder.Path(), type));
        sslink::ReadSharedTexts(folder.File(sslink::Sys().DispTextFile), type);
        sslink::ParaTblLoadAll();
        tuning::Tun().Reset();
        tuning::Hooks().Reset();
        dialogs.clear();
        boxes.shown.clear();
        tuning::Hooks().ShowDialog = [this](const QString& n) { dialogs << n; };
        tuning::Hooks().ShowCaution = [this] { dialogs << QStringLiteral("prwrtmsg_frm"); };
    }
    void TearDown() override {
        for (int i = platform::WindowCount() - 1; i >= 0; --i)
            delete platform::WindowAt(i);
        platform::WindowsReset();
        tuning::Hooks().Reset();
        QApplication::processEvents();
        LinkFixture::TearDown();
    }

    // Parameter number of tuning entry i.
    int No(int i) const { return sslink::Sys().TunTbl[size_t(i)].No.trimmed().toInt(); }
    QByteArray Dn(int i) const { return sslink::TunNo(i); }
    // A decimal item with `dec` decimals holding `raw`.
    void SetDec(int entry, int dec, qint32 raw) {
        Amp().SetParam(station, No(entry),
                       {'1', dec == 0 ? '0' : char('1' + dec), quint32(raw) & 0xFFFFFF});
    }
    void SetHex(int entry, quint32 raw) { Amp().SetParam(station, No(entry), {'0', '0', raw}); }
    sim::Item Param(int entry) const {
        sim::Item it;
        amp_->GetParam(station, No(entry), it);
        return it;
    }
    // Data numbers of the reads ("05") and the writes ("84") in order.
    QList<QByteArray> Reads() const { return Of("05"); }
    QList<QByteArray> Writes() const { return Of("84"); }
    QList<QByteArray> Of(const char* cmd) const {
        QList<QByteArray> r;
        for (const auto& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == cmd)
                r << (QByteArray(cmd) == "84" ? e.data.left(e.data.size() - 8) : e.data);
        return r;
    }
    QList<QByteArray> Dns(std::initializer_list<int> entries) const {
        QList<QByteArray> r;
        for (int e : entries)
            r << Dn(e);
        return r;
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
    QStringList dialogs;
    int station = 0;
};

} // namespace tuntest
