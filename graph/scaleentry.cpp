// The typed scales' rules shared by the graph windows.
#include "graph/scaleentry.h"

#include "graph/clsgraph2.h"
#include "platform/caught.h"
#include "platform/entryleft.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

namespace graph {

bool AllDigits(const QString& t) {
    for (QChar c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

long long DigitsValue(const QString& t) {
    long long v = 0;
    for (QChar c : t) {
        v = v * 10 + (c.unicode() - '0');
        // Tested after each digit, so v is at most 1000000000 before the next multiplication and a
        // text of any length cannot overflow.
        if (v > 1000000000LL)
            return 1000000000LL;
    }
    return v;
}

bool XDivAccept(const QString& text, bool hasSamples, double lastMs, QString& out) {
    if (!AllDigits(text))
        return false;
    // An empty text passes AllDigits with the value 0 and so becomes 1 here.
    long long v = std::clamp(DigitsValue(text), 1LL, 9999999LL);
    if (hasSamples && lastMs / double(v) > 32767) {
        const long long T = (long long)Nearest(lastMs);
        // Division rounded up, giving the smallest whole step that keeps the record within 32767
        // divisions. With 1 typed and lastMs = 65535, 65535 / 32767 is 2 with a remainder of 1, so
        // v becomes 3 and the record spans 21845 divisions.
        v = T / 32767 + (T % 32767 != 0 ? 1 : 0);
    }
    out = QString::number(std::max(v, 1LL));
    return true;
}

bool YDivAccept(const QString& text, QString& out) {
    if (!AllDigits(text))
        return false;
    out = QString::number(std::clamp(DigitsValue(text), 1LL, 130000LL));
    return true;
}

void ScaleBoxSetUp(QComboBox* box) {
    box->setInsertPolicy(QComboBox::NoInsert);
    // What is typed stays as typed: no completion from the list ("1" is not
    // "10").
    box->setCompleter(nullptr);
}

bool ScaleBoxEvent(QComboBox* box, QEvent* e, const std::function<void()>& apply) {
    switch (e->type()) {
    case QEvent::FocusIn:
        // After the click that gave the focus has placed the caret.
        QTimer::singleShot(0, box, platform::Slot([box] {
                               // The box has a line edit just while it is editable, and that can
                               // change before the queued call runs.
                               if (box->lineEdit())
                                   box->lineEdit()->selectAll();
                           }));
        return false;
    case QEvent::FocusOut:
        if (platform::EntryLeft(box, e))
            apply();
        // False even after apply has run: the box must still do its own focus handling.
        return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // Applies whatever text is present; checking it is left to the callback.
        apply();
        return true;
    }
    default:
        return false;
    }
}

} // namespace graph
