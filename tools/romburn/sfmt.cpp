/*
 * Reads the flash layout from the information file and turns S-record files into flat memory
 * images on disk. makeMap and makeMap2 both check the source, feed its lines through readRecData
 * into an Image, cut the image after the highest data byte and save it. They differ in the image:
 * makeMap starts at address 0 and grows through makeBuff, while makeMap2 uses a fixed window, the
 * user area that chkinfFile has just put into Rom(). Failures inside are caught as RunFail and
 * come out as false, with the user's text in ErrText and a trace entry.
 */
#include "tools/romburn/sfmt.h"

#include "platform/filesave.h"
#include "tools/romburn/common.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace romburn {

namespace {
const QString CrLf = QStringLiteral("\r\n");

// The whole trimmed text must be a number: " 128 " gives 128, "128 bytes" throws. Negative values
// pass here and are refused by LayoutFault.
int32_t DecimalValue(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw rt::TypeMismatch("Type mismatch: \"" + text.trimmed() + "\"");
    return v;
}

// An address of the information file: bare hexadecimal digits only (no
// sign, no "0x", no blanks inside).
uint32_t HexValue(const QString& text) {
    const QString t = text.trimmed();
    bool digits = !t.isEmpty();
    for (const QChar c : t)
        digits = digits &&
                 ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'));
    bool ok = false;
    const qulonglong v = digits ? t.toULongLong(&ok, 16) : 0;
    // Nine digits such as "100000000" parse in 64 bits but exceed an address, so they are refused
    // instead of being cut to 0.
    if (!ok || v > 0xFFFFFFFFull)
        throw rt::TypeMismatch("Type mismatch: \"" + t + "\"");
    return uint32_t(v);
}

// Line of one phase: passes over comment lines (":" first), stops at the
// first other line that holds `key`. -1 at the end of the file.
int FindKey(const QStringList& lines, int from, const QString& key) {
    for (int i = from; i < lines.size(); ++i) {
        if (lines[i].trimmed().startsWith(':'))
            continue;
        if (lines[i].contains(key))
            return i;
    }
    return -1;
}

// Throws when a file ends right after a heading, where the address lines should follow. The
// reference points into the list and lives only as long as it does.
const QString& LineAt(const QStringList& lines, int i) {
    if (i >= lines.size())
        throw rt::PastEnd();
    return lines[i];
}

// The user sees only the general text in ErrText; the detail that names the faulty item goes to
// the trace. The caller still has to return false.
void InfRefused(const QString& detail) {
    Rom().ErrText = ResText(711) + CrLf + ResText(747);
    ErrAdd("chkinfFile/" + ResText(501), detail, ResText(503));
}

// The download takes the bytes of each block from the image in sequence and
// sends chunks of the block size: blocks that do not adjoin from address 0,
// or a block size below 1, would put bytes at the wrong place in the flash.
QString LayoutFault(const InfLayout& s) {
    if (s.InfBlockSize < 1)
        return "byte " + QString::number(s.InfBlockSize);
    if (s.InfBaud < 1)
        return "baud " + QString::number(s.InfBaud);
    if (s.FlashBlocks() == 0)
        return "BLOCK: none";
    // The start address the next block must have. Blocks 0-FFF and 1000-1FFF move it from 0 to
    // 1000 and then 2000; a second block starting at 1800 would be refused.
    uint32_t next = 0;
    for (size_t i = 0; i < s.FlashBlocks(); ++i) {
        if (s.FlashStart[i] != next || s.FlashEnd[i] < s.FlashStart[i])
            return QStringLiteral("BLOCK %1: %2-%3")
                .arg(i + 1)
                .arg(Hex(s.FlashStart[i]), Hex(s.FlashEnd[i]));
        next = s.FlashEnd[i] + 1;
    }
    // With this rule the span makeMap2 computes is at least one byte.
    if (s.UserAreaEnd < s.UserAreaStart)
        return QStringLiteral("User Program Area: %1-%2")
            .arg(Hex(s.UserAreaStart), Hex(s.UserAreaEnd));
    return QString();
}

void WriteImage(const Image& image, const QString& path) {
    const platform::FileResult r = platform::SaveFile(path, image.bytes);
    // Number 70 is kept apart from other save errors because ConvFailed adds the image path to the
    // message for it.
    if (r.number == 70)
        throw RunFail{"Permission denied", 70};
    if (!r.Ok())
        throw rt::PathAccess("Path/File access error: " + r.text);
}

// Conversion failure text of makeMap and makeMap2.
void ConvFailed(const QString& routine, const RunFail& e, const QString& imagePath) {
    QString text = ResText(743) + CrLf + e.Text();
    if (e.number == 70)
        text += CrLf + "(" + imagePath + ")";
    Rom().ErrText = text;
    ErrAdd(routine + "/ON ERROR", "", text);
}

// Growth failures end the conversion with makeBuff's own entry only.
struct GrowthFailed {};

// Stops at the first refused record, leaving the image partly filled, so callers must not save it
// after false. `highest` only rises; the caller sets its starting value.
bool FeedLines(const QStringList& lines, Image& image, qint64& highest, const QList<qint64>* ends) {
    for (int i = 0; i < lines.size(); ++i) {
        qint64 last = -1;
        // Line numbers count from 1, since 0 tells readRecData that there is no line to name.
        if (!readRecData(lines[i], image, last, i + 1))
            return false;
        if (last > highest)
            highest = last;
        // The position is rounded down to a multiple of 128: 1000 is shown as 896.
        if (ends && Progress())
            Progress()->setCnt(double((*ends)[i] / 128 * 128), QString());
    }
    return true;
}
} // namespace

