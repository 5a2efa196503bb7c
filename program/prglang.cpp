/*
 * Turns the text of one positioning program into step words and collects its faults. PrgCompile
 * strips blanks from each line of the working text, hands it upper-cased to PrgLineChk and stores
 * the returned word; a program without faults is then ended with STOP and committed. What earlier
 * lines have shown, such as an open FOR or a seen STOP, lives in Prg().ChkState, so ChkStateInit
 * has to run before the first line. CmdTblInit has to come earlier still: keywords are looked up
 * in the table it fills, and with an empty table every line would fail as a syntax fault.
 */
#include "program/prglang.h"

#include "link/checks.h"
#include "link/link.h"
#include "program/prgstore.h"
#include "program/prgwindows.h"

#include <QFile>
#include <QRegularExpression>

namespace ssprog {

const QString CrLf = QStringLiteral("\r\n");

PrgModState& Prg() {
    static PrgModState s;
    return s;
}

namespace {

// No opcode is 0, so a compiled word cannot be mistaken for the 0 that means failure or an empty
// slot. All stay below 0x80, which leaves bit 31 free for the register flag.
struct CmdDef {
    const char* keyword;
    quint32 opcode;
    bool hasArg;
    qint32 min, max;
    bool regOk;
};

// Lookup takes the first match, and decoding words walks the table in this
// order, so the order is part of the language.
constexpr CmdDef kCmdDefs[] = {
    {"TIM", 0x02, true, 1, 2000, true},
    {"TIMES", 0x03, true, 0, 10000, true},
    {"STOP", 0x01, false, 0, 0, false},
    {"SYNC", 0x10, true, 1, 3, false},
    {"OUTON", 0x11, true, 1, 3, false},
    {"OUTOF", 0x12, true, 1, 3, false},
    {"SPN", 0x20, true, 0, 5175, true},
    {"STC", 0x21, true, 0, 20000, true},
    {"STA", 0x22, true, 0, 20000, true},
    {"STB", 0x23, true, 0, 20000, true},
    {"MOV", 0x24, true, -999999, 999999, true},
    {"MOVA", 0x25, true, -999999, 999999, true},
    {"ZRT", 0x26, false, 0, 0, false},
    {"TRIP", 0x04, true, -999999, 999999, false},
    {"COUNT", 0x05, true, -999999, 999999, false},
    {"TRIPI", 0x06, true, -999999, 999999, false},
    {"FOR", 0x07, true, 0, 10000, false},
    {"NEXT", 0x08, false, 0, 0, false},
    {"STD", 0x27, true, 0, 100, true},
    {"MOVI", 0x28, true, -999999, 999999, true},
    {"MOVIA", 0x29, true, -999999, 999999, true},
    {"ITP", 0x2A, true, 0, 999999, false},
    {"LPOS", 0x30, false, 0, 0, false},
};

bool IsLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Whether the text reads as a number at all: signed decimals with a point or
// an exponent, and hexadecimal or octal notation. Such text that is not
// plain digits is refused as syntax; text that reads as no number is taken
// for a register reference.
bool ReadsAsNumber(const QString& s) {
    static const QRegularExpression re(QStringLiteral(
        R"(^(?:[+-]?(?:\d+\.?\d*|\.\d+)(?:[eEdD][+-]?\d+)?|&[hH][0-9A-Fa-f]+|&[oO]?[0-7]+|0[xX][0-9A-Fa-f]+)$)"));
    return re.match(s).hasMatch();
}

// Plain digits with an optional minus first, as a value; false when the
// value does not fit 32 bits.
bool PlainValue(const QString& s, qint64& v) {
    const bool neg = s.startsWith(u'-');
    QString digits = s.mid(neg ? 1 : 0);
    // Leading zeros go first so that the length test counts significant digits; the last digit
    // stays, so "000" becomes "0".
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    // Ten digits cannot overflow the 64-bit conversion; the final comparison then refuses
    // 2147483648 but accepts -2147483648.
    if (digits.isEmpty() || digits.size() > 10)
        return false;
    v = digits.toLongLong();
    if (neg)
        v = -v;
    return v >= INT32_MIN && v <= INT32_MAX;
}

ChkStateRec& St() {
    return Prg().ChkState;
}

bool Is(const QString& kw, const char* name) {
    return kw == QLatin1String(name);
}

// The message text of `number` from "message.dat": after the number and the
// title; empty when the file or the line is missing.
QString MessageText(const QString& number) {
    QFile f(sslink::Link().SysPath + QStringLiteral("message.dat"));
    if (number.size() != 4 || !f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray key = number.toLatin1();
    while (!f.atEnd()) {
        QByteArray line = f.readLine(4096);
        if (!line.startsWith(key))
            continue;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // The text starts after the four-character key, which is why other key lengths are refused
        // above. Blanks, the title up to the next blank, and blanks again are skipped, leaving the
        // message.
        qsizetype i = 4;
        while (i < line.size() && line[i] == ' ')
            ++i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        while (i < line.size() && line[i] == ' ')
            ++i;
        return QString::fromLatin1(line.mid(i));
    }
    return QString();
}

// A blank takes the place of the minus sign: 12 becomes " 12".
QString LineNoText(int n) {
    return n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n);
}

} // namespace

void CmdTblInit() {
    auto& t = Prg().PrgCmdTbl;
    t.clear();
    // The opcode moves to the top byte, so 0x24 becomes 0x24000000 and the argument can be ORed in
    // below it. Flags are stored as -1 for true.
    for (const CmdDef& d : kCmdDefs)
        t.push_back({d.opcode << 24, QString::fromLatin1(d.keyword), d.hasArg ? -1 : 0, d.min,
                     d.max, d.regOk ? -1 : 0});
}

int CmdFind(const QString& keyword) {
    const auto& t = Prg().PrgCmdTbl;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].Keyword == keyword)
            return int(i);
    return -1;
}

