#pragma once
// State the graph window shares with its dialogs and the sampling run, and
// the stored graph settings per amplifier type (10 to 15), which outlive the
// window.
#include "platform/hooks.h"

#include <QPixmap>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace graph {

class graph2_frm;

// One amplifier type's stored graph settings.
struct GraphSetRec {
    std::array<int, 2> SetFlag{}; // 0: channels stored, 1: trigger stored
    std::array<int, 2> AnaCh{-1, -1};
    std::array<int, 2> AnaColor{-1, -1};
    std::array<std::array<QString, 2>, 2> AnaStaText{{{"-1", "-1"}, {"-1", "-1"}}};
    std::array<int, 4> DigCh{-1, -1, -1, -1};
    std::array<int, 4> DigColor{-1, -1, -1, -1};
    std::array<std::array<QString, 2>, 4> DigStaText{
        {{"-1", "-1"}, {"-1", "-1"}, {"-1", "-1"}, {"-1", "-1"}}};
    std::array<QString, 2> TrgStaText{};
    QString TrgSrcText;
    double TrgLevOn = -1;
    double TrgLevVal = 0;
    int TrgUp = 0;
    QString TrgPosText;
    QString TrModeText;
};

// One analog channel the amplifier can sample, by channel code.
struct AnaChRec {
    QString ChName; // empty: no channel under this code
    QString ChUnit;
    int ChDataNo = 0;
    float ChScale = 0; // engineering units per raw count
    QString LevList;
    QString YDivList;
    QString YDivDef;
};

// An input or output signal a digital channel or the trigger can use.
struct SigRec {
    QString SigName; // four characters as the file holds them
    QString SigBit;  // bit number, two upper-case hexadecimal digits
};

// The channel tables' readers. RunError on a damaged record.
// A signal map file ("name bit" records of 8 bytes): the signals it names.
std::vector<SigRec> SignalTableParse(const QByteArray& all, const QString& file);
// Joins the analog channel `code` (two hexadecimal digits the amplifier
// gave for data number `dn`) with its name, unit and default scale from the
// channel file `inf` into its entry of `tbl`.
void AnaChannelJoin(std::array<AnaChRec, 256>& tbl, const QByteArray& inf, const QByteArray& code,
                    int dn);
// The level and scale lists of the scale file `ana` ("code text" lines).
void AnaScalesParse(std::array<AnaChRec, 256>& tbl, const QByteArray& ana);

struct GraphShared {
    std::array<GraphSetRec, 6> GraphSetTbl{}; // index AmpType - 10
    // Station of each channel and of the trigger, then its dialog list position.
    std::array<std::array<int, 2>, 2> AChStaSel{{{-1, 0}, {-1, 0}}};
    std::array<std::array<int, 2>, 4> DChStaSel{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
    std::array<int, 2> TrgStaSel{-1, 0};
    std::array<QPixmap, 14> GraphPic{};
    std::array<QString, 15> ChSelText{};
    std::array<QString, 9> TrgSelText{};
    std::array<AnaChRec, 256> AnaChTbl{};
    int AnaChCount = 0;
    std::vector<SigRec> DiSigList, DoSigList;
    int GraphBusy = 0;
    bool GraphDlgFail = false;

    void Reset() { *this = GraphShared(); }
};
GraphShared& Graph();

// The start-up's reset of the stored settings (every record to its start value).
void GraphSetTblReset();

// What the graph window calls in the main window; unset hooks are skipped.
struct GraphHooks {
    platform::Hook<void(bool)> AnalyserItemEnable{
        "graph2_frm.AnalyserItemEnable"}; // Analysis menu item 0
    platform::Hook<void(int)> TuningOpen{
        "graph2_frm.TuningOpen"}; // parameter menu item (1: tuning page)
    void Reset() { *this = GraphHooks(); }
};
GraphHooks& Hooks();

} // namespace graph