// Expects a fixed order: the "byte" line, the "baud" line, then the block ranges, and the user
// area last. `l` is cleared first and filled as reading goes on, so after false it may hold part
// of a layout.
bool InfRead(const QString& path, InfLayout& l) {
    RomState& s = Rom();
    l = InfLayout();
    try {
        const QStringList lines = SplitLines(ReadFileBytes(path));
        const int b = FindKey(lines, 0, "byte");
        if (b < 0) {
            InfRefused("byte");
            return false;
        }
        // The value is whatever follows the four-letter key on the same line: "byte 128" yields "
        // 128" and so 128.
        l.InfBlockSize = DecimalValue(lines[b].mid(lines[b].indexOf("byte") + 4));
        // The search starts after the "byte" line, so a "baud" line standing before it is not
        // found.
        const int r = FindKey(lines, b + 1, "baud");
        if (r < 0) {
            InfRefused("baud");
            return false;
        }
        l.InfBaud = DecimalValue(lines[r].mid(lines[r].indexOf("baud") + 4));
        // The headings looked for contain a colon themselves, so this loop must not pass over ":"
        // lines the way FindKey does. The start and end addresses have to be the two lines
        // directly below a heading.
        for (int i = r + 1; i < lines.size(); ++i) {
            if (lines[i].contains(": Flash Memory Range BLOCK")) {
                l.FlashStart.push_back(HexValue(LineAt(lines, i + 1)));
                l.FlashEnd.push_back(HexValue(LineAt(lines, i + 2)));
                i += 2;
            } else if (lines[i].contains(": User Program Area")) {
                l.UserAreaStart = HexValue(LineAt(lines, i + 1));
                l.UserAreaEnd = HexValue(LineAt(lines, i + 2));
                // The user area ends the reading, so the layout is judged here as a whole;
                // anything further down in the file is not looked at.
                const QString fault = LayoutFault(l);
                if (!fault.isEmpty()) {
                    InfRefused(fault);
                    return false;
                }
                return true;
            }
        }
        // Reaching the end without a user area is a refusal, even when all blocks were read.
        InfRefused(": User Program Area");
        return false;
    } catch (const RunFail& e) {
        s.ErrText = e.Text();
        ErrAdd("chkinfFile/ON ERROR", "", s.ErrText);
        return false;
    }
}

bool chkinfFile(const QString& path) {
    // Read aside: a refused file leaves the layout in use as it was.
    InfLayout l;
    if (!InfRead(path, l))
        return false;
    // Assigns only the InfLayout part of the state; the other members of RomState, such as
    // ErrText, stay as they are.
    static_cast<InfLayout&>(Rom()) = std::move(l);
    return true;
}

bool chkSfmtFile(const QString& path) {
    try {
        const QStringList lines = SplitLines(ReadFileBytes(path));
        // The first non-empty line decides, and the test is case-sensitive. A file with only empty
        // lines, or none, falls through to the refusal.
        for (const QString& l : lines) {
            if (l.isEmpty())
                continue;
            if (l.startsWith("S0"))
                return true;
            break;
        }
        Rom().ErrText = ResText(748) + CrLf + ResText(747);
        ErrAdd("chkSfmtFile/" + ResText(501), ResText(504), ResText(505));
        return false;
    } catch (const RunFail& e) {
        Rom().ErrText = e.Text();
        ErrAdd("chkSfmtFile/ON ERROR", "", Rom().ErrText);
        return false;
    }
}