void ChkStateInit(int p) {
    // ChkOk has to start as -1 in a fresh record, since checking only lowers it to 0 and
    // PrgCompile takes -1 as success.
    St() = ChkStateRec();
    if (PrgWin().IsOpen(p))
        PrgWin().ErrListClear(p);
}

void PrgErrAdd(int p, const QString& number) {
    ChkStateRec& s = St();
    s.ChkOk = 0;
    // A missing message text still lists the fault, by its number, so that
    // no fault goes unseen.
    QString text = MessageText(number);
    if (text.isEmpty())
        text = number;
    if (!PrgWin().IsOpen(p))
        PrgWin().Open(p);
    PrgWin().ErrListAdd(p, LineNoText(s.UseForLine ? s.ForLine : s.ChkLineNo) + ':' + text);
}

// Order rules are checked first, then the keyword, then the argument. A broken order rule may add
// an entry and still yield a word, so success is judged by ChkOk and not by the result alone. The
// line must come without blanks and upper-cased, because register letters are compared as
// capitals.
quint32 PrgLineChk(int p, const QString& line) {
    ChkStateRec& s = St();
    const QString kw = LineKeyword(line);
    const qsizetype k = kw.size();
    const bool isMove = Is(kw, "MOV") || Is(kw, "MOVA") || Is(kw, "MOVI") || Is(kw, "MOVIA");

    if (!kw.isEmpty() && s.StopSeen) {
        PrgErrAdd(p, PrgErr::AfterStop);
        s.ChkAbort = -1;
        return 0;
    }
    if (Is(kw, "TIMES") && s.CmdSeen)
        PrgErrAdd(p, PrgErr::TimesFirst);
    if (isMove) {
        if (!s.SpnSeen) {
            // The flag is set after the entry so that later moves do not repeat the same fault.
            PrgErrAdd(p, PrgErr::NoSpn);
            s.SpnSeen = -1;
        }
        if (!s.StaSeen || !s.StbSeen) {
            PrgErrAdd(p, PrgErr::NoAcc);
            s.StaSeen = s.StbSeen = -1;
        }
    }
    if (Is(kw, "FOR")) {
        if (s.ForDepth == 0)
            s.ForLine = s.ChkLineNo;
        // A second FOR inside an open one ends the check. ForNested then keeps PrgCompile from
        // also reporting a missing NEXT.
        if (++s.ForDepth > 1) {
            PrgErrAdd(p, PrgErr::ForNest);
            s.ForNested = -1;
            s.ChkAbort = -1;
            return 0;
        }
    }
    if (Is(kw, "NEXT")) {
        if (s.ForDepth > 0)
            --s.ForDepth;
        else
            PrgErrAdd(p, PrgErr::NextNoFor);
    }
    if (Is(kw, "ITP") && (!s.SyncSeen || (!s.MovSeen && !s.MoviSeen)))
        PrgErrAdd(p, PrgErr::ItpOrder);
    if (Is(kw, "TRIPI") && !s.MoviSeen)
        PrgErrAdd(p, PrgErr::TripiOrder);

    // Flags are set before the argument is checked, so an SPN with a bad argument still counts as
    // seen and causes no follow-on entry at the next move. STC stands for both STA and STB.
    if (Is(kw, "STOP"))
        s.StopSeen = -1;
    else if (Is(kw, "SPN"))
        s.SpnSeen = -1;
    else if (Is(kw, "STA"))
        s.StaSeen = -1;
    else if (Is(kw, "STB"))
        s.StbSeen = -1;
    else if (Is(kw, "STC"))
        s.StaSeen = s.StbSeen = -1;
    else if (Is(kw, "MOV") || Is(kw, "MOVA"))
        s.MovSeen = -1;
    else if (Is(kw, "MOVI") || Is(kw, "MOVIA"))
        s.MoviSeen = -1;
    else if (Is(kw, "SYNC"))
        s.SyncSeen = -1;

    const int idx = CmdFind(kw);
    if (idx < 0) {
        PrgErrAdd(p, PrgErr::Syntax);
        return 0;
    }
    s.CmdSeen = -1;
    const PrgCmdRec& cmd = Prg().PrgCmdTbl[size_t(idx)];
    const bool openAfter = k < line.size() && line[k] == u'(';

    if (!cmd.HasArg) {
        if (openAfter) {
            const QString n = Is(kw, "STOP")   ? PrgErr::StopArg
                              : Is(kw, "ZRT")  ? PrgErr::ZrtArg
                              : Is(kw, "NEXT") ? PrgErr::NextArg
                                               : PrgErr::LposArg;
            PrgErrAdd(p, n);
            return 0;
        }
        if (k != line.size()) {
            PrgErrAdd(p, PrgErr::Syntax);
            return 0;
        }
        return cmd.Code;
    }

    if (!openAfter) {
        PrgErrAdd(p, PrgErr::NoOpen);
        return 0;
    }
    // For "MOV(100)" k is 3, st is 4 and e is 7, giving "100".
    const qsizetype st = k + 1;
    const qsizetype e = line.indexOf(u')', st);
    if (e < 0) {
        PrgErrAdd(p, PrgErr::NoClose);
        return 0;
    }
    if (e == st) {
        PrgErrAdd(p, PrgErr::EmptyArg);
        return 0;
    }
    // The first closing bracket must also be the last character, so "TIM(5)X" and "TIM(5))" are
    // refused.
    if (!line.endsWith(u')') || e != line.size() - 1) {
        PrgErrAdd(p, PrgErr::Syntax);
        return 0;
    }
    const QString arg = line.mid(st, e - st).trimmed();

    if (ReadsAsNumber(arg)) {
        qint64 v = 0;
        if (sslink::ChkSignedDigits(arg, int(arg.size())) != 0) {
            PrgErrAdd(p, PrgErr::Syntax);
            return 0;
        }
        const bool fits = PlainValue(arg, v);
        if (Prg().PrgRangeChk) {
            if (!fits || v < cmd.ArgMin || v > cmd.ArgMax) {
                PrgErrAdd(p, PrgErr::Range);
                return 0;
            }
        } else if (!fits) {
            // No entry is made here; PrgCompile sees the flag and adds the range fault itself.
            s.NumTooBig = true;
            s.ChkOk = 0;
            return 0;
        }
        // The mask keeps the sign bits of a negative value out of the opcode byte: MOV(-1) gives
        // 0x24FFFFFF.
        return cmd.Code | (quint32(qint32(v)) & 0xFFFFFFu);
    }

    if (!cmd.RegOk || arg.size() < 2 || (arg[0] != u'R' && arg[0] != u'D')) {
        PrgErrAdd(p, PrgErr::RegForm);
        return 0;
    }
    const QString rest = arg.mid(1);
    if (!ReadsAsNumber(rest)) {
        PrgErrAdd(p, PrgErr::RegForm);
        return 0;
    }
    if (sslink::ChkDigits(rest, int(rest.size())) != 0) {
        PrgErrAdd(p, PrgErr::Syntax);
        return 0;
    }
    qint64 n = 0;
    if (!PlainValue(rest, n) || n < 1 || n > 256) {
        PrgErrAdd(p, PrgErr::RegNo);
        return 0;
    }
    // D registers follow the 256 R registers: SPN(D3) holds 256 + 3 = 0x103 and becomes
    // 0xA0000103.
    return cmd.Code | RegFlag | quint32(arg[0] == u'R' ? n : 256 + n);
}

