// Analyser result files: 960 records of 58 bytes (fixed fields, CR LF), the
// older form ending after record 959; the motor-constant lookup for those.
#include "analyser/anastate.h"
#include "analyser/anawin.h"
#include "analyser/hgfread.h"
#include "analyser/manalysis.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "platform/filesave.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace analyser {

namespace {

using sslink::Sys;
constexpr int kRec = kHgfRec;
constexpr int kRecords = kHgfRecords;
constexpr qint64 kMaxFile = qint64(kRec) * kRecords + 4096;
constexpr int kMant2Width = 8;
constexpr int kNameWidth = 50;

// A file field that a damaged number must not corrupt: a text too long for
// its field loses significant digits, never its exponent.
QByteArray Gen(double v, int width) {
    return FitNum(v, 15, width).toLatin1();
}
QByteArray GenSingle(double v, int width) {
    return FitNum(double(float(v)), 7, width).toLatin1();
}

// One record. Every field is checked as the reader will take it back: a
// number must read as itself to the digits its field keeps (a value at the
// top of the double range may round up past it), a text must fit whole in
// the file's single-byte set; `good` turns false at the first that does not.
class Rec {
  public:
    explicit Rec(bool& good) : b_(kRec, ' '), good_(good) {
        b_[56] = '\r';
        b_[57] = '\n';
    }
    void Put(int off, int width, const QByteArray& t) {
        const QByteArray f = t.left(width);
        for (int i = 0; i < f.size(); ++i)
            b_[off + i] = f[i];
    }
    void Num(int off, int width, double v, const QByteArray& t) {
        bool any = false;
        const double back = HgfNum(t.left(width), &any);
        // The same number to the digits the field keeps: of its sign, not
        // zeroed, not past the range.
        const bool same = v == 0 ? back == 0 : back / v > 0.5 && back / v < 2;
        if (!std::isfinite(v) || t.size() > width || !any || !std::isfinite(back) || !same)
            good_ = false;
        Put(off, width, t);
    }
    // The general form, its single-precision form, mantissa 9.
    void General(int off, int width, double v) { Num(off, width, v, Gen(v, width)); }
    void Single(int off, int width, double v) { Num(off, width, float(v), GenSingle(v, width)); }
    void Mant9(int off, double v) { Num(off, 18, v, HgfMant9(v).toLatin1()); }
    void Text(int off, int width, const QString& t) {
        if (t.size() > width || QString::fromLatin1(t.toLatin1()) != t)
            good_ = false;
        Put(off, width, t.toLatin1().leftJustified(width, ' '));
    }
    const QByteArray& Bytes() const { return b_; }

  private:
    QByteArray b_;
    bool& good_;
};

// A damaged file: its message number and the error that stopped the read.
struct Damaged {
    int number;
};

} // namespace

QString HgfMant2(double v) {
    // "1.23E-03"; a sign or a three-digit exponent would make it longer than
    // its field: decimals go, never the exponent.
    QString s;
    for (int d = 2; d >= 0; --d) {
        s = QString::number(v, 'E', d);
        if (s.size() <= kMant2Width)
            break;
    }
    return s;
}

QString HgfMant9(double v) {
    QString s = QString::number(v, 'E', 9); // "1.234567890E+01"
    const int e = int(s.indexOf('E'));
    const QString mant = s.left(e + 2);
    QString exp = s.mid(e + 2);
    while (exp.size() > 1 && exp.startsWith('0'))
        exp.remove(0, 1);
    return mant + exp;
}

