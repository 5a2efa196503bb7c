#include "files/devfile.h"

#include "devassign/codec.h"
#include "devassign/devtables.h"
#include "devassign/pinwin.h"
#include "link/checks.h"
#include "link/disptext.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "platform/filesave.h"

#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace ssfiles {

namespace {

using devassign::Dev;
using devassign::DevPinRec;
using devassign::DevState;
using devassign::FuncDevNo;
using devassign::FuncDevRec;
using devassign::ParaInfoRec;

constexpr int kDevRecLen = 70;
constexpr int kDevfileStyle = 48;
// Files of the device assignment are a few kilobytes; anything far beyond
// is not one.
constexpr qint64 kDevFileLimit = 1 << 20;

// The records of a file as they are built. A field is never cut: the first
// text that does not fit its field stops the building and is kept in
// `refused`.
struct DevRecords {
    QByteArray out;
    std::optional<QString> refused;

    void Add(int no, const ParaInfoRec& info, const QString& value) {
        const std::pair<QString, int> fields[] = {{QString::number(no), 3},
                                                  {QString::fromLatin1(info.ParaName), 29},
                                                  {value, 8},
                                                  {QString::fromLatin1(info.ParaUnit), 15},
                                                  {QString::fromLatin1(info.ParaRange), 13}};
        QByteArray rec;
        for (const auto& [text, width] : fields) {
            if (refused)
                return;
            if (!sslink::FileFieldFits(text, width))
                refused = text;
            rec += text.toLatin1().leftJustified(width, ' ');
        }
        if (!refused)
            out += rec + "\r\n";
    }
};

QByteArray Result(const DevRecords& recs, QString* refused) {
    if (recs.refused) {
        if (refused)
            *refused = *recs.refused;
        return {};
    }
    return recs.out;
}

QString RTrim(QString s) {
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// A value the pin window would not write there: the file is refused as a
// whole ("0236"), not as damaged.
class ValueRefused : public sslink::RunError {
  public:
    ValueRefused(int no, const QString& value, const QString& what)
        : sslink::RunError(sslink::ErrBadFileFormat,
                           QStringLiteral("No.%1: \"%2\" is not %3").arg(no).arg(value, what)) {}
};

// A record that carries a number this window has no place for, or one an
// earlier record carries: the file is refused as a whole ("0250").
class RecordMisplaced : public sslink::RunError {
  public:
    explicit RecordMisplaced(const QString& why)
        : sslink::RunError(sslink::ErrBadFileFormat, why) {}
};

// The parameter number a record carries.
int ToInt(const QString& text, qsizetype at) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 999)
        throw RecordMisplaced(QStringLiteral("Record %1: a parameter number expected, \"%2\" found")
                                  .arg(at / kDevRecLen + 1)
                                  .arg(text.trimmed()));
    return v;
}

