// The graph file: its text form, and the model's save and load through the
// one save routine. A file is read whole and checked before the model, the
// window or the file name shown change, so that a damaged file leaves the
// measurement on screen as it was.
#include "graph/graphfile.h"

#include "link/checks.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "platform/filesave.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <optional>

namespace graph {

namespace {

constexpr qint64 MaxFileBytes = 16 * 1024 * 1024; // far above 32767 sample lines

bool Stations(int ampType) {
    return ampType == 12 || ampType == 13;
}

QString TrimBlanks(const QString& s) {
    int a = 0, b = int(s.size());
    while (a < b && s.at(a) == ' ')
        ++a;
    while (b > a && s.at(b - 1) == ' ')
        --b;
    return s.mid(a, b - a);
}

// A line as a message quotes it: a damaged file's line may be long.
QString LineShown(const QString& line) {
    constexpr int kShown = 40;
    return line.size() > kShown ? line.left(kShown) + QStringLiteral("...") : line;
}

// A run-time error of the reader: the number "0039" shows, and what failed.
struct ReadFail {
    int number;
    QString detail;
};

class Lines {
  public:
    explicit Lines(const QByteArray& b) : bytes_(b) {}
    // The next line without its line end; ReadFail 62 past the end.
    QString Next() {
        if (at_ >= bytes_.size())
            throw ReadFail{sslink::ErrPastEnd, QStringLiteral("The file ends before line %1").arg(line_ + 1)};
        int end = int(bytes_.indexOf('\n', at_));
        const int next = end < 0 ? int(bytes_.size()) : end + 1;
        if (end < 0)
            end = int(bytes_.size());
        if (end > at_ && bytes_.at(end - 1) == '\r')
            --end;
        const QString s = QString::fromLatin1(bytes_.constData() + at_, end - at_);
        at_ = next;
        ++line_;
        return s;
    }
    QString Text() { return TrimBlanks(Next()); }
    int LineNo() const { return line_; }

  private:
    const QByteArray& bytes_;
    int at_ = 0;
    int line_ = 0;
};

// The fields of a value line: a field ends at a comma or the line's end,
// blanks before it are skipped, a field that begins with a double quote ends
// at the next one and is taken without them.
QStringList Fields(const QString& line) {
    QStringList out;
    int i = 0;
    const int n = int(line.size());
    for (;;) {
        while (i < n && line.at(i) == ' ')
            ++i;
        QString f;
        if (i < n && line.at(i) == '"') {
            const int q = int(line.indexOf('"', i + 1));
            const int e = q < 0 ? n : q;
            f = line.mid(i + 1, e - i - 1);
            i = q < 0 ? n : q + 1;
            while (i < n && line.at(i) != ',')
                ++i;
        } else {
            const int c = int(line.indexOf(',', i));
            const int e = c < 0 ? n : c;
            f = TrimBlanks(line.mid(i, e - i));
            i = e;
        }
        out << f;
        if (i >= n)
            break;
        ++i; // the comma
    }
    return out;
}

class Values {
  public:
    Values(Lines& l, int count) : lines_(l) {
        fields_ = Fields(l.Next());
        if (fields_.size() < count)
            throw ReadFail{sslink::ErrPastEnd,
                           QStringLiteral("Line %1 has fewer values than it must hold").arg(l.LineNo())};
    }
    double Real() {
        const QString& f = fields_.at(i_++);
        bool ok = false;
        const double v = f.toLatin1().toDouble(&ok); // "." whatever the locale
        if (!ok || !std::isfinite(v))
            throw ReadFail{13, QStringLiteral("Line %1: \"%2\" is not a number").arg(lines_.LineNo()).arg(f)};
        return v;
    }
    // A whole number within lo .. hi; a number outside, or a fraction, is a
    // file that was not written by the program.
    int Int(int lo, int hi) {
        const double v = Real();
        if (v != std::floor(v) || v < lo || v > hi)
            throw ReadFail{6, QStringLiteral("Line %1: %2 lies outside %3 to %4")
                                  .arg(lines_.LineNo())
                                  .arg(v)
                                  .arg(lo)
                                  .arg(hi)};
        return int(v);
    }
    bool Truth() {
        const QString& f = fields_.at(i_++);
        if (f == QLatin1String("#TRUE#"))
            return true;
        if (f == QLatin1String("#FALSE#"))
            return false;
        throw ReadFail{13, QStringLiteral("Line %1: \"%2\" is neither #TRUE# nor #FALSE#")
                               .arg(lines_.LineNo())
                               .arg(f)};
    }
    QString Str() { return fields_.at(i_++); }

