#pragma once
// A scripted peer for the gain-search engine: it answers the requests from
// a small machine of its own (the gains written so far decide each trial),
// keeps a log of every request and gain write on a virtual clock, and runs
// the test's script whenever the engine lets window events run.
#include "gainsearch/gsengine.h"
#include "gainsearch/gsnumeric.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace gstest {

struct Write {
    double time;
    int entry;
    QString text;
    double value;
    double p4; // the search's entry-4 value for the point at the time of the write
};

struct Request {
    double time;
    QByteArray cmd, data;
};

struct TrialOutcome {
    int settleMs = 100;
    bool failed = false;
};

class FakeIo : public gainsearch::SearchIo {
  public:

    // --- the script -------------------------------------------------------
    // Decides a trial from the gains held (by entry number).
    std::function<TrialOutcome(const std::map<int, double>&)> Trial = [](auto&) {
        return TrialOutcome{};
    };
    // Runs whenever the engine lets events run (count = how often so far).
    std::function<void(int count)> OnEvents;
    // Requests whose reply the check refuses (by count of requests, 1-based),
    // and requests whose reply tells of an alarm just come up.
    std::vector<int> RefuseAt, AlarmAt;
    int FailWriteAt = -1;  // this gain write (1-based) fails
    int FailReadAt = -1;   // this gain read (1-based) fails
    int BusyPolls = 0;     // "2C"/"00" answers busy this often after a start
    qint32 M = 131072;     // "02"/"11"
    QString Sig1 = "1", Sig2 = "0";
    char Ready = '1';      // "00"/"12" data character 1
    int Type = 10;
    std::vector<int> Answers; // message answers in order (default OK)
    // A trial reading that arrives unreadable: the data field of "2C"
    // `DamageData` after trial `DamageTrial` (1-based) is `DamageBody`.
    QByteArray DamageData, DamageBody;
    int DamageTrial = 0;

    // --- what happened ----------------------------------------------------
    double Now = 0;
    std::vector<Request> Requests;
    std::vector<Write> Writes;
    std::vector<std::pair<double, double>> Waits; // (time, seconds)
    std::map<int, QList<int>> Bars;
    QStringList Messages;
    QStringList Effects; // window effects in order
    std::map<int, double> Held{{3, 37}, {4, 35}, {5, 823}, {6, 817}, {7, 33.7}, {8, 7}};
    QString Entry2 = "010C"; // display text of entry 2
    QList<int> Reads;        // gain entries read, in order
    int EventsRun = 0;
    int Starts = 0;

    // --- SearchIo ---------------------------------------------------------
    QByteArray Ask(const QByteArray& cmd, const QByteArray& data, int length) override {
        Requests.push_back({Now, cmd, data});
        Now += 0.001;
        const int n = int(Requests.size());
        QByteArray body;
        if (cmd == "2C" && data == "00") {
            body = busy_ > 0 ? "0001" : "0000";
            if (busy_ > 0)
                --busy_;
        } else if (cmd == "AC" && data.startsWith("00")) {
            ++Starts;
            last_ = Trial(Held);
            busy_ = BusyPolls;
        } else if (cmd == "2C" && data == "10") {
            body = "00000000";
        } else if (cmd == "2C" && data == "11") {
            body = QByteArray::number(quint16(qint16(last_.settleMs)), 16).toUpper().rightJustified(4, '0');
        } else if (cmd == "2C" && data == "12") {
            body = last_.failed ? "0001" : "0000";
        } else if (cmd == "02" && data == "11") {
            body = QByteArray::number(quint32(M), 16).toUpper().rightJustified(8, '0');
        } else if (cmd == "00" && data == "12") {
            body = QByteArray(1, Ready) + "000";
        } else if (cmd == "84" && length == 5) {
            rawWrites.push_back(data);
            if (data.startsWith(DataNo(2)))
                Entry2 = QString::fromLatin1(data.right(4));
        }
        if (cmd == "2C" && data == DamageData && Starts == DamageTrial)
            body = DamageBody;
        (void)length;
        const bool alarm = std::find(AlarmAt.begin(), AlarmAt.end(), n) != AlarmAt.end();
        refused_ = std::find(RefuseAt.begin(), RefuseAt.end(), n) != RefuseAt.end();
        rose_ = alarm;
        return "\x02" + QByteArray(alarm ? "a" : "A") + body + "\x03" + "00";
    }
    int ChkReply(const QByteArray&) override { return refused_ ? 1 : 0; }
    bool AlarmRiseChk(const QByteArray&) override { return std::exchange(rose_, false); }
    int Servowrite(int entry, const QString& text) override {
        ++writes_;
        Now += 0.003;
        if (writes_ == FailWriteAt)
            return 1;
        const double v = gainsearch::Num(text);
        Writes.push_back({Now, entry, text, v, W ? W->GsGain[4] : 0});
        Held[entry] = v;
        return 0;
    }
    QByteArray DataNo(int entry) override { return QByteArray::number(entry + 0x10, 16).toUpper(); }
    QString DataRead(int entry) override {
        Reads << entry;
        if (int(Reads.size()) == FailReadAt)
            return QString();
        return entry == 2 ? Entry2 : gainsearch::PlainText(Held.at(entry));
    }
    QString SigRead(const QByteArray&, const QByteArray& data) override {
        return data == "00" ? Sig1 : Sig2;
    }
    int AmpType() override { return Type; }
    void Events() override {
        ++EventsRun;
        if (OnEvents)
            OnEvents(EventsRun);
    }
    void WaitEvents() override {
        // A paused search that nothing resumes would wait for ever.
        if (++waited_ > 10000)
            throw std::runtime_error("paused for ever");
        Events();
    }
    void Wait(double seconds) override {
        Waits.push_back({Now, seconds});
        Now += seconds;
    }
    int Msg(const char* number, int) override {
        Messages << QString::fromLatin1(number);
        if (Answers.empty())
            return 1;
        const int a = Answers.front();
        Answers.erase(Answers.begin());
        return a;
    }
    void Progress(int bar, int percent) override { Bars[bar] << percent; }
    void TrialValue(double) override {}
    void FailureNote(bool) override {}
    void SettlingTime(double) override {}
    void StartBack(bool on) override { Effects << (on ? "StartBack on" : "StartBack off"); }
    void WriteVerify(bool on) override { Effects << (on ? "WriteVerify on" : "WriteVerify off"); }
    void ResultLabels(const std::array<QString, 6>& t) override { Labels = t; }
    void AnimationPlay() override { Effects << "Animation play"; }
    void AnimationEnd() override { Effects << "Animation end"; }
    void PointerBusy(bool busy) override { Effects << (busy ? "Pointer busy" : "Pointer default"); }
    void Unload() override { Effects << "Unload"; }
    void CloseWindow() override {
        Effects << "Close";
        if (OnClose)
            OnClose();
    }

    std::function<void()> OnClose;
    const gainsearch::SearchWindowState* W = nullptr;
    std::array<QString, 6> Labels;
    QList<QByteArray> rawWrites; // data fields of the raw "84" requests

    // Gain writes of one entry, in order.
    QList<double> ValuesOf(int entry) const {
        QList<double> v;
        for (const Write& w : Writes)
            if (w.entry == entry)
                v << w.value;
        return v;
    }
    QList<QByteArray> Cmds() const {
        QList<QByteArray> c;
        for (const Request& r : Requests)
            c << r.cmd + "/" + r.data;
        return c;
    }

  private:
    TrialOutcome last_;
    int busy_ = 0;
    int writes_ = 0;
    int waited_ = 0;
    bool refused_ = false, rose_ = false;
};

} // namespace gstest