bool makeBuff(Image& image, qint64 count) {
    try {
        // An image with another base is a fixed window and never grows. This is also what refuses
        // a record outside the user area in makeMap2.
        if (image.base != 0)
            throw rt::Subscript("Subscript out of range: image starts at " + Hex(image.base));
        if (image.bytes.size() >= count)
            return true;
        // Rounds up to whole steps of 32768 bytes: a count of 40000 gives 65536. The size limit
        // applies to the rounded value.
        const qint64 size = (count + 32767) / 32768 * 32768;
        if (size > MaxImageBytes)
            throw rt::OutOfMemory("Out of memory: address " + Hex(uint32_t(count - 1)));
        // Only the new bytes are 0xFF: what was converted so far stays.
        image.bytes.append(size - image.bytes.size(), char(0xFF));
        return true;
    } catch (const std::bad_alloc&) {
        Rom().ErrText = rt::OutOfMemory().Text();
        ErrAdd("makeBuff/ON ERROR", "", Rom().ErrText);
        return false;
    } catch (const RunFail& e) {
        Rom().ErrText = e.Text();
        ErrAdd("makeBuff/ON ERROR", "", Rom().ErrText);
        return false;
    }
}

// Checks run from the outside in: letter, type, length, digits, byte count, sum. Only a record
// that passes them all touches the image, so a refused one leaves the converted bytes as they
// were.
bool readRecData(const QString& line, Image& image, qint64& last, int lineNo) {
    last = -1;
    const QString lineDetail = lineNo ? "LINE:" + QString::number(lineNo) : QString();
    // The user is told where in the file the refused record stands.
    const QString where =
        lineNo ? CrLf + "(" + ResText(738) + QString::number(lineNo) + ")" : QString();
    const QChar s = line.isEmpty() ? QChar() : line[0];
    if (s != 'S' && s != 's') {
        Rom().ErrText = ResText(744) + where;
        ErrAdd("readRecData/" + ResText(506), lineDetail, ResText(508));
        return false;
    }
    const QString type = line.mid(1, 1);
    int addrDigits = 0;
    // Type 1 has 4 address digits, type 2 has 6 and type 3 has 8. Types 0, 7, 8 and 9 keep 0,
    // which marks them as carrying nothing to place; other types are refused. A lower-case "s" is
    // accepted for data records only.
    if (type == "1" || type == "2" || type == "3")
        addrDigits = 2 + 2 * type.toInt();
    else if (s != 'S' || !(type == "0" || type == "7" || type == "8" || type == "9")) {
        Rom().ErrText = ResText(745) + where;
        ErrAdd("readRecData/" + ResText(507), lineDetail, ResText(509));
        return false;
    }
    try {
        const QString at = lineNo ? ", line " + QString::number(lineNo) : QString();
        // Count, address, data and sum as bytes; the sum makes them all 0xFF.
        const QString body = line.mid(2);
        // Count, address and sum must be there: 2 + 4 + 2 = 8 digits for type 1. This also
        // guarantees that raw[0] and the address bytes read below exist.
        const int minDigits = 2 + (addrDigits ? addrDigits : 4) + 2;
        if (body.size() < minDigits)
            throw rt::Subscript("Subscript out of range: record too short" + at);
        QByteArray raw;
        raw.reserve(body.size() / 2);
        for (int i = 0; i + 1 < body.size(); i += 2) {
            bool ok = false;
            const uint v = body.mid(i, 2).toUInt(&ok, 16);
            // toUInt accepts a sign, so "+5" would pass as a byte without this test.
            if (!ok || body[i] == '+' || body[i] == '-' || body[i + 1] == '+' || body[i + 1] == '-')
                throw rt::TypeMismatch("Type mismatch: \"" + body.mid(i, 2) + "\"" + at);
            raw.append(char(v));
        }
        uint sum = 0;
        for (char c : raw)
            sum += uchar(c);
        // The count covers everything after itself. In S1050000414277 it is 5 for two address
        // bytes, two data bytes and the sum, and 05+00+00+41+42+77 is FF. An odd number of digits
        // fails here, because the loop above left the last digit out. A wrong count is reported in
        // preference to a wrong sum.
        const bool countOk = body.size() % 2 == 0 && uchar(raw[0]) == raw.size() - 1;
        if (!countOk || (sum & 0xFF) != 0xFF) {
            // A damaged record is refused: its bytes would go into the flash.
            // The message says which check failed and on which line.
            Rom().ErrText = ResText(countOk ? 740 : 739) + where + CrLf + ResText(747);
            const QString what =
                countOk ? "SUM:" + Hex(uchar(raw.back())) : "COUNT:" + Hex(uchar(raw[0]));
            ErrAdd("readRecData/" + ResText(507), (lineNo ? lineDetail + " " : QString()) + what,
                   ResText(509));
            return false;
        }
        // Records without data have had their count and sum checked by now; they place nothing and
        // leave `last` at -1.
        if (!addrDigits)
            return true;
        const int addrBytes = addrDigits / 2;
        // The address is big-endian and kept in 64 bits, so adding the length to FFFFFFFF cannot
        // wrap.
        qint64 address = 0;
        for (int i = 0; i < addrBytes; ++i)
            address = address * 256 + uchar(raw[1 + i]);
        const int n = raw.size() - 2 - addrBytes;
        if (n <= 0)
            return true;
        const qint64 end = address + n;
        if (address < image.base || end - image.base > image.bytes.size()) {
            // Growth asks for at least one more step of 32768 bytes. A record at 131072 in an
            // image of 131072 bytes asks for 163840. An address below the base leaves `want` at
            // the present size, and makeBuff then refuses because the base is not 0.
            qint64 want = image.bytes.size();
            if (address >= image.base)
                want = std::max(want + 32768, end - image.base);
            if (!makeBuff(image, want))
                return false;
        }
        // Stays in bounds because the test above either found room or makeBuff made it.
        std::memcpy(image.bytes.data() + (address - image.base), raw.constData() + 1 + addrBytes,
                    size_t(n));
        last = end - 1;
        return true;
    } catch (const RunFail& e) {
        Rom().ErrText = e.Text();
        ErrAdd("readRecData/ON ERROR", "", Rom().ErrText);
        return false;
    }
}

