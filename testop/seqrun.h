#pragma once
// One runner for what a test page sends: every start, resume, stop and exit
// goes through it, so that a stop always holds or ends the motion and is
// the last word of the start it meets.
//  - A start (or a resume) takes the mark of the press that asked for it,
//    as the press came, by the mouse or by the key (Begin). A stop of this
//    page asked after that press ends it: before each of its rows, and
//    during each of its waits, the start looks, and sends nothing more
//    once the stop has come (Row, ReadyWait). A stop of another page, or
//    one that came before the press, ends nothing.
//  - Every exchange of the page goes through Ex, which keeps the signal
//    words last written; a stop derives its words from them
//    and from what the amplifier reports (RisingWords).
//  - A stop goes out at once, or, where a wait runs events, as a turn of
//    its own right after the reply under way (Stop); asked again while it
//    runs, it is the same stop.
#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace testop {

// How a row of a start ended.
enum class Step {
    Ok,     // the reply may be used
    Failed, // the link or the amplifier refused (ChkReply has said so)
    Ended,  // not sent, or its reply not to be used: a stop came, or the page closes
};

class SeqRun {
  public:
    // `rows`: the page's command rows ("CC DD"), kept by the page;
    // `signalRow`: the row whose words the stop derives from (-1: none).
    SeqRun(const std::vector<QByteArray>& rows, int signalRow);

    // What tells that the page closes: every start ends then.
    void SetClosing(std::function<bool()> closing) { closing_ = std::move(closing); }

    // Row `row` with its data number followed by `tail`; `len` characters
    // read and judged. `once`: a request that acts (starts a move) and is
    // never sent twice. True when the reply may be used.
    bool Ex(int row, const QByteArray& tail, int len, QByteArray* reply = nullptr,
            bool once = false);
    // The same with the whole data field given (a data number of its own).
    bool ExData(int row, const QByteArray& data, int len, QByteArray* reply = nullptr,
                bool once = false);
    // Row `row` of the page; a row the table lacks raises.
    const QByteArray& RowText(int row) const;

    // A start or resume begins with the press now handled. False when a stop
    // of this page came after that press: nothing is to be sent.
    bool Begin();
    // The start has ended: a stop of this page came after its press, or the
    // page closes.
    bool Ended() const;
    // One row of the start: not sent once it has ended; Ended too when a stop
    // came during its wait.
    Step Row(int row, const QByteArray& tail, int len, QByteArray* reply = nullptr,
             bool once = false);
    // The start's wait for the ready bit (command "12", data "80", `limit`
    // seconds): read only while the start has not ended. The bit's text,
    // the empty text on a link failure; Ended gives "-".
    QString ReadyWait(double limit);

    // A stop of this page asked for now: it ends the start under way at its
    // next look; `words` go out at once, or where a wait runs, as a turn of
    // their own right after the reply under way. Asked for again while its
    // words are under way, it is the same stop.
    void Stop(std::function<void()> words);
    // Only counts a stop of this page (one that sends nothing of its own).
    void NoteStop();

    // The words that make bit `bit` of the signal word rise to `word` (which
    // has it set) from what was last written: where the last word had the
    // bit set already, the word without it first.
    std::vector<quint32> RisingWords(quint32 word, int bit) const;
    // The signal word last written (with the row's own data number), if any.
    std::optional<quint32> LastSignal() const;
    // The signal word last written with the data field `dataNo`.
    std::optional<quint32> LastWordAt(const QByteArray& dataNo) const;

  private:
    void Note(int row, const QByteArray& data);

    const std::vector<QByteArray>& rows_;
    const int signalRow_;
    std::function<bool()> closing_;
    unsigned mark_ = 0;   // the stops counted as the start's press came
    unsigned stopAt_ = 0; // the count as this page's last stop was asked
    bool begun_ = false;
    bool stopping_ = false;
    std::map<QByteArray, quint32> words_; // by data field, as last written
};

} // namespace testop