int PrgCompile(int p) {
    if (p < 0 || p >= PrgCount)
        return 0;
    ChkStateInit(p);
    PrgRec& r = Prg().PrgStore[size_t(p)];
    // Without this, words of a longer earlier compile would remain behind the new ones.
    r.WorkWord.fill(0);
    ChkStateRec& s = St();
    int sum = 0;
    // Program p is left out because its committed steps are about to be replaced.
    for (int q = 0; q < PrgCount; ++q)
        if (q != p)
            sum += PrgStepCount(q);
    int j = 0;

    const QStringList lines = r.WorkText.split(u'\n');
    for (const QString& raw : lines) {
        if (s.ChkAbort) {
            s.ChkOk = 0;
            break;
        }
        // Empty lines count too, so that entries match the line numbers of the text.
        ++s.ChkLineNo;
        QString line;
        line.reserve(raw.size());
        // Blanks inside a line go as well, so "MOV ( 10 )" reads as "MOV(10)".
        for (QChar c : raw)
            if (c != u'\r' && c != u'\t' && c != u' ')
                line.append(c);
        if (line.isEmpty())
            continue;
        const quint32 w = PrgLineChk(p, line.toUpper());
        if (w == 0) {
            if (s.NumTooBig) {
                s.NumTooBig = false;
                PrgErrAdd(p, PrgErr::Range);
            }
            s.ChkOk = 0;
            continue;
        }
        // The memory holds 120 slots for all programs and the last used one
        // must be a STOP; a program that is STOP alone takes none. A full
        // memory (sum 120) refuses any further step at once.
        if (sum > PrgSlots || (sum >= PrgSlots - 1 && w != StopWord)) {
            PrgErrAdd(p, PrgErr::Full);
            s.ChkAbort = -1;
        }
        if (j < PrgSlots)
            r.WorkWord[size_t(j)] = w;
        ++j;
        ++sum;
    }
    if (s.ForDepth > 0 && !s.ForNested) {
        // The entry must name the line of the open FOR, not the last line read.
        s.UseForLine = -1;
        PrgErrAdd(p, PrgErr::ForNoNext);
        s.UseForLine = 0;
    }
    if (s.ChkOk == -1) {
        // STOP has to be in the working words before they are committed. A failed compile skips
        // both steps.
        PrgStopAdd(p);
        PrgCommit(p);
        if (PrgWin().IsOpen(p))
            PrgWin().SetCheckEnabled(p, false);
        return -1;
    }
    PrgWin().ErrListShow(p);
    Prg().PrgEditCur = p;
    PrgWin().LineNoShow(p);
    return 0;
}

