/*
 * Carries what the diagnosis pages have in common: a page loads its texts and command rows,
 * exchanges data through Ask and turns replies into numbers and text with the free functions at
 * the end. Closing ties the parts together: Unload and closeEvent set it, and an Ask still waiting
 * then answers Gone, after which the page must not go on. The page's frame is fitted at the first
 * show and grows later when the layout asks for more room.
 */
#include "monitor/diagpage.h"

#include "link/checks.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/runerror.h"
#include "platform/caught.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPointer>

#include <utility>

namespace monitor {

bool DiagPage::LoadTexts(const char* key, const char* end, int count) {
    texts_ = QStringList(count + 1, QString());
    return sslink::DispTextLoad(texts_, QLatin1String(key), QLatin1String(end));
}

void DiagPage::LoadRows(const QByteArray& group, int capacity, const sslink::CmdGroupReq& how,
                        size_t needed) {
    try {
        if (sslink::CmdGroupRead(group, capacity, how, rows_) != 0) {
            LoadFailed = true; // the table read said why
        } else if (rows_.size() < needed) {
            ReportRunError(sslink::ErrBadFileFormat,
                           QStringLiteral("command.dat: group %1 holds %2 rows of %3")
                               .arg(QLatin1String(group))
                               .arg(rows_.size())
                               .arg(needed));
            LoadFailed = true;
        }
    } catch (const std::exception& e) {
        ReportException(e);
        LoadFailed = true;
    }
}

DiagPage::Xr DiagPage::Ask(size_t row, const QByteArray& data, int length, QByteArray& reply) {
    QPointer<DiagPage> self(this);
    const bool ok = Exchange(Cmd(row), data, length, reply);
    // The page may be destroyed during the exchange, so `self` is tested before the member Closing
    // is read.
    if (!self || Closing)
        return Xr::Gone;
    return ok ? Xr::Ok : Xr::Failed;
}

void DiagPage::PlaceTopLeft() {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && !frame->isMaximized())
        frame->move(0, 0);
}

void DiagPage::Unload() {
    Closing = true;
    // Once closeEvent has run there is nothing left to close later.
    if (!closed_)
        CloseLater(this);
}

void DiagPage::showEvent(QShowEvent* e) {
    platform::Caught([&] {
        MoniPage::showEvent(e);
        if (std::exchange(fitted_, true))
            return;
        adjustSize();
        FitFrame();
    });
}

bool DiagPage::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        const bool done = MoniPage::event(e);
        // Layout requests before the first show are passed over; showEvent does the first fit.
        if (e->type() == QEvent::LayoutRequest && fitted_)
            FitFrame();
        return done;
    });
}

void DiagPage::FitFrame() {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame || frame->isMaximized() || frame->isMinimized())
        return;
    // Grows the frame and never shrinks it: 300 x 200 with a hint of 280 x 240 becomes 300 x 240.
    const QSize want = frame->size().expandedTo(frame->sizeHint());
    if (want != frame->size())
        frame->resize(want);
}

void DiagPage::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        Closing = true;
        // A second close event is accepted without a second run of Form_Unload and FormHook.
        if (std::exchange(closed_, true)) {
            e->accept();
            return;
        }
        Form_Unload();
        sslink::FormHook(this);
        e->accept();
    });
}

namespace {

QString Fixed(qint64 v, int places) {
    qint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    // Adding 1 before the negation keeps the smallest qint64 from overflowing. The sign is written
    // apart, so -5 with one place keeps its minus although its whole part is 0.
    const quint64 a = v < 0 ? quint64(-(v + 1)) + 1 : quint64(v);
    return QStringLiteral("%1%2%3%4")
        .arg(v < 0 ? QStringLiteral("-") : QString())
        .arg(a / quint64(scale))
        .arg(sslink::LocaleSep())
        .arg(a % quint64(scale), places, 10, QLatin1Char('0'));
}

// Checks length and digits itself, since toUInt would also take surrounding blanks or a 0x prefix.
// `v` stays unchanged on failure.
bool HexOf(const QByteArray& h, int digits, quint32& v) {
    if (h.size() != digits)
        return false;
    for (char c : h)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    v = h.toUInt(nullptr, 16);
    return true;
}

} // namespace

QString Tenths(qint64 v) {
    return Fixed(v, 1);
}
QString Hundredths(qint64 v) {
    return Fixed(v, 2);
}

bool HexS16(const QByteArray& h, qint32& v) {
    quint32 u = 0;
    if (!HexOf(h, 4, u))
        return false;
    // The step through qint16 brings in the sign: FFFE gives -2.
    v = qint16(quint16(u));
    return true;
}
bool HexU16(const QByteArray& h, quint32& v) {
    return HexOf(h, 4, v);
}
bool HexS32(const QByteArray& h, qint64& v) {
    quint32 u = 0;
    if (!HexOf(h, 8, u))
        return false;
    v = qint32(u);
    return true;
}
bool HexU32(const QByteArray& h, quint32& v) {
    return HexOf(h, 8, v);
}

QString AmpText(const QByteArray& bytes) {
    QString s;
    for (char ch : bytes) {
        // char may be signed, so the ranges are compared on the unsigned byte. B1 becomes U+FF71.
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F)
            s += QChar(b);
        else if (b >= 0xA1 && b <= 0xDF)
            s += QChar(char16_t(0xFF61 + (b - 0xA1)));
        else
            s += u'?';
    }
    return s;
}

} // namespace monitor