  private:
    Lines& lines_;
    QStringList fields_;
    int i_ = 0;
};

// The entries of a scale-choice line: every piece between TABs, the piece
// after the last TAB only when it is not empty.
QStringList ListEntries(const QString& line) {
    QStringList p = line.split('\t');
    if (p.last().isEmpty())
        p.removeLast();
    return p;
}

void ChannelRanges(const GraphFileData& f, int mode, int line) {
    auto bad = [line](int v) {
        throw ReadFail{6, QStringLiteral("Line %1: %2 is no channel or trigger setting").arg(line).arg(v)};
    };
    const int aMax = mode == 0 ? 255 : 100;
    for (int a : f.aSel)
        if (a < -1 || a > aMax)
            bad(a);
    if (mode != 0)
        return;
    for (int d : f.dSel)
        if (d < -1 || d > 1999)
            bad(d);
    const int s = f.trigSrc;
    if (s < -1 || (s > 255 && s < 1000) || s > 2999)
        bad(s);
    if (f.trigPos != -1 && (f.trigPos < 10 || f.trigPos > 90 || f.trigPos % 10 != 0))
        bad(f.trigPos);
}

// The first text of `f` that the file would not give back as it stands: a
// character without its single-byte code, a double quote in a quoted scale
// caption, a comma or quote in a scale-list entry (the reader splits there),
// a line end in a text line. Empty when every text fits.
std::optional<QString> TextNotFitting(const GraphFileData& f) {
    const GraphFileTexts& x = f.texts;
    QStringList lines = {x.hardName, x.modelName, x.trigSta, x.trig[0], x.trig[1]};
    for (int ch = 0; ch < 2; ++ch)
        lines << x.chName[size_t(ch)] << x.chSta[size_t(ch)];
    for (int k = 0; k < 4; ++k)
        lines << x.digName[size_t(k)] << x.digSta[size_t(k)];
    auto holds = [](const QString& t, const char* chars) {
        for (const char* c = chars; *c; ++c)
            if (t.contains(QLatin1Char(*c)))
                return true;
        return false;
    };
    for (const QString& t : lines)
        if (!sslink::SingleByteText(t) || holds(t, "\r\n"))
            return t;
    for (const QString& t : f.sclCaption)
        if (!sslink::SingleByteText(t) || holds(t, "\"\r\n"))
            return t;
    for (const QStringList& l : f.yDivList)
        for (const QString& t : l)
            if (!sslink::SingleByteText(t) || holds(t, ",\"\t\r\n"))
                return t;
    return std::nullopt;
}

} // namespace

QByteArray FileReal(double v) {
    if (v == 0)
        return "0"; // no "-0"
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    QByteArray s(buf, int(r.ptr - buf));
    return s.toUpper(); // 1.5E-07
}

QByteArray GraphFileFormat(const GraphFileData& f, const QString& fileId, int mode) {
    QByteArray out;
    auto line = [&out](const QByteArray& l) { out += l + "\r\n"; };
    auto text = [&](const QString& s) { line(TrimBlanks(s).toLatin1()); };
    auto truth = [](bool b) { return QByteArray(b ? "#TRUE#" : "#FALSE#"); };
    const bool st = mode == 0 && Stations(f.ampType);
    line(fileId.toLatin1() + ',' + QByteArray::number(f.ampType));
    line(QByteArray::number(f.Count()));
    const GraphFileTexts& x = f.texts;
    if (mode == 0) {
        text(x.hardName);
        text(x.modelName);
        for (int ch = 0; ch < 2; ++ch) {
            text(x.chName[size_t(ch)]);
            if (st)
                text(x.chSta[size_t(ch)]);
        }
        for (int k = 0; k < 4; ++k) {
            text(x.digName[size_t(k)]);
            if (st)
                text(x.digSta[size_t(k)]);
        }
        text(x.trig[0]);
        if (st)
            text(x.trigSta);
        text(x.trig[1]);
        line(truth(f.trigUp));
        line(QByteArray::number(f.trigSrc));
        line(truth(f.trigLev));
        line(FileReal(f.trigLevVal));
        line(QByteArray::number(f.trigPos));
        line(QByteArray::number(f.graphTrigPos));
        QByteArrayList sel;
        for (int a : f.aSel)
            sel << QByteArray::number(a);
        for (int d : f.dSel)
            sel << QByteArray::number(d);
        line(sel.join(','));
    } else {
        text(x.chName[0]);
        text(x.chName[1]);
        line(QByteArray::number(f.aSel[0]) + ',' + QByteArray::number(f.aSel[1]));
    }
    line('"' + f.sclCaption[0].toLatin1() + "\",\"" + f.sclCaption[1].toLatin1() + '"');
    for (const QStringList& l : f.yDivList)
        text(l.join('\t'));
    for (int n = 0; n < f.Count(); ++n) {
        QByteArray s = FileReal(f.t[size_t(n)]) + ',' + FileReal(f.a[0][size_t(n)]) + ',' +
                       FileReal(f.a[1][size_t(n)]);
        if (mode == 0)
            for (int k = 0; k < 4; ++k)
                s += ',' + QByteArray::number(f.d[size_t(k)][size_t(n)]);
        line(s);
    }
    return out;
}

GraphFileStatus GraphFileParse(const QByteArray& bytes, const QString& fileId, int mode,
                               int ampType, GraphFileData& f, int& number, QString& detail) {
    f = GraphFileData();
    Lines lines(bytes);
    try {
        const QString first = lines.Next();
        const int comma = int(first.indexOf(','));
        const QString id = comma < 0 ? first : first.left(comma);
        if (id != fileId) {
            // Another kind of file: said as a damaged one is, so that the
            // person learns which file and why.
            number = sslink::ErrBadFileFormat;
            detail = QStringLiteral("Line 1: \"%1\" does not begin with %2, the mark of this "
                                    "window's graph files")
                         .arg(LineShown(first), fileId);
            return GraphFileStatus::NotThisKind;
        }
        bool ok = true;
        const double type = comma < 0 ? 10 : first.mid(comma + 1).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(type))
            throw ReadFail{
                13, QStringLiteral("Line 1: \"%1\" names no amplifier type").arg(LineShown(first))};
        if (type != ampType)
            return GraphFileStatus::OtherType;
        f.ampType = ampType;
        // The count is the number the line starts with; an empty line is 0.
        static const QRegularExpression lead(
            QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
        const QString countLine = lines.Next();
        const auto m = lead.match(countLine);
        const double c = m.hasMatch() ? Nearest(m.captured(0).trimmed().toDouble()) : 0;
        if (c <= 0 || c > 32767)
            throw ReadFail{6, QStringLiteral("Line 2: \"%1\" is not a count of 1 to 32767 samples")
                                  .arg(LineShown(countLine))};
        const int n = int(c);
        const bool st = mode == 0 && Stations(ampType);
        GraphFileTexts& x = f.texts;
        if (mode == 0) {
            x.hardName = lines.Text();
            x.modelName = lines.Text();
            for (int ch = 0; ch < 2; ++ch) {
                x.chName[size_t(ch)] = lines.Text();
                if (st)
                    x.chSta[size_t(ch)] = lines.Text();
            }
            for (int k = 0; k < 4; ++k) {
                x.digName[size_t(k)] = lines.Text();
                if (st)
                    x.digSta[size_t(k)] = lines.Text();
            }
            x.trig[0] = lines.Text();
            if (st)
                x.trigSta = lines.Text();
            x.trig[1] = lines.Text();
            f.trigUp = Values(lines, 1).Truth();
            f.trigSrc = Values(lines, 1).Int(-32768, 32767);
            f.trigLev = Values(lines, 1).Truth();
            f.trigLevVal = Values(lines, 1).Real();
            f.trigPos = Values(lines, 1).Int(-32768, 32767);
            f.graphTrigPos = Values(lines, 1).Int(-1, 100);
            Values sel(lines, 6);
            for (int& a : f.aSel)
                a = sel.Int(-32768, 32767);
            for (int& d : f.dSel)
                d = sel.Int(-32768, 32767);
        } else {
            x.chName[0] = lines.Text();
            x.chName[1] = lines.Text();
            Values sel(lines, 2);
            for (int& a : f.aSel)
                a = sel.Int(-32768, 32767);
        }
        ChannelRanges(f, mode, lines.LineNo());
        Values caps(lines, 2);
        f.sclCaption = {caps.Str(), caps.Str()};
        for (QStringList& l : f.yDivList)
            l = ListEntries(Fields(lines.Next()).value(0));
        f.t.resize(size_t(n));
        for (auto& a : f.a)
            a.resize(size_t(n));
        if (mode == 0)
            for (auto& d : f.d)
                d.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            Values v(lines, mode == 0 ? 7 : 3);
            f.t[size_t(i)] = v.Real();
            f.a[0][size_t(i)] = v.Real();
            f.a[1][size_t(i)] = v.Real();
            if (mode == 0)
                for (auto& d : f.d)
                    d[size_t(i)] = qint16(v.Int(-32768, 32767));
        }
    } catch (const ReadFail& e) {
        number = e.number;
        detail = e.detail;
        return GraphFileStatus::ReadError;
    }
    return GraphFileStatus::Ok;
}

