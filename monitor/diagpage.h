#pragma once
// Common ground of the small diagnosis pages: their display texts and
// command rows, the load-failed, activated and closing flags, and one
// exchange on a command row that tells whether the page may go on.
#include "link/cmdtable.h"
#include "monitor/pageutil.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

class QCloseEvent;

namespace monitor {

// Run-time error number of a reply field that is no number.
inline constexpr int ErrTypeMismatch = 13;

class DiagPage : public MoniPage {
    Q_OBJECT
  public:
    using MoniPage::MoniPage;

    bool LoadFailed = false; // the load met an error: the next activation closes the page
    bool Activated = false;  // the first activation has done its work
    bool Closing = false;    // the page is going: a running exchange stops after its reply

  protected:
    // The outcome of an exchange: accepted; refused or unanswered (the reply
    // check has shown why); or the page closed or began to close meanwhile.
    enum class Xr { Ok, Failed, Gone };

    // Texts 1..count of the section `key` up to group `end`. False when
    // they could not be loaded (the loader has said why): the page is to go.
    bool LoadTexts(const char* key, const char* end, int count);
    // The rows of `group`. A missing group or a run-time error is reported
    // and sets LoadFailed; fewer than `needed` rows too.
    void LoadRows(const QByteArray& group, int capacity, const sslink::CmdGroupReq& how,
                  size_t needed);
    // Sends row `row`'s command with `data` and receives `length` characters.
    Xr Ask(size_t row, const QByteArray& data, int length, QByteArray& reply);
    // Row `row`'s command code and data number.
    QByteArray Cmd(size_t row) const { return RowCmd(rows_.at(row)); }
    QByteArray Dn(size_t row) const { return RowDn(rows_.at(row)); }
    // Places the page's frame at the top left of the main window's area.
    void PlaceTopLeft();
    // Marks the page as going and closes it once the running handler has
    // returned (a close from inside an exchange must not pull the page away
    // under its caller).
    void Unload();

    void closeEvent(QCloseEvent* e) override;
    // The first show fits the frame to the texts the load has set (the
    // frame took its size from the empty page); values and units that a
    // read writes later widen it when they need more room.
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    // What the page does when it goes (after Closing is set).
    virtual void Form_Unload() {}

    QStringList texts_;
    std::vector<QByteArray> rows_;

  private:
    void FitFrame();
    bool closed_ = false;
    bool fitted_ = false;
};

// Formatting the pages share, with the locale's decimal separator.
// v / 10 with one decimal ("####0.0"); v / 100 with two ("####0.00").
QString Tenths(qint64 v);
QString Hundredths(qint64 v);
// Four hexadecimal digits as a signed and as an unsigned 16-bit number, and
// eight as a signed and an unsigned 32-bit number; false when not digits.
bool HexS16(const QByteArray& h, qint32& v);
bool HexU16(const QByteArray& h, quint32& v);
bool HexS32(const QByteArray& h, qint64& v);
bool HexU32(const QByteArray& h, quint32& v);
// Text the amplifier sent, for display: ASCII as it stands, half-width
// katakana (bytes A1 to DF) as such, anything else as "?".
QString AmpText(const QByteArray& bytes);

} // namespace monitor
