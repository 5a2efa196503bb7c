/*
 * Turns the link layer's send, receive and check into single calls for the monitor pages, and adds
 * the label, count and error services they share. Exchange and ExchangeTo run one request and
 * judge its reply; PollRead builds on Exchange and decides whether a poll's pass may go on.
 * CountOf and RowAt turn a bad count or a short row group into a RunError, which ReportException
 * can show. Events run during a receive, so a page may be gone when one of these calls returns.
 */
#include "monitor/pageutil.h"

#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "platform/caught.h"

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace monitor {

bool Exchange(const QByteArray& cmd, const QByteArray& data, int length, QByteArray& reply) {
    sslink::SendCmd(cmd, data);
    reply = sslink::RecvReply(length);
    return sslink::ChkReply(QString(), reply) == 0;
}

bool PollRead(QWidget* page, QTimer* timer, const bool& closing, const QByteArray& cmd,
              const QByteArray& data, int length, QByteArray& reply) {
    // Taken before the exchange, because the page can be deleted while the receive runs events.
    // The timer and `closing` may belong to the page, so neither is touched before this pointer
    // has been tested.
    QPointer<QWidget> self(page);
    const bool ok = Exchange(cmd, data, length, reply);
    if (!self)
        return false;
    if (!ok) {
        sslink::Sys().CommErrFlag = -1;
        timer->stop();
        page->close();
        return false;
    }
    return !closing;
}

bool ExchangeTo(const QByteArray& station, const QByteArray& cmd, const QByteArray& data,
                int length, QByteArray& reply) {
    sslink::SendCmdTo(station, cmd, data);
    reply = sslink::RecvReply(length);
    return sslink::ChkReply(QString::fromLatin1(station), reply) == 0;
}

QByteArray StationChar(int number) {
    QString s = QStringLiteral("-1");
    sslink::StaSelect(s, number, 0);
    return s.toLatin1();
}

void SignalShow(QLabel* label, bool on, bool border) {
    if (!label)
        return;
    QPalette p = label->palette();
    // The label's background comes from the Window colour, which a label paints only with the
    // auto-fill set below.
    p.setColor(QPalette::Window, on ? QColor(192, 192, 192) : QColor(Qt::white));
    label->setPalette(p);
    label->setAutoFillBackground(true);
    if (border)
        label->setFrameStyle(on ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
}

void SignalClear(QLabel* label) {
    if (!label)
        return;
    label->clear();
    SignalShow(label, false);
}

int CountOf(const QByteArray& reply, const QByteArray& row) {
    bool ok = false;
    // Characters 2 to 5 hold the count in hexadecimal. The last data number is base + n - 1: from
    // F0 (240), 16 signals end at 255 and pass, while 17 would reach 256 and throw.
    const int n = reply.mid(2, 4).toInt(&ok, 16);
    const int base = RowDn(row).toInt(nullptr, 16);
    if (!ok || base + n - 1 > 0xFF)
        throw sslink::RunError(sslink::ErrSubscript,
                               QStringLiteral("Subscript out of range: %1 signals or words")
                                   .arg(QLatin1String(reply.mid(2, 4))));
    return n;
}

const QByteArray& RowAt(const std::vector<QByteArray>& rows, size_t k) {
    if (k >= rows.size())
        throw sslink::RunError(sslink::ErrSubscript,
                               QStringLiteral("Subscript out of range: command row %1").arg(k));
    return rows[k];
}

void ReportRunError(int number, const QString& text) {
    try {
        sslink::MsgShow(QStringLiteral("0039"), QStringLiteral(" %1: %2").arg(number).arg(text),
                        48);
    } catch (const sslink::RunError&) {
        // Without a message file there is nothing more to say it with.
    }
}

void ReportException(const std::exception& e) {
    if (const auto* r = dynamic_cast<const sslink::RunError*>(&e))
        ReportRunError(r->number(), QString::fromLocal8Bit(r->what()));
    else
        ReportRunError(sslink::ErrInvalidCall, QString::fromLocal8Bit(e.what()));
}

void FitFrame(QWidget* form) {
    // The frame around the page as the main window fits every child: the
    // page's texts decide, never below the size it opened at.
    sslink::FitFrame(form);
}

void CloseLater(QWidget* form) {
    QPointer<QWidget> w(form);
    // Queued, so the close comes from the event loop and not from inside the caller's handler.
    QMetaObject::invokeMethod(form, platform::Slot([w] {
                                  if (w)
                                      w->close();
                              }),
                              Qt::QueuedConnection);
}

int LeadingInt(const QByteArray& text) {
    const QByteArray t = text.trimmed();
    int v = 0, n = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            break;
        // Stopping after nine digits keeps the value at 999999999 or less, which fits an int:
        // "1234567890" gives 123456789.
        v = v * 10 + (c - '0');
        if (++n >= 9)
            break;
    }
    return v;
}

bool MoniPage::event(QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        // A page embedded in another widget is no window of its own and skips this; its activation
        // is then left to the main window.
        if (isWindow()) {
            if (e->type() == QEvent::WindowActivate)
                Form_Activate();
            else if (e->type() == QEvent::WindowDeactivate)
                Form_Deactivate();
        }
        return platform::Form<QWidget>::event(e);
    });
}

} // namespace monitor