bool clsGraph2::GraphSave() {
    // Nothing to save, or samples the window no longer labels (a new channel
    // setting since they were taken).
    if (buffSize_ <= 0 || !GraphDataOK)
        return false;
    sslink::SysState& s = sslink::Sys();
    GraphFileData f;
    f.ampType = ampType_;
    if (disp_)
        disp_->FileTextsGet(f.texts);
    f.trigUp = TrigUp;
    f.trigSrc = TrigSrc;
    f.trigLev = TrigLev;
    f.trigLevVal = TrigLevVal;
    f.trigPos = TrigPos;
    f.graphTrigPos = GraphTrigPos;
    f.aSel = AChSel;
    f.dSel = DChSel;
    for (int ch = 0; ch < 2; ++ch) {
        if (QLabel* l = disp_ ? disp_->ScaleCaption(ch) : nullptr)
            f.sclCaption[size_t(ch)] = l->text();
        if (QComboBox* c = disp_ ? disp_->CmbYDiv(ch) : nullptr)
            for (int i = 0; i < c->count(); ++i)
                f.yDivList[size_t(ch)] << c->itemText(i);
    }
    const size_t n = size_t(buffSize_);
    f.t.assign(t_.begin(), t_.begin() + long(n));
    for (int ch = 0; ch < 2; ++ch)
        f.a[size_t(ch)].assign(a_[size_t(ch)].begin(), a_[size_t(ch)].begin() + long(n));
    for (int k = 0; k < 4; ++k)
        f.d[size_t(k)].assign(d_[size_t(k)].begin(), d_[size_t(k)].begin() + long(n));
    const QString path = s.UserFilePath;
    // A text is never changed on its way to the file: one the file cannot
    // hold is refused before anything is written (reported, like a file
    // failure, with the name shown and the path left as they were).
    if (const std::optional<QString> bad = TextNotFitting(f)) {
        sslink::FileTextRefused(*bad);
        return true;
    }
    const platform::FileResult r = platform::SaveFile(path, GraphFileFormat(f, fileId_, mode_));
    if (!r.Ok()) {
        // The old file is whole; the name shown and the path stay.
        const bool system = r.number == 61 || r.number == 67 || r.number == 68 ||
                            r.number == 70 || r.number == 71;
        if (system)
            sslink::MsgShow(QStringLiteral("0012"),
                            QStringLiteral(" %1\r\n%2").arg(r.number).arg(r.text), 48);
        else
            sslink::MsgShow(QStringLiteral("0039"), QStringLiteral(" %1").arg(r.number), 48);
        return true;
    }
    if (QLabel* l = disp_ ? disp_->FileNameLabel() : nullptr) {
        const int slash = int(path.lastIndexOf('/'));
        l->setText(slash < 0 ? QString() : path.mid(slash + 1));
    }
    s.UserFilePath.clear();
    return true;
}