QByteArray HgfRecords(macana_frm* screen, bool* storable) {
    const AnaState& a = Ana();
    const sslink::SysState& s = Sys();
    bool good = true;
    QByteArray out;
    out.reserve(kRec * kRecords);
    {
        Rec r(good);
        r.Text(0, 8, a.AnaAmpId);
        r.Put(12, 12, QByteArray::number(a.AnaFileInt1));
        r.Put(28, 12, QByteArray::number(a.AnaFileInt2));
        r.General(44, 12, a.AnaTs);
        out += r.Bytes();
    }
    {
        Rec r(good);
        r.General(0, 8, a.AnaWp1);
        r.General(12, 8, a.AnaWz1);
        r.General(24, 8, a.AnaJm);
        r.Num(36, kMant2Width, a.AnaJe, HgfMant2(a.AnaJe).toLatin1());
        r.General(48, 8, a.AnaWmax);
        out += r.Bytes();
    }
    {
        Rec r(good);
        r.Text(0, kNameWidth, a.AnaMotName);
        out += r.Bytes();
    }
    for (int e = 0; e <= 137; ++e) {
        Rec r(good);
        r.General(0, 27, a.AnaDend[size_t(e)]);
        r.General(29, 27, a.AnaNumd[size_t(e)]);
        out += r.Bytes();
    }
    for (int e = 0; e <= 301; ++e) {
        Rec r(good);
        r.Mant9(0, s.AnaMagd[size_t(e)]);
        r.Mant9(19, s.AnaPhad[size_t(e)]);
        r.Mant9(38, s.AnaWd[size_t(e)]);
        out += r.Bytes();
    }
    for (int e = 0; e <= 257; ++e) {
        Rec r(good);
        r.General(0, 18, a.AnaTm222[size_t(e)]);
        r.General(19, 18, a.AnaTm177[size_t(e)]);
        r.General(38, 18, a.AnaTm711[size_t(e)]);
        out += r.Bytes();
    }
    for (int e = 0; e <= 257; ++e) {
        Rec r(good);
        r.Single(0, 18, a.AnaWr222[size_t(e)]);
        r.Single(19, 18, a.AnaWr177[size_t(e)]);
        r.Single(38, 18, a.AnaWr711[size_t(e)]);
        out += r.Bytes();
    }
    {
        Rec r(good);
        r.Put(0, 4, "#001");
        const int amp = screen ? screen->Text1[0]->text().toInt() : int(a.AnaExcAmp);
        const int set2 = screen ? screen->Text1[1]->text().toInt() : 10;
        r.Put(12, 3, QByteArray::number(amp).rightJustified(3, '0'));
        r.Put(23, 4, QByteArray::number(set2).rightJustified(4, '0'));
        r.Put(36, 1, screen && !screen->Option1[0]->isChecked() ? "1" : "0");
        r.Put(46, 1, screen && screen->Label11->isVisible() ? "1" : "0");
        out += r.Bytes();
    }
    if (storable)
        *storable = good;
    return out;
}

bool HgfFileSave(macana_frm* screen) {
    // Without a result nothing is written, and an existing file stays.
    if (!AnaHasResult())
        return false;
    if (AnaMeasuring()) {
        sslink::MsgShow("0197", QString(), 48);
        return false;
    }
    // Record 960 carries the screen's settings as a start takes them: a
    // value its field cannot hold is refused, never cut.
    if (screen && !screen->SettingsOk())
        return false;
    bool storable = true;
    const QByteArray records = HgfRecords(screen, &storable);
    if (!storable) {
        sslink::MsgShow("0196", QString(), 48);
        return false;
    }
    const platform::FileResult res = platform::SaveFile(Sys().UserFilePath, records);
    if (res.Ok())
        return true;
    if (res.number >= 61 && res.number <= 71)
        sslink::MsgShow("0012", QStringLiteral(" %1\r\n").arg(res.number) + res.text, 48);
    else
        sslink::MsgShow("0039", QStringLiteral(" %1").arg(res.number), 48);
    return false;
}

namespace {

// The records of a result file, checked before anything is taken from it:
// 959 or 960 whole records, each closed by CR LF.
bool ReadRecords(QByteArray& bytes) {
    const QString path = Sys().UserFilePath;
    // Reading never creates the file: a path that names none is an error.
    const platform::FileResult res = platform::ReadWhole(path, kMaxFile, bytes);
    if (!res.Ok()) {
        sslink::FileErrorShow(res.number, res.text, path, 48);
        return false;
    }
    const QString fault = HgfRecordsFault(bytes);
    if (!fault.isEmpty()) {
        // The file's fault, not the program's.
        sslink::FileDamagedShow(fault, path, 48);
        return false;
    }
    return true;
}

QByteArray Field(const QByteArray& bytes, int record, int off, int width) {
    return HgfField(bytes, record, off, width);
}

bool DigitsOnly(const QByteArray& f) {
    const QByteArray t = f.trimmed();
    if (t.isEmpty())
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

bool MotCnstGet(const QString& name, QString& value) {
    value.clear();
    QString key = name;
    if (const int at = int(name.indexOf('/')); at >= 0)
        key = name.mid(at + 1);
    key = key.trimmed();
    QFile f(sslink::Link().SysPath + QStringLiteral("/MotCnst.dat"));
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0) {
        sslink::MsgShow("0039", QStringLiteral(" 53"), 48);
        return false;
    }
    while (!f.atEnd()) {
        QString line = QString::fromLatin1(f.readLine());
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.left(12).trimmed() == key) {
            value = line.mid(13, 10).trimmed();
            return true;
        }
    }
    sslink::MsgShow("0164", QString(), 48);
    return false;
}