int PrgStepCount(int p) {
    if (p < 0 || p >= PrgCount)
        return 0;
    const StepWords& w = Prg().PrgStore[size_t(p)].CommWord;
    // A STOP in slot 4 gives 5 steps; a STOP in slot 0 gives none, and so does a program without
    // STOP.
    for (int k = 0; k < PrgSlots; ++k)
        if (w[size_t(k)] == StopWord)
            return k == 0 ? 0 : k + 1;
    return 0;
}

int PrgStepTotal() {
    int total = 0;
    for (const PrgRec& r : Prg().PrgStore) {
        // Unlike in PrgStepCount, a program without STOP counts as all slots here.
        int steps = PrgSlots;
        for (int k = 0; k < PrgSlots; ++k)
            if (r.CommWord[size_t(k)] == StopWord) {
                steps = k == 0 ? 0 : k + 1;
                break;
            }
        total += steps;
    }
    return total;
}

// Ends at the first character outside A to Z in either case, so "tim(5)" gives "TIM" and a line
// starting with a digit gives an empty keyword.
QString LineKeyword(const QString& line) {
    qsizetype k = 0;
    while (k < line.size() && IsLetter(line[k]))
        ++k;
    return line.left(k).toUpper();
}

// Control characters such as tabs and line ends count as blank, and so does an empty text.
bool IsBlank(const QString& text) {
    for (QChar c : text)
        if (c > u' ')
            return false;
    return true;
}

QString HexFix(qint64 value, int n) {
    // The unsigned cast makes negatives two's complement: -1 with n = 4 gives "FFFF", while 10
    // gives "000A".
    const QString h = QString::number(quint64(value), 16).toUpper();
    if (n <= 0)
        return QString();
    return h.size() >= n ? h.right(n) : QString(n - h.size(), u'0') + h;
}

} // namespace ssprog