bool makeMap(const QString& source, const QString& imagePath, bool progress) {
    Image image;
    image.bytes = QByteArray(1, char(0xFF));
    if (!chkSfmtFile(source)) {
        ErrAdd("makeMap", "", "");
        return false;
    }
    bool shown = false;
    try {
        // The old image goes before the conversion starts, so a failure later on leaves no
        // outdated file to be taken for the result. A source refused by chkSfmtFile leaves the old
        // image in place.
        if (QFile::exists(imagePath) && !QFile::remove(imagePath))
            throw RunFail{"Permission denied", 70};
        if (!makeBuff(image, 131072))
            return false;
        const QByteArray data = ReadFileBytes(source);
        const QStringList lines = SplitLines(data);
        QList<qint64> ends;
        if (progress && Progress()) {
            shown = Progress()->setIni(double(data.size()), ResText(758), QString());
            // Byte position after each line, for the progress count.
            qint64 pos = 0;
            for (const QString& l : lines) {
                // Each line is searched for from the last position, so CR LF and a lone LF both
                // count correctly: two lines of ten characters with CR LF end at 12 and 24.
                pos = data.indexOf(l.toLatin1(), pos) + l.size();
                while (pos < data.size() && (data[pos] == '\r' || data[pos] == '\n'))
                    ++pos;
                ends << pos;
            }
        }
        DoEvents();
        qint64 highest = 0;
        // A refused record has already set its own message, so this path returns without
        // ConvFailed, which would overwrite it.
        if (!FeedLines(lines, image, highest, shown ? &ends : nullptr))
            return false;
        // Drops the unused 0xFF fill after the last data byte. As `highest` starts at 0, at least
        // one byte remains.
        image.bytes.truncate(highest + 1);
        WriteImage(image, imagePath);
        return true;
    } catch (const RunFail& e) {
        ConvFailed("makeMap", e, imagePath);
        return false;
    }
}

bool makeMap2(const QString& source, const QString& imagePath, const QString& infPath) {
    if (!QFileInfo::exists(infPath)) {
        Rom().ErrText = ResText(742) + CrLf + "(" + infPath + ")";
        ErrAdd("makeMap2/" + ResText(501), "", ResText(502));
        return false;
    }
    // chkinfFile comes first because the area read below is taken from the layout it stores in
    // Rom().
    if (!chkinfFile(infPath) || !chkSfmtFile(source)) {
        ErrAdd("makeMap2", "", "");
        return false;
    }
    try {
        const RomState& s = Rom();
        Image image;
        image.base = s.UserAreaStart;
        // Both ends belong to the area: 1000-1FFF gives 4096 bytes. Computed in 64 bits, since the
        // full address range would wrap to 0 in 32.
        const qint64 span = qint64(s.UserAreaEnd) - s.UserAreaStart + 1;
        if (span > MaxImageBytes)
            throw rt::OutOfMemory();
        image.bytes = QByteArray(span, char(0xFF));
        qint64 highest = s.UserAreaStart;
        if (!FeedLines(SplitLines(ReadFileBytes(source)), image, highest, nullptr))
            return false;
        // `highest` is an address, so the base is taken off: data up to 1203 in an area from 1000
        // leaves 204 hex bytes.
        image.bytes.truncate(highest - image.base + 1);
        WriteImage(image, imagePath);
        return true;
    } catch (const RunFail& e) {
        ConvFailed("makeMap2", e, imagePath);
        return false;
    }
}

} // namespace romburn
