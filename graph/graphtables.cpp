// The channel name tables, read once per opening of the graph window: the
// analog channels the amplifier offers joined with their names, units and
// scale choices from the system folder, the input and output signals a
// digital channel or trigger can use, and the amplifier's model name.
#include "graph/graph2.h"
#include "graph/graphcodes.h"
#include "graph/graphstate.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"

#include <QApplication>
#include <QFile>
#include <QPointer>

#include <cfenv>
#include <cmath>

namespace graph {

using sslink::RunError;

namespace {

constexpr int AnaRecLen = 41; // code 3, name 24, unit 6, scale 6, CR LF
constexpr int SigRecLen = 8;  // name 4, bit 2, CR LF
constexpr int SigMax = 256;

QByteArray ReadWhole(const QString& name) {
    QFile f(sslink::Link().SysPath + name);
    if (name.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw RunError(sslink::ErrFileNotFound, name);
    return f.readAll();
}

// Hexadecimal digits only: a sign, blank or "0x" would let a code name an
// entry outside the tables ("-1" is no channel).
int HexOf(const QByteArray& t) {
    bool ok = !t.isEmpty();
    for (char c : t)
        ok = ok && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
    const int v = ok ? t.toInt(&ok, 16) : 0;
    if (!ok)
        throw RunError(13, QString::fromLatin1(t)); // type mismatch
    return v;
}

QString TrimRight(const QString& s) {
    int n = int(s.size());
    while (n > 0 && s.at(n - 1) == ' ')
        --n;
    return s.left(n);
}

// A number text as the table writes it: leading number, else 0.
double NumberOf(const QString& t) {
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

std::vector<SigRec> ReadSignals(const QString& file) {
    return SignalTableParse(ReadWhole(file), file);
}

struct GraphtablesWaitCursor {
    GraphtablesWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~GraphtablesWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

std::vector<SigRec> SignalTableParse(const QByteArray& all, const QString& file) {
    std::vector<SigRec> out;
    // A last record without its line end still counts.
    for (int at = 0; at + 6 <= all.size(); at += SigRecLen) {
        const QByteArray name = all.mid(at, 4);
        if (name == "    ")
            continue;
        bool ok = false;
        const int bit = all.mid(at + 4, 2).trimmed().toInt(&ok);
        if (!ok || bit < 0 || bit > 0x7F)
            throw RunError(13, file);
        if (int(out.size()) == SigMax)
            throw RunError(sslink::ErrSubscript, file);
        out.push_back({QString::fromLatin1(name),
                       QString::number(bit, 16).toUpper().rightJustified(2, '0')});
    }
    return out;
}

void AnaChannelJoin(std::array<AnaChRec, 256>& tbl, const QByteArray& inf, const QByteArray& code,
                    int dn) {
    const int idx = HexOf(code);
    int at = 0;
    while (at + 39 <= inf.size() &&
           TrimRight(QString::fromLatin1(inf.mid(at, 3))) != QString::fromLatin1(code))
        at += AnaRecLen;
    if (at + 39 > inf.size()) // the code is not in the file
        throw RunError(sslink::ErrPastEnd, QString::fromLatin1(code));
    AnaChRec& a = tbl[size_t(idx)];
    a.ChName = TrimRight(QString::fromLatin1(inf.mid(at + 3, 22)));
    a.ChUnit = TrimRight(QString::fromLatin1(inf.mid(at + 27, 6)));
    a.YDivDef = QString::number(NumberOf(QString::fromLatin1(inf.mid(at + 33, 6))), 'g', 15);
    a.ChDataNo = dn;
}

void AnaScalesParse(std::array<AnaChRec, 256>& tbl, const QByteArray& ana) {
    QList<QByteArray> lines = ana.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() < 3)
            throw RunError(sslink::ErrInvalidCall, QString::fromLatin1(line));
        AnaChRec& a = tbl[size_t(HexOf(line.left(2)))];
        const QString t = QString::fromLatin1(line.mid(3));
        if (a.LevList.isEmpty())
            a.LevList = t;
        else if (a.YDivList.isEmpty())
            a.YDivList = t;
        else if (a.ChScale == 0)
            a.ChScale = float(NumberOf(t));
    }
}

QByteArray AnaCode(int chDataNo) {
    return QByteArray::number(quint16(chDataNo - 0x11) & 0xFF, 16).toUpper().rightJustified(2, '0');
}

QByteArray SigCode(const QString& sigBit, bool output) {
    const int bit = sigBit.toInt(nullptr, 16) + (output ? 0x80 : 0);
    return QByteArray::number(bit & 0xFF, 16).toUpper().rightJustified(2, '0');
}

QByteArray TrigPosDigit(int pos) {
    return LevelText(10 - pos / 10.0 - 1).left(1).toLatin1();
}

QString LevelText(double level) {
    return QString::number(level, 'g', 15);
}

bool TrigLevHex(double level, double scale, QByteArray& out) {
    if (scale == 0 || !std::isfinite(scale))
        return false;
    const double raw = LevelText(level).toDouble() / scale;
    if (!std::isfinite(raw) || raw < -2147483648.0 || raw > 2147483647.0)
        return false;
    const int save = std::fegetround();
    std::fesetround(FE_TONEAREST); // halves to the even neighbour
    const long long n = std::llrint(raw);
    std::fesetround(save);
    out = QByteArray::number(quint16(n & 0xFFFF), 16).toUpper().rightJustified(4, '0');
    return true;
}

bool graph2_frm::GraphInfoRead() {
    GraphtablesWaitCursor wait;
    QPointer<graph2_frm> self(this);
    curSta_ = sslink::Link().StaChar; // the current station, not the last one a run addressed
    if (!DigTblRead() || !AnaTblRead() || !self)
        return false;
    QByteArray r;
    if (!Xchg(13, RowDn(13), 13, r))
        return false;
    QString name;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int c = r.mid(2 + 2 * i, 2).toInt(&ok, 16);
        if (!ok) {
            sslink::MsgShow(QStringLiteral("0039"), QStringLiteral("13"), 48);
            return false;
        }
        name += QChar(c);
    }
    ModelName = name;
    return true;
}

bool graph2_frm::AnaTblRead() {
    GraphShared& g = Graph();
    QByteArray r;
    try {
        if (!Xchg(0, RowDn(0), 9, r))
            return false;
        const int count = HexOf(r.mid(2, 4));
        // The run zeroes one entry per channel from 81h upward: more than
        // 127 channels would leave two hexadecimal digits.
        if (count > 127)
            throw RunError(sslink::ErrOverflow, QString::number(count));
        // The tables are built aside and take effect only when whole.
        std::array<AnaChRec, 256> tbl{};
        const QByteArray inf = ReadWhole(QStringLiteral("anainf2.dat"));
        int dn = HexOf(RowDn(1));
        for (int k = 0; k < count; ++k, ++dn) {
            if (!Xchg(1, QByteArray::number(dn, 16).toUpper(), 9, r))
                return false;
            AnaChannelJoin(tbl, inf, r.mid(4, 2), dn);
        }
        AnaScalesParse(tbl, ReadWhole(QStringLiteral("graphAna.dat")));
        g.AnaChTbl = tbl;
        g.AnaChCount = count;
        return true;
    } catch (const RunError& e) {
        sslink::MsgShow(QStringLiteral("0039"), QString::number(e.number()), 48);
        return false;
    }
}

bool graph2_frm::DigTblRead() {
    GraphShared& g = Graph();
    try {
        std::vector<SigRec> di = ReadSignals(sslink::Sys().DifMapFile);
        std::vector<SigRec> dout = ReadSignals(sslink::Sys().DofMapFile);
        g.DiSigList = std::move(di);
        g.DoSigList = std::move(dout);
        return true;
    } catch (const RunError& e) {
        sslink::MsgShow(QStringLiteral("0039"), QString::number(e.number()), 48);
        return false;
    }
}

} // namespace graph