bool DevBetween(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// The name, unit and range the pin window gave parameter `v` when it
// opened; none for a number the assignment does not have.
const ParaInfoRec* DevInfoOf(int type, int v, const DevState& n) {
    auto at = [](const auto& table, int i) -> const ParaInfoRec* {
        return i >= 0 && size_t(i) < table.size() ? &table[size_t(i)] : nullptr;
    };
    const int e1 = FuncDevNo(1), e2 = FuncDevNo(2), e3 = FuncDevNo(3), e4 = FuncDevNo(4);
    const int e5 = FuncDevNo(5), e6 = FuncDevNo(6);
    if (type == 14) {
        const int pairs = e2 - e1 + 1, autos = e6 - e5 + 1;
        if (v == e1 - 1)
            return &n.OptParaInfo;
        if (DevBetween(v, e1, e2))
            return at(n.IfuParaInfo, 2 * (v - e1));
        if (DevBetween(v, e5, e6))
            return at(n.IfuParaInfo, 2 * pairs + 1 + v - e5);
        if (DevBetween(v, e3, e4))
            return at(n.IfuParaInfo, 2 * pairs + 1 + autos + v - e3);
        return nullptr;
    }
    const int e7 = FuncDevNo(7), e8 = FuncDevNo(8), e9 = FuncDevNo(9), e10 = FuncDevNo(10);
    if (DevBetween(v, e5, e6))
        return at(n.AutoParaInfo, v - e5);
    if (DevBetween(v, e1, e2))
        return at(n.IfuParaInfo, v - e1);
    if (DevBetween(v, e3, e4))
        return at(n.IfuParaInfo, e2 - e1 + 1 + v - e3);
    if (DevBetween(v, e7, e8))
        return at(n.ExtParaInfo, v - e7);
    if (DevBetween(v, e9, e10))
        return at(n.ExtParaInfo, e8 - e7 + 1 + v - e9);
    return nullptr;
}

QString DevNameOf(int type, int v, const DevState& n) {
    const ParaInfoRec* info = DevInfoOf(type, v, n);
    return info ? RTrim(QString::fromLatin1(info->ParaName)) : QString();
}

// The places of one file: each parameter number the assignment has, with
// the record that took it.
class DevPlaces {
  public:
    DevPlaces(int type, const DevState& n) : type_(type), n_(n) {
        for (int e = 1; e <= (type == 14 ? 6 : 10); ++e) {
            lo_ = std::min(lo_, FuncDevNo(e));
            hi_ = std::max(hi_, FuncDevNo(e));
        }
        if (type == 14) // the option parameter
            lo_ = std::min(lo_, FuncDevNo(1) - 1);
    }
    // Takes parameter `no` for record `line` (from 1); throws when another
    // record has it or `known` says the assignment has no such parameter.
    void Take(int no, int line, bool known) {
        if (!known)
            throw RecordMisplaced(
                QStringLiteral("Record %1: a number of the assignment's "
                               "parameters (No.%2 to No.%3) expected, No.%4 found")
                    .arg(line)
                    .arg(lo_)
                    .arg(hi_)
                    .arg(no));
        const auto [it, fresh] = taken_.try_emplace(no, line);
        if (!fresh)
            throw RecordMisplaced(
                QStringLiteral("Record %1: No.%2 found again (record %3 "
                               "carries it); each parameter's number expected once")
                    .arg(line)
                    .arg(no)
                    .arg(it->second));
    }
    // Throws when the record's name `found` is not the one this amplifier
    // gives parameter `no` (both known). A name that one other parameter of
    // the assignment has names that parameter's number (a renumbered
    // record); any other is a file of another amplifier type.
    void SameName(int no, int line, const QString& found) const {
        const QString want = DevNameOf(type_, no, n_);
        if (found.isEmpty() || want.isEmpty() || found == want)
            return;
        int named = -1;
        for (int v = lo_; v <= hi_ && named != -2; ++v)
            if (DevNameOf(type_, v, n_) == found)
                named = named == -1 ? v : -2;
        if (named >= 0)
            throw RecordMisplaced(QStringLiteral("Record %1: No.%2 found with the name \"%3\" of "
                                                 "No.%4; \"%5\" expected for No.%2")
                                      .arg(line)
                                      .arg(no)
                                      .arg(found)
                                      .arg(named)
                                      .arg(want));
        throw RecordMisplaced(QStringLiteral("Record %1: No.%2 found with the name \"%3\", "
                                             "\"%4\" expected (a file of another amplifier type)")
                                  .arg(line)
                                  .arg(no)
                                  .arg(found, want));
    }

  private:
    int type_;
    const DevState& n_;
    int lo_ = 1 << 30, hi_ = -1;
    std::map<int, int> taken_;
};

bool HexDigits(const QString& s) {
    for (const QChar c : s)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}

// Whether `key` (two characters) names a device of `list`, as the palette
// offers them.
bool DeviceOf(const std::vector<FuncDevRec>& list, const QString& key) {
    return key.size() == 2 && devassign::DevIndexByKey(list, key) >= 0;
}

// A type-12 pin's value as the pin window builds it: a slot character the
// pin's side offers (a slot 1 to 8, a group letter, "0" for none), "0", and
// a device of that side.
void CheckPin12(int no, const QString& value, bool out, const std::vector<FuncDevRec>& list) {
    const QString offered = out ? QStringLiteral("012345678ABCDEF") : QStringLiteral("012345678ACF");
    if (value.size() != 4 || !offered.contains(value[0]) || value[1] != QLatin1Char('0') ||
        !DeviceOf(list, value.mid(2, 2)))
        throw ValueRefused(no, value, QStringLiteral("a slot and device the pin window offers"));
}

QString NameByCode(const std::vector<FuncDevRec>& list, const QString& code) {
    for (const FuncDevRec& f : list)
        if (f.DevCode == code)
            return f.DevName;
    return list.empty() ? QString() : list[0].DevName;
}

template <size_t N> DevPinRec& PinAt(std::array<DevPinRec, N>& t, int i) {
    if (i < 0 || size_t(i) >= N)
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("More pins than the window has"));
    return t[size_t(i)];
}

} // namespace

