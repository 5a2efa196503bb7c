/*
 * Sends a page's command rows and decides, around each exchange, whether the start that asked for
 * it may go on. Begin saves the stop count of the press, Stop and NoteStop save a newer one, and
 * Ended compares the two, so Begin must precede Row and ReadyWait for a stop to end them.
 * Exchanges meet in ExData, which also records the signal words that RisingWords later reads.
 */
#include "testop/seqrun.h"

#include "link/link.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "platform/waitrule.h"

namespace testop {

namespace {

bool HexDigits(const QByteArray& t) {
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return !t.isEmpty();
}

} // namespace

SeqRun::SeqRun(const std::vector<QByteArray>& rows, int signalRow)
    : rows_(rows), signalRow_(signalRow) {}

const QByteArray& SeqRun::RowText(int row) const {
    if (row < 0 || row >= int(rows_.size()))
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("No command row %1").arg(row));
    return rows_[size_t(row)];
}

bool SeqRun::Ex(int row, const QByteArray& tail, int len, QByteArray* reply, bool once) {
    // From a row "CC DD", characters 3 and 4 give "DD", which goes before the tail; ExData takes
    // "CC" as the command.
    return ExData(row, RowText(row).mid(3, 2).trimmed() + tail, len, reply, once);
}

bool SeqRun::ExData(int row, const QByteArray& data, int len, QByteArray* reply, bool once) {
    const QByteArray& r = RowText(row);
    // Kept as it goes out: an answer lost on the way back does not mean the
    // amplifier did not take it.
    Note(row, data);
    sslink::SendCmd(r.left(2), data);
    const QByteArray got = once ? sslink::RecvReplyOnce(len) : sslink::RecvReply(len);
    // Handed over before the check, so the caller has the reply even when the result is false.
    if (reply)
        *reply = got;
    return (once ? sslink::ChkReplyOnce(QString(), got) : sslink::ChkReply(QString(), got)) == 0;
}

void SeqRun::Note(int row, const QByteArray& data) {
    // The last eight digits are the word and what precedes them is the key: "DD01020001" stores
    // 0x01020001 under "DD".
    if (row == signalRow_ && data.size() > 8 && HexDigits(data.right(8)))
        words_[data.left(data.size() - 8)] = data.right(8).toUInt(nullptr, 16);
}

bool SeqRun::Begin() {
    mark_ = platform::StopsAtPress();
    begun_ = true;
    return !Ended();
}

bool SeqRun::Ended() const {
    return (closing_ && closing_()) || (begun_ && stopAt_ > mark_);
}

Step SeqRun::Row(int row, const QByteArray& tail, int len, QByteArray* reply, bool once) {
    if (Ended())
        return Step::Ended;
    const bool ok = Ex(row, tail, len, reply, once);
    // A stop that came while this reply was awaited has had its turn: what
    // the start would do with the reply is not done.
    if (Ended())
        return Step::Ended;
    return ok ? Step::Ok : Step::Failed;
}

QString SeqRun::ReadyWait(double limit) {
    if (Ended())
        return QStringLiteral("-");
    const QString r = sslink::SigWait("12", "80", limit, [this] { return Ended(); });
    // Looked at again because a stop during the last read outranks even a bit that read "1".
    return Ended() ? QStringLiteral("-") : r;
}

void SeqRun::NoteStop() {
    stopAt_ = platform::NoteStop();
}

void SeqRun::Stop(std::function<void()> words) {
    // Counted even while the same stop runs: a start pressed before it sends
    // nothing more.
    NoteStop();
    if (stopping_)
        return;
    stopping_ = true;
    // Clears the flag even if the words throw; otherwise later stops would send nothing.
    struct Done {
        bool& r;
        ~Done() { r = false; }
    } done{stopping_};
    platform::StopTurn(std::move(words));
}

std::vector<quint32> SeqRun::RisingWords(quint32 word, int bit) const {
    const quint32 b = 1u << bit;
    const std::optional<quint32> last = LastSignal();
    // With bit 24 and word 0x01020001, a last word having that bit gives 0x00020001, then
    // 0x01020001.
    if (last && (*last & b))
        return {word & ~b, word};
    return {word};
}

std::optional<quint32> SeqRun::LastSignal() const {
    if (signalRow_ < 0 || signalRow_ >= int(rows_.size()))
        return std::nullopt;
    return LastWordAt(RowText(signalRow_).mid(3, 2).trimmed());
}

std::optional<quint32> SeqRun::LastWordAt(const QByteArray& dataNo) const {
    const auto it = words_.find(dataNo);
    if (it == words_.end())
        return std::nullopt;
    return it->second;
}

} // namespace testop
