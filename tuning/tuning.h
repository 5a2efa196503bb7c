#pragma once
// The tuning pages' shared module: the cache of tuning values (`TunVal`,
// by tuning-table entry, kept in Sys()), the flags of continuous writing,
// changed settings and the last verify, and the operations that read,
// verify, write and switch. Pages and dialogs are addressed by their window
// names and their controls by their control names.
#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QWidget;

namespace tuning {

// Slots of the verify result: one per compared entry (at most 21) and one
// more so that the end mark always has a place.
inline constexpr int MismatchSlots = 22;
// The mismatch list reads at most this many slots.
inline constexpr int MismatchListMax = 21;

struct TuningState {
    int TunOnline = 0;  // 1: accepted changes go to the amplifier at once
    int TunChanged = 0; // 1: a variable-gain or command-filter setting changed
    std::array<int, MismatchSlots> TunMismatch{};
    int TunRespLevel = 0;
    float TunSampTime = 1; // the auto-tuning page's inertia monitor period, s

    void Reset() {
        *this = TuningState();
        TunMismatch.fill(-1);
    }
    TuningState() { TunMismatch.fill(-1); }
};
TuningState& Tun();

// Page modes of the shared operations.
enum PageMode : int { ModeManual1 = 1, ModeManual2 = 2, ModeAuto = 3 };

// The tuning-mode digit of `TunVal` 2 at `TunDigitPos` ("" when too short).
QString TuneModeDigit();
// Whether the amplifier type is one of `types`.
bool TypeIn(std::initializer_list<int> types);

// A read of entry `entry` with "05": display text, "" on failure.
QString TunRead(int entry);
// A write of `value` to entry `entry` (write-mode digit "0"); its result.
int TunWrite(int entry, const QString& value);
// Digits with at most one locale separator, at least one digit.
bool PlainDecimal(const QString& text);
// A number of the locale as "0.0" text; "0.0" for text that is no number.
QString Fmt01(const QString& text);

// Amplifier read of a tuning page (mode 1, 2 or 3); `varGain` is the state
// of its variable-gain checkbox. `picture` receives the response-level
// picture in mode 3 (may be null).
void ReadTune(bool varGain, int mode, QLabel* picture = nullptr);
void VerifyTune(bool varGain, int mode);
void ChkTunePara(int& count, int entry, const QString& cached);
void OnlineToggle(QWidget* page);
bool ChkInertia(QWidget* window, const QString& boxName);
void WriteTunePage(QWidget* page, QLabel* label19, int index);
void WriteTunePara(const QString& pageName);
// The entries an OK of write-confirmation page `pageName` writes, in order
// (`has19`: its entry-19 field holds a value); entry 19 written twice
// counts twice.
std::vector<int> WriteTuneEntries(const QString& pageName, bool has19);
void ShowParaMoni(bool varGain);
void ShowChgGain(bool varGain, int mode);
void ShowCmdFilter();
bool ChkParaBlock();

// Layout by amplifier type, filter enable rules, parameter monitor fill.
void SetTuneLayout(QWidget* window);
void FltChkRule(QWidget* window, const QString& checkName);
void FltEnable1(QWidget* window, const QString& checkName);
void FltEnable2(QWidget* window, const QString& checkName);
void MoniTunePara(QWidget* window, const int& closing);
bool MoniOnePara(int entry, const QString& label, QWidget* window, const int& closing);

// Control `name` of `window` (nullptr when it has none).
QWidget* Ctl(QWidget* window, const QString& name);
// Sets a picture box's picture from `file`, remembered as its "PicFile".
void PicLoad(QWidget* picture, const QString& file);

} // namespace tuning