bool clsGraph2::GraphLoad() {
    FileRead = false;
    sslink::SysState& s = sslink::Sys();
    const QString path = s.UserFilePath;
    s.UserFilePath.clear();
    QByteArray bytes;
    const platform::FileResult rr = platform::ReadWhole(path, MaxFileBytes, bytes);
    if (!rr.Ok()) {
        sslink::FileErrorShow(rr.number, rr.text, path, 48);
        return false;
    }
    GraphFileData f;
    int number = 0;
    QString detail;
    switch (GraphFileParse(bytes, fileId_, mode_, ampType_, f, number, detail)) {
    case GraphFileStatus::OtherType:
        // A graph file all the same: refused with its own message.
        sslink::MsgShow(QStringLiteral("0120"), QString(), 48);
        return true;
    case GraphFileStatus::NotThisKind:
    case GraphFileStatus::ReadError:
        // The file's fault, not the program's: the file, the line and what
        // is wrong with it.
        sslink::FileDamagedShow(detail, path, 48);
        return false;
    case GraphFileStatus::Ok:
        break;
    }
    // The file is whole: it replaces the measurement.
    FileRead = true;
    SetBuffSize(f.Count());
    for (int i = 0; i < f.Count(); ++i) {
        t_[size_t(i)] = f.t[size_t(i)];
        for (int ch = 0; ch < 2; ++ch)
            a_[size_t(ch)][size_t(i)] = f.a[size_t(ch)][size_t(i)];
        if (mode_ == 0)
            for (int k = 0; k < 4; ++k)
                d_[size_t(k)][size_t(i)] = f.d[size_t(k)][size_t(i)];
    }
    AChSel = f.aSel;
    if (mode_ == 0) {
        TrigUp = f.trigUp;
        TrigSrc = f.trigSrc;
        TrigLev = f.trigLev;
        TrigLevVal = f.trigLevVal;
        TrigPos = f.trigPos;
        GraphTrigPos = f.graphTrigPos;
        DChSel = f.dSel;
    }
    if (disp_)
        disp_->FileTextsPut(f.texts);
    for (int k = 0; k < 2; ++k) {
        QComboBox* box = disp_ ? disp_->CmbYDiv(k) : nullptr;
        QLabel* cap = disp_ ? disp_->ScaleCaption(k) : nullptr;
        const bool on = AChSel[size_t(k)] != -1;
        if (box) {
            box->clear();
            if (on) {
                box->addItems(f.yDivList[size_t(k)]);
                if (box->count() > 0)
                    box->setCurrentIndex(0);
                box->setEditText(box->count() > 0 ? box->itemText(0) : QString());
            }
            box->setEnabled(on);
        }
        if (cap)
            cap->setText(on ? f.sclCaption[size_t(k)] : QString());
        for (bool up : {true, false})
            if (QPushButton* b = disp_ ? disp_->ZeroButton(k, up) : nullptr)
                b->setEnabled(on);
        if (on)
            GraphZeroPos[size_t(k)] = 5;
        BtnGraph(k);
    }
    if (mode_ == 0) {
        bool dig = false;
        for (int d : DChSel)
            dig = dig || d != -1;
        if (dig)
            GraphZeroPos[2] = 6;
        for (bool up : {true, false})
            if (QPushButton* b = disp_ ? disp_->ZeroButton(2, up) : nullptr)
                b->setEnabled(dig);
    }
    GraphDataOK = true;
    if (QPushButton* b = disp_ ? disp_->OptimizeButton() : nullptr)
        b->setEnabled(true);
    OptimazeGraph();
    SaveMenu = PrintMenu = true;
    MenuSetting();
    if (QLabel* l = disp_ ? disp_->FileNameLabel() : nullptr) {
        const int slash = int(path.lastIndexOf('/'));
        l->setText(slash < 0 ? QString() : path.mid(slash + 1));
    }
    return true;
}

} // namespace graph