namespace {
// A file is not read over the data of a measurement under way.
bool RefusedWhileMeasuring() {
    if (!AnaMeasuring())
        return false;
    sslink::MsgShow("0197", QString(), 48);
    return true;
}
} // namespace

bool HgfFileLoad() {
    if (RefusedWhileMeasuring())
        return false;
    QByteArray b;
    if (!ReadRecords(b))
        return false;
    HgfTakeState(b, false);
    return true;
}

bool HgfFileOpen(macana_frm* screen) {
    if (RefusedWhileMeasuring())
        return false;
    QByteArray b;
    // A damaged file is refused before the screen is reset: the result shown
    // stays as it was.
    if (!ReadRecords(b))
        return false;
    const bool full = b.size() / kRec == kRecords;
    if (full && !(DigitsOnly(Field(b, 960, 12, 3)) && DigitsOnly(Field(b, 960, 23, 4)))) {
        sslink::FileDamagedShow(
            QStringLiteral("Line %1: the settings are not numbers").arg(kRecords),
            Sys().UserFilePath, 48);
        return false;
    }
    AnaState& a = Ana();
    screen->Init();
    HgfTakeState(b, true);
    if (!full) {
        QString c;
        if (MotCnstGet(a.AnaMotName, c)) {
            QString t = GenNum(a.AnaTm222[2], 15).trimmed();
            if (t.startsWith('-'))
                t.remove(0, 1);
            const double k = c.toDouble();
            const double rate = k != 0 ? std::nearbyint(t.toDouble() / k * 100) : 0;
            // The rate box holds a 16-bit number: a damaged torque figure
            // beyond it is reported as an overflow and the box left as it is.
            if (k != 0 && !(rate >= -32768 && rate <= 32767))
                sslink::MsgShow("0039", QStringLiteral(" 6"), 48);
            else if (k != 0)
                screen->Text1[0]->setText(QString::number(qint16(rate)));
        }
    } else {
        screen->Text1[0]->setText(QString::number(Field(b, 960, 12, 3).trimmed().toInt()));
        screen->Text1[1]->setText(QString::number(Field(b, 960, 23, 4).trimmed().toInt()));
        const bool mode2 = Field(b, 960, 36, 1) != "0";
        screen->Option1[mode2 ? 1 : 0]->setChecked(true);
        screen->Label10->setEnabled(mode2);
        const bool comp = Field(b, 960, 46, 1) != "0";
        screen->Label11->setVisible(comp);
        a.AnaAltFlag = comp ? 1 : 0;
    }
    AnaScaleState& sc = AnaScale();
    const int h = screen->Pic1.H();
    sc.AnaGainDiv = 20;
    sc.AnaGainZero = std::nearbyint(h * 4.0 / 6);
    sc.AnaPhaseDiv = 45;
    sc.AnaPhaseZero = std::nearbyint(h * 3.0 / 6);
    screen->DrawBoth();
    screen->Command1[1]->setEnabled(true);
    const double f1 = a.AnaWp1 / kTwoPi, f2 = a.AnaWz1 / kTwoPi;
    if (f1 > 0 && f1 <= 1125)
        screen->Text4->setText(QString::number(std::nearbyint(f1), 'f', 0));
    if (f2 > 0 && f2 <= 1125)
        screen->Text3->setText(QString::number(std::nearbyint(f2), 'f', 0));
    if (a.AnaJm == 0) {
        sslink::MsgShow("0039", QStringLiteral(" 11"), 48); // division by zero
        return true;
    }
    screen->RatioShow();
    QString name;
    for (int k = 0; k < 4; ++k)
        name += QChar::fromLatin1(char(a.AnaAmpId.mid(2 * k, 2).toInt(nullptr, 16)));
    screen->Label2[1]->setText(name);
    screen->Label1[1]->show();
    return true;
}

} // namespace analyser