QByteArray DevFileEncode(int ampType, bool dualOnInput, QString* refused) {
    DevState& d = Dev();
    DevRecords recs;
    if (ampType == 12) {
        auto pins = [&](const auto& table, const auto& info, int infoBase) {
            for (size_t i = 0; i < table.size(); ++i)
                recs.Add(table[i].ParaNo, info[infoBase + i], table[i].ParaValue);
        };
        pins(d.DiPinIfu, d.IfuParaInfo, 0);
        pins(d.DoPinIfu, d.IfuParaInfo, 40);
        pins(d.DiPinExt, d.ExtParaInfo, 0);
        pins(d.DoPinExt, d.ExtParaInfo, 32);
        for (size_t k = 0; k < d.AutoOnTbl.size(); ++k) {
            const devassign::AutoOnRec& a = d.AutoOnTbl[k];
            const int word = (a.AutoFlag[2] + a.AutoFlag[1] + a.AutoFlag[0]).toInt();
            recs.Add(a.AutoParaNo.trimmed().toInt(), d.AutoParaInfo[k],
                     QStringLiteral("%1").arg(word, 4, 10, QChar('0')));
        }
        return Result(recs, refused);
    }
    if (ampType != 14)
        return {};
    d.OptParaHead = QStringLiteral("0");
    for (const DevPinRec& p : d.DoPinIfu)
        if (p.ParaValue == QLatin1String("07")) {
            d.OptParaHead = QStringLiteral("1");
            break;
        }
    const QString old = d.OptPara.ParaValue.leftJustified(4, QLatin1Char('0'));
    d.OptPara.ParaValue = d.OptParaHead + old.mid(1, 2) +
                          (dualOnInput ? QStringLiteral("1") : QStringLiteral("0"));
    recs.Add(d.OptPara.ParaNo, d.OptParaInfo, d.OptPara.ParaValue);
    int n = 0;
    for (int k = 0; k < 20 && !d.DiPinIfu[size_t(2 * k)].PinName.isEmpty(); ++k, ++n)
        recs.Add(d.DiPinIfu[size_t(2 * k)].ParaNo, d.IfuParaInfo[size_t(2 * k)],
                 d.DiPinIfu[size_t(2 * k + 1)].ParaValue + d.DiPinIfu[size_t(2 * k)].ParaValue);
    const int first = FuncDevNo(5), last = FuncDevNo(6);
    const int pairCount = FuncDevNo(2) - FuncDevNo(1) + 1;
    size_t info = size_t(2 * pairCount + 1);
    for (int a = 0; a <= last - first; ++a, ++info) {
        quint32 word = 0;
        for (size_t i = 1; i < d.InDevAuto.size(); ++i) {
            const devassign::AutoDevRec& e = d.InDevAuto[i];
            const int bit = e.BitNo.trimmed().toInt();
            if (!e.AutoPara.isEmpty() && e.AutoPara.trimmed().toInt() == first + a &&
                e.AutoState.trimmed() == QLatin1String("1") && bit >= 0 && bit < 16)
                word |= 1u << bit;
        }
        recs.Add(first + a, d.IfuParaInfo.at(info),
                 QStringLiteral("%1").arg(word, 4, 16, QChar('0')).toUpper());
    }
    for (int k = 0; k < 8 && !d.DoPinIfu[size_t(2 * k)].PinName.isEmpty(); ++k, ++info)
        recs.Add(d.DoPinIfu[size_t(2 * k)].ParaNo, d.IfuParaInfo.at(info),
                 d.DoPinIfu[size_t(2 * k + 1)].ParaValue + d.DoPinIfu[size_t(2 * k)].ParaValue);
    (void)n;
    return Result(recs, refused);
}

