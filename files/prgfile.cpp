#include "files/prgfile.h"

#include "link/checks.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/printjob.h"
#include "link/runerror.h"
#include "platform/filesave.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextCursor>

#include <limits>

namespace ssfiles {

namespace {

constexpr int kPrgfileStyle = 48;
constexpr qint64 kMaxFileBytes = 1 << 20; // far above 301 lines of any command

// Upper case, each character kept within the single-byte code page.
QString Upper(const QString& s) {
    QString out = s;
    for (QChar& c : out) {
        const QChar u = c.toUpper();
        if (u.unicode() <= 0xFF)
            c = u;
    }
    return out;
}

QString HexOf(qint64 v, int digits) {
    const quint32 w = quint32(qint32(v));
    const quint64 masked = digits >= 8 ? w : (w & ((1u << (4 * digits)) - 1));
    return QStringLiteral("%1").arg(masked, digits, 16, QLatin1Char('0')).toUpper();
}

enum class Verdict { Ok, Refused, Overflow, BadParen };

// What a command line may hold: its keyword, the range of its argument and
// how the file loader reads the value (a 16-bit or 32-bit whole number, or
// a real number for TIMES).
struct Keyword {
    const char* word;  // the line's beginning
    double min, max;
    int bits;          // 16, 32, or 0 for a real number
    int row;           // command row of a translated line; -1: the line itself
    int digits;        // hexadecimal digits of the translated value
    bool sign;         // a leading "-" is allowed
};

constexpr Keyword kTimes{"TIMES(", 1, 99, 0, -1, 0, false};
constexpr Keyword kSpn{"SPN(", 0, 9999, 32, 3, 4, false};
constexpr Keyword kMov{"MOV(", -9999999, 9999999, 32, 5, 8, true};
// A file takes no STC the editor refuses: what the file holds goes to the
// amplifier as it stands.
constexpr Keyword kStc{"STC(", 0, 50000, 32, 2, 8, false};
constexpr Keyword kSync{"SYNC(", 0, 31, 16, -1, 0, false};
constexpr Keyword kTim{"TIM(", 1, 50, 16, -1, 0, false};

const Keyword* KeywordOf(const QString& line) {
    const QString head = line.left(4);
    if (head == QLatin1String("TIME"))
        return &kTimes;
    if (head == QLatin1String("SPN("))
        return &kSpn;
    if (head == QLatin1String("MOV("))
        return &kMov;
    if (head == QLatin1String("STC("))
        return &kStc;
    if (head == QLatin1String("SYNC"))
        return &kSync;
    if (head == QLatin1String("TIM("))
        return &kTim;
    return nullptr;
}

// The argument of `line` (between its first "(" and its first ")") read
// into `value` by the rules of `k` and `src`.
Verdict Argument(const QString& line, const Keyword& k, PrgSource src, double& value) {
    // The argument is cut out before the keyword is checked whole, so a
    // ")" before the "(" (possible only after "TIME" or "SYNC") stops the
    // file loader.
    const qsizetype open = line.indexOf(u'('), close = line.indexOf(u')');
    if (open >= 0 && close >= 0 && close < open)
        return src == PrgSource::File ? Verdict::BadParen : Verdict::Refused;
    if (!line.startsWith(QLatin1String(k.word)))
        return Verdict::Refused;
    if (open < 0 || close < 0)
        return Verdict::Refused;
    QString arg = line.mid(open + 1, close - open - 1);
    if (arg.isEmpty())
        return Verdict::Refused;
    bool negative = false;
    if (k.sign && arg.startsWith(u'-')) {
        negative = true;
        arg.remove(0, 1);
    }
    for (QChar c : arg)
        if (c < u'0' || c > u'9')
            return Verdict::Refused;
    double v = 0;
    for (QChar c : arg)
        v = v * 10 + (c.unicode() - u'0');
    if (negative)
        v = -v;
    if (src == PrgSource::File) {
        // The loader reads TIM and SYNC as 16-bit numbers and the others as
        // 32-bit ones: a value beyond them fails before its range check.
        if (k.bits == 16 && v > 32767)
            return Verdict::Overflow;
        if (k.bits == 32 && (v > std::numeric_limits<qint32>::max() ||
                             v < std::numeric_limits<qint32>::min()))
            return Verdict::Overflow;
    }
    value = v;
    return Verdict::Ok;
}

} // namespace

PrgState& Prg() {
    static PrgState s;
    return s;
}

QStringList PrgFileLines(const QByteArray& bytes) {
    QStringList out;
    const QString text = QString::fromLatin1(bytes);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        out << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        out << text.mid(start);
    return out;
}

QStringList PrgTextLines(QString& text) {
    if (!text.endsWith(u'\n'))
        text += u'\n';
    QStringList out = text.split(u'\n');
    out.removeLast(); // what follows the last line end
    for (QString& l : out)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return out;
}

PrgCheck PrgCompile(const QStringList& lines, PrgSource src,
                    const std::array<QByteArray, kPrgOpeRows>& rows) {
    PrgCheck c;
    QString lastCmd; // the line of the last command taken
    int at = 0;
    auto refuse = [&](const char* msg, const QString& extra) {
        c.msg = QLatin1String(msg);
        c.extra = extra;
        c.line = at;
        return c;
    };
    for (const QString& raw : lines) {
        ++at;
        if (int(c.cmds.size()) == kPrgMaxCmds)
            return refuse("0035", QStringLiteral(" ") + (src == PrgSource::File ? lastCmd : raw));
        const QString line = Upper(raw);
        if (line.isEmpty())
            continue;
        const QString head = line.left(4);
        QString entry;
        if (head == QLatin1String("STOP")) {
            entry = line;
        } else {
            const Keyword* k = KeywordOf(line);
            double v = 0;
            const Verdict verdict = k ? Argument(line, *k, src, v) : Verdict::Refused;
            if (verdict == Verdict::Overflow) {
                c.reason = QStringLiteral("the number of \"%1\" is too large").arg(line);
                return refuse("0039", QStringLiteral(" %1").arg(sslink::ErrOverflow));
            }
            if (verdict == Verdict::BadParen) {
                c.reason = QStringLiteral("\")\" stands before \"(\" in \"%1\"").arg(line);
                return refuse("0039", QStringLiteral(" %1").arg(sslink::ErrInvalidCall));
            }
            bool inRange = verdict == Verdict::Ok && v >= k->min && v <= k->max;
            if (k == &kSync && verdict == Verdict::Ok && v == 99)
                inRange = true;
            // TIMES only before the first command.
            if (k == &kTimes && !c.cmds.empty())
                inRange = false;
            if (!inRange)
                return refuse("0015", QStringLiteral(" ") + line);
            if (k == &kTimes) {
                c.times = v;
                c.timesFlag = 1;
                c.list << line;
                continue;
            }
            entry = k->row < 0 ? line
                               : QString::fromLatin1(rows[size_t(k->row)]) +
                                     HexOf(qint64(v), k->digits);
        }
        c.cmds.push_back(entry);
        c.list << line;
        lastCmd = line;
    }
    if (c.cmds.empty() && !c.timesFlag)
        return refuse("0023", QString());
    if (!c.timesFlag)
        c.times = 1.0;
    return c;
}

void PrgApply(const PrgCheck& c, QListWidget* list) {
    PrgState& p = Prg();
    p.PrgCmdList.fill(QString());
    for (size_t i = 0; i < c.cmds.size() && i < p.PrgCmdList.size(); ++i)
        p.PrgCmdList[i] = c.cmds[i];
    p.PrgCmdCount = int(c.cmds.size());
    p.PrgTimes = c.times;
    p.PrgTimesFlag = c.timesFlag;
    if (list) {
        list->clear();
        list->addItems(c.list);
    }
}

bool PrgFileLoad(QListWidget* list) {
    const QString path = sslink::Sys().UserFilePath;
    QByteArray bytes;
    const platform::FileResult r = platform::ReadWhole(path, kMaxFileBytes, bytes);
    if (!r.Ok()) {
        sslink::FileErrorShow(r.number, r.text, path, kPrgfileStyle);
        return false;
    }
    const PrgCheck c = PrgCompile(PrgFileLines(bytes), PrgSource::File, Prg().PrgOpeCmd);
    if (!c.Ok()) {
        // A line the reader cannot take: the file's fault, not the program's.
        if (c.msg == QLatin1String("0039"))
            sslink::FileDamagedShow(QStringLiteral("Line %1: %2").arg(c.line).arg(c.reason), path,
                                    kPrgfileStyle);
        else
            sslink::MsgShow(c.msg, c.extra, kPrgfileStyle);
        return false;
    }
    PrgApply(c, list);
    return true;
}

int PrgTextChk(QPlainTextEdit* text, QListWidget* list) {
    QString t = text->toPlainText();
    const QStringList lines = PrgTextLines(t);
    if (t.size() != text->toPlainText().size()) {
        QTextCursor cur(text->document());
        cur.movePosition(QTextCursor::End);
        cur.insertText(QStringLiteral("\n"));
    }
    const PrgCheck c = PrgCompile(lines, PrgSource::Editor, Prg().PrgOpeCmd);
    if (!c.Ok())
        return sslink::MsgShow(c.msg, c.extra, kPrgfileStyle);
    PrgApply(c, list);
    return 0;
}

bool PrgFileSave(const QListWidget* list) {
    QByteArray out;
    for (int i = 0; list && i < list->count(); ++i) {
        const QString line = list->item(i)->text();
        // A line is never changed on its way to the file.
        if (!sslink::SingleByteText(line)) {
            sslink::FileTextRefused(line);
            return false;
        }
        out += line.toLatin1() + "\r\n";
    }
    const QString path = sslink::Sys().UserFilePath;
    const platform::FileResult r = platform::SaveFile(path, out);
    if (!r.Ok()) {
        if (r.number >= 61 && r.number <= 71)
            sslink::FileFailureShow(r, kPrgfileStyle);
        else
            sslink::MsgShow(QStringLiteral("0039"),
                            sslink::FileFailureText(r.number, r.text, path), kPrgfileStyle);
        return false;
    }
    Prg().PrgChanged = 0;
    return true;
}

void PrgPrint(const QString& label1, const QString& label4, const QListWidget* list) {
    QPrinter printer(QPrinter::HighResolution);
    if (!sslink::PrintTarget(printer, list ? list->window() : nullptr))
        return;
    const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        bool on;
        ~Restore() {
            if (on)
                QApplication::restoreOverrideCursor();
        }
    } restore{gui};
    sslink::TwipsPrint prn(printer);
    prn.Begin();
    prn.SysFont(12);
    auto line = [&](const QString& text) {
        prn.At(0, text);
        prn.EndLine();
    };
    line(label1 + u' ' + label4);
    line(QString(39, u'-'));
    for (int i = 0; list && i < list->count(); ++i)
        line(list->item(i)->text());
    prn.End();
}

} // namespace ssfiles