int DevFileDecode(int type, const QByteArray& data, const QStringList& texts,
                  devassign::DevState& n) {
    int result = -1; // the dual-use pin's side the file chose
    // Whole records only: a file cut inside a record is damaged, not short.
    for (qsizetype at = 0; at < data.size(); at += kDevRecLen)
        if (data.size() - at < kDevRecLen || data.mid(at + kDevRecLen - 2, 2) != "\r\n")
            throw sslink::RunError(sslink::ErrBadFileFormat,
                                   QStringLiteral("Record %1 is cut or does not end in CR LF")
                                       .arg(at / kDevRecLen + 1));
    // Every record goes to the place of the number it carries, whatever
    // its line: a record missing leaves its pin as it was, and no later
    // record moves into its place.
    DevPlaces places(type, n);
    auto between = DevBetween;
    if (type == 12) {
        for (qsizetype at = 0; at + kDevRecLen <= data.size(); at += kDevRecLen) {
            const QByteArray rec = data.mid(at, kDevRecLen);
            const int line = int(at / kDevRecLen) + 1;
            const QString noText = QString::fromLatin1(rec.left(3));
            const QString name = RTrim(QString::fromLatin1(rec.mid(3, 29)));
            const QString value = QString::fromLatin1(rec.mid(32, 8));
            const int v = ToInt(noText, at);
            // Where the number puts it: a table entry.
            const bool autoOn = between(v, FuncDevNo(5), FuncDevNo(6));
            const int e1 = FuncDevNo(1), e3 = FuncDevNo(3), e7 = FuncDevNo(7), e9 = FuncDevNo(9);
            DevPinRec* t = nullptr;
            bool out = false;
            if (autoOn) {
                // an automatic-ON record: no pin
            } else if (between(v, e1, FuncDevNo(2))) {
                t = &PinAt(n.DiPinIfu, v - e1);
            } else if (between(v, e3, FuncDevNo(4))) {
                out = true;
                t = &PinAt(n.DoPinIfu, v - e3);
            } else if (between(v, e7, FuncDevNo(8))) {
                t = &PinAt(n.DiPinExt, v - e7);
            } else if (between(v, e9, FuncDevNo(10))) {
                out = true;
                t = &PinAt(n.DoPinExt, v - e9);
            }
            places.Take(v, line, autoOn || t);
            places.SameName(v, line, name);
            if (autoOn) {
                const int a = v - FuncDevNo(5);
                if (a < 0 || a >= int(n.AutoOnTbl.size()))
                    throw sslink::RunError(sslink::ErrSubscript,
                                           QStringLiteral("More automatic-ON records than the window has"));
                const QString flags = RTrim(value);
                static const QRegularExpression onOff(QStringLiteral("^0[01]{3}$"));
                if (!onOff.match(flags).hasMatch())
                    throw ValueRefused(v, flags, QStringLiteral("an automatic-ON setting (0 or 1 each)"));
                devassign::AutoOnRec& e = n.AutoOnTbl[size_t(a)];
                e.AutoParaNo = RTrim(noText);
                e.AutoFlag[0] = value.mid(3, 1);
                e.AutoFlag[1] = value.mid(2, 1);
                e.AutoFlag[2] = value.mid(1, 1);
                continue;
            }
            const QString ch = value.left(1);
            QString slot = ch;
            const QString letters = QStringLiteral("ABCDEF");
            const int li = letters.indexOf(ch);
            if (!ch.isEmpty() && li >= 0) {
                if (out)
                    slot = texts.value(17 + li);
                else if (li == 0 || li == 2 || li == 5)
                    slot = texts.value(li == 0 ? 14 : li == 2 ? 15 : 16);
            }
            CheckPin12(v, RTrim(value), out, out ? n.OutDevList : n.InDevList);
            t->SlotText = slot;
            t->DevName = NameByCode(out ? n.OutDevList : n.InDevList, value.mid(2, 2));
            t->ParaNo = v;
            t->ParaValue = RTrim(value);
        }
    } else if (type == 14) {
        const int e1 = FuncDevNo(1), e3 = FuncDevNo(3), e5 = FuncDevNo(5);
        for (qsizetype at = 0; at + kDevRecLen <= data.size(); at += kDevRecLen) {
            const QByteArray rec = data.mid(at, kDevRecLen);
            const int line = int(at / kDevRecLen) + 1;
            const QString s = QString::fromLatin1(rec.left(3)).trimmed();
            const QString name = RTrim(QString::fromLatin1(rec.mid(3, 29)));
            const QString value = QString::fromLatin1(rec.mid(32, 8));
            const int v = ToInt(s, at);
            const bool option = v == e1 - 1;
            const bool in = between(v, e1, FuncDevNo(2));
            const bool outPair = between(v, e3, FuncDevNo(4));
            const bool autoOn = between(v, e5, FuncDevNo(6));
            places.Take(v, line, option || in || outPair || autoOn);
            places.SameName(v, line, name);
            const QString word = RTrim(value);
            if (word.size() != 4 || !HexDigits(word))
                throw sslink::RunError(13, QStringLiteral("No.%1: \"%2\" is not four hexadecimal digits")
                                               .arg(v)
                                               .arg(word));
            if (option) {
                if (!QStringLiteral("01").contains(word[0]) || !QStringLiteral("01").contains(word[3]))
                    throw ValueRefused(v, word, QStringLiteral("an option setting the pin window makes"));
                result = value.mid(3, 1) == QLatin1String("1") ? 0 : 1;
                n.OptParaHead = value.left(1);
            }
            // A pair record: the pins 2k and 2k + 1 of its number's place k.
            auto pair = [&](auto& table, const std::vector<FuncDevRec>& list, int k) {
                if (!DeviceOf(list, word.mid(0, 2)) || !DeviceOf(list, word.mid(2, 2)))
                    throw ValueRefused(v, word, QStringLiteral("two devices the pin window offers"));
                DevPinRec& lo = PinAt(table, 2 * k);
                DevPinRec& hi = PinAt(table, 2 * k + 1);
                lo.DevName = NameByCode(list, value.mid(2, 2));
                lo.ParaNo = v;
                lo.ParaValue = value.mid(2, 2);
                hi.DevName = NameByCode(list, value.mid(0, 2));
                hi.ParaNo = v;
                hi.ParaValue = value.mid(0, 2);
            };
            if (in)
                pair(n.DiPinIfu, n.InDevList, v - e1);
            if (outPair)
                pair(n.DoPinIfu, n.OutDevList, v - e3);
            if (autoOn) {
                const quint32 bits = word.toUInt(nullptr, 16);
                for (devassign::AutoDevRec& e : n.InDevAuto) {
                    if (e.AutoPara.isEmpty() || e.AutoPara.trimmed().toInt() != v)
                        continue;
                    const int bit = e.BitNo.trimmed().toInt();
                    e.AutoState = bit >= 0 && bit < 16 && ((bits >> bit) & 1u)
                                      ? QStringLiteral("1")
                                      : QStringLiteral("0");
                }
            }
        }
    }
    return result;
}

bool DevFileSave(devassign::FUNCDEV2_frm* w, const QString& path) {
    const int type = sslink::Sys().AmpType;
    DevState& d = Dev();
    // The option parameter takes its new value only with the file.
    const QString head = d.OptParaHead, option = d.OptPara.ParaValue;
    auto keep = [&] {
        d.OptParaHead = head;
        d.OptPara.ParaValue = option;
        return false;
    };
    QString refused;
    const QByteArray bytes = DevFileEncode(type, w && w->Option1[0]->isChecked(), &refused);
    if (bytes.isEmpty() && !refused.isNull()) {
        sslink::FileTextRefused(refused);
        return keep();
    }
    const platform::FileResult r = platform::SaveFile(path, bytes);
    if (!r.Ok()) {
        sslink::FileFailureShow(r, kDevfileStyle);
        return keep();
    }
    return true;
}

bool DevFileLoad(devassign::FUNCDEV2_frm* w, const QString& path) {
    if (!w)
        return false;
    const int type = sslink::Sys().AmpType;
    QStringList texts;
    for (int i = 0; i < 40; ++i)
        texts << QString();
    if (!sslink::DispTextLoad(texts, QStringLiteral("A101"), QStringLiteral("A2")))
        return false;
    QByteArray data;
    const platform::FileResult fr = platform::ReadWhole(path, kDevFileLimit, data);
    if (!fr.Ok()) {
        sslink::FileErrorShow(fr.number, fr.text, path, kDevfileStyle);
        return false;
    }
    // Every record is taken into a copy first: a damaged file, or one with a
    // value the pin window would not write, changes nothing.
    DevState n = Dev();
    int option = -1;
    try {
        option = DevFileDecode(type, data, texts, n);
    } catch (const ValueRefused& e) {
        sslink::MsgShow("0236", QStringLiteral("\r\n%1 (%2)").arg(QString::fromStdString(e.what()), path),
                        kDevfileStyle);
        return false;
    } catch (const RecordMisplaced& e) {
        sslink::MsgShow("0250",
                        QStringLiteral("\r\n%1 (%2)").arg(QString::fromStdString(e.what()), path),
                        kDevfileStyle);
        return false;
    } catch (const sslink::RunError& e) {
        // A record the reader cannot take: the file's fault.
        sslink::FileDamagedShow(QString::fromStdString(e.what()), path, kDevfileStyle);
        return false;
    }
    // The dual-use pin moves first (which empties its rows); the pairs the
    // file holds then take their places.
    if (option >= 0 && !w->Option1[size_t(option)]->isChecked())
        w->Option1[size_t(option)]->setChecked(true);
    DevState& d = Dev();
    d.DiPinIfu = n.DiPinIfu;
    d.DoPinIfu = n.DoPinIfu;
    d.DiPinExt = n.DiPinExt;
    d.DoPinExt = n.DoPinExt;
    d.AutoOnTbl = n.AutoOnTbl;
    d.InDevAuto = n.InDevAuto;
    d.OptParaHead = n.OptParaHead;
    // Repaint the pin rows of the unit shown, and hold them to the window's
    // conflict rule as a drop is: a pin in conflict is marked, and Write
    // refuses the assignment while one is.
    if (type == 12) {
        if (d.DevUnitNo == QLatin1String("00") || d.DevUnitNo == QLatin1String("01")) {
            w->DataDsp();
            w->MarkConflicts();
        }
    } else if (type == 14) {
        w->DataDsp();
        w->MarkConflicts();
    }
    return true;
}

sslink::FormFileOps DevFileOps() {
    sslink::FormFileOps ops;
    ops.Open = [](QWidget* form, const QString& path) {
        return DevFileLoad(qobject_cast<devassign::FUNCDEV2_frm*>(form), path);
    };
    ops.Save = [](QWidget* form, const QString& path) {
        return DevFileSave(qobject_cast<devassign::FUNCDEV2_frm*>(form), path);
    };
    ops.Print = [](QWidget* form) {
        if (auto* w = qobject_cast<devassign::FUNCDEV2_frm*>(form))
            w->devPrint();
    };
    return ops;
}

} // namespace ssfiles
