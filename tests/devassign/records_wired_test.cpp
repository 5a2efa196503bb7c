// Device-assignment files whose records do not stand where the saver put
// them: every record carries its parameter's number, and only that number
// decides which pin it fills and where Write sends it. The assignment is
// written and saved through the File menu, the file changed as a hand or
// another program changes it, opened again through the File menu over the
// initial values, and written; the amplifier's parameter store shows where
// every value went.
#include "wiredfixture.h"

#include <QDir>
#include <QFile>

#include <map>
#include <ostream>

namespace devwired {
namespace {

constexpr int kRec = 70;

struct PrdKind {
    int type, variant;
    int dropKind, dropIndex;
    const char* slot;
    int dropRow;               // input row the device is dropped on
    int firstNo, lastNo;       // the parameters of the unit shown (option included)
    int deletedIn, deletedOut; // an input and an output record taken out
    int firstIn, firstOut;     // the first input and output parameter
};
void PrintTo(const PrdKind& k, std::ostream* os) {
    *os << "type " << k.type << " variant " << k.variant;
}

class PrdRecords : public WiredDev, public ::testing::WithParamInterface<PrdKind> {
  protected:
    // The record carrying parameter `no`, and the file without it.
    static qsizetype At(const QByteArray& file, int no) {
        for (qsizetype at = 0; at + kRec <= file.size(); at += kRec)
            if (file.mid(at, 3).trimmed().toInt() == no)
                return at;
        return -1;
    }
    static QByteArray Without(QByteArray file, int no) {
        const qsizetype at = At(file, no);
        return at < 0 ? file : file.remove(at, kRec);
    }
    std::map<int, quint32> Store(const PrdKind& k) const {
        std::map<int, quint32> out;
        for (int p = k.firstNo; p <= k.lastNo; ++p)
            out[p] = Para(p);
        return out;
    }
    void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray Slurp(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // What the tables hold, pin by pin.
    static QStringList Tables() {
        QStringList out;
        const DevState& d = Dev();
        auto pins = [&out](const auto& table) {
            for (const DevPinRec& p : table)
                out << QString::number(p.ParaNo) + ':' + p.ParaValue;
        };
        pins(d.DiPinIfu);
        pins(d.DoPinIfu);
        pins(d.DiPinExt);
        pins(d.DoPinExt);
        for (const AutoOnRec& a : d.AutoOnTbl)
            out << a.AutoParaNo + ':' + a.AutoFlag[0] + a.AutoFlag[1] + a.AutoFlag[2];
        for (const AutoDevRec& a : d.InDevAuto)
            out << a.AutoState;
        return out;
    }
    // The value the window holds for parameter `no` (an input or output
    // parameter of the base unit), as Write sends it.
    static quint32 WindowValue(const PrdKind& k, int no) {
        const DevState& d = Dev();
        const bool in = no < k.firstOut;
        const int i = no - (in ? k.firstIn : k.firstOut);
        auto value = [&](size_t row) {
            return in ? d.DiPinIfu.at(row).ParaValue : d.DoPinIfu.at(row).ParaValue;
        };
        const QString v =
            k.type == 12 ? value(size_t(i)) : value(size_t(2 * i + 1)) + value(size_t(2 * i));
        return v.toUInt(nullptr, 16);
    }
    // The amplifier of kind `k` with its assignment read into the pin window
    // and the palette's device dropped on an input row.
    void Begin(const PrdKind& k) {
        Start(k.type, k.variant);
        SetBlockOpen();
        ASSERT_TRUE(OpenPair(true));
        Drop(k.dropKind, k.dropIndex, k.slot, 1, k.dropRow);
    }
    void Click(QPushButton* b) {
        b->click();
        amp_->WaitIdle(60000);
        QApplication::processEvents();
    }
};

// An input and an output record deleted (type 12: No.103 and No.141; type
// 14 variant 2: the pairs No.62 and No.79). The file opens without a word
// over the initial values, each remaining record on the pins of its own
// number, and Write puts back the assignment the file was saved from: no
// parameter of the unit changes but the two the file lacks, which take what
// the window showed for them (here the initial values). Before, on type 12 the open
// failed with "An unexpected error occurred. Error: 9 ... More pins than the
// window has" (the output records counted from a shorted input run) and
// Write sent the initial values; on type 14 every later input pair moved
// one parameter down (the dropped device to No.62) and the output pairs,
// counted on from the inputs, ended in the same "Error: 9".
TEST_P(PrdRecords, ADeletedRecordMovesNoPinToAnotherParameter) {
    const PrdKind k = GetParam();
    Begin(k);
    ASSERT_FALSE(HasFatalFailure());
    msgs.shown.clear();
    Click(pin->Command1[1]); // write, "0175" answered OK
    ASSERT_EQ(msgs.Numbers(), QStringList({"0175", "0178"}));
    const std::map<int, quint32> kept = Store(k);
    const QString a = QDir(folder.Path()).filePath("a.prd");
    FileItem(1, a);
    const QByteArray file = Slurp(a);
    ASSERT_GE(At(file, k.deletedIn), 0);
    ASSERT_GE(At(file, k.deletedOut), 0);
    const QString b = QDir(folder.Path()).filePath("b.prd");
    WriteFile(b, Without(Without(file, k.deletedIn), k.deletedOut));

    Click(pin->Command1[3]); // the initial values
    // The parameters the file lacks keep what the window shows.
    std::map<int, quint32> expected = kept;
    for (int no : {k.deletedIn, k.deletedOut})
        expected[no] = WindowValue(k, no);
    msgs.shown.clear();
    FileItem(0, b);
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    EXPECT_EQ(pin->Label17->text(), b);
    Click(pin->Command1[1]);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0175", "0178"}));
    const std::map<int, quint32> now = Store(k);
    for (const auto& [p, raw] : expected)
        EXPECT_EQ(now.at(p), raw) << "parameter " << p;
    EXPECT_EQ(now.at(k.firstIn + (k.type == 12 ? k.dropRow : k.dropRow / 2)),
              kept.at(k.firstIn + (k.type == 12 ? k.dropRow : k.dropRow / 2)))
        << "the device dropped before the save";
}

// The records changed as a table of cases. Records in another order read
// as the file does; a record doubled, renumbered to a number the
// assignment lacks, to the next record's number or to no number, or one
// named as another amplifier type names its parameter, refuses the file
// with "0250" naming the record, the numbers expected and found, and the
// file; the tables and the file name shown stay as they were.
TEST_P(PrdRecords, EveryRecordByItsNumberOrTheFileRefused) {
    const PrdKind k = GetParam();
    Begin(k);
    ASSERT_FALSE(HasFatalFailure());
    const QString a = QDir(folder.Path()).filePath("a.prd");
    FileItem(1, a);
    const QByteArray file = Slurp(a);
    Click(pin->Command1[3]);
    FileItem(0, a);
    const QStringList original = Tables();
    const qsizetype in = At(file, k.deletedIn);
    ASSERT_GE(in, 0);
    const int line = int(in / kRec) + 1;
    auto swapped = [&] {
        QByteArray b = file;
        b.replace(in, kRec, file.mid(in + kRec, kRec));
        b.replace(in + kRec, kRec, file.mid(in, kRec));
        return b;
    };
    auto changed = [&](qsizetype from, const QByteArray& text) {
        QByteArray b = file;
        b.replace(in + from, text.size(), text);
        return b;
    };
    // The record renumbered to the next parameter's number: refused where
    // that record comes (found again), unless its name tells first that it
    // is not that parameter's, and, where the name is one other parameter's
    // of the file, whose.
    auto nameAt = [&](qsizetype rec) { return file.mid(rec + 3, 29).trimmed(); };
    const qsizetype next = At(file, k.deletedIn + 1);
    ASSERT_GE(next, 0);
    int named = 0;
    for (qsizetype at = 0; at + kRec <= file.size(); at += kRec)
        named += nameAt(at) == nameAt(in) ? 1 : 0;
    const QString nextSaid =
        nameAt(in) == nameAt(next)
            ? QStringLiteral("Record %1: No.%2 found again (record %3 carries it)")
                  .arg(qMax(line, int(next / kRec) + 1))
                  .arg(k.deletedIn + 1)
                  .arg(qMin(line, int(next / kRec) + 1))
        : named == 1 ? QStringLiteral("Record %1: No.%2 found with the name \"%3\" of No.%4; "
                                      "\"%5\" expected for No.%2")
                           .arg(line)
                           .arg(k.deletedIn + 1)
                           .arg(QString::fromLatin1(nameAt(in)))
                           .arg(k.deletedIn)
                           .arg(QString::fromLatin1(nameAt(next)))
                     : QStringLiteral("Record %1: No.%2 found with the name \"%3\", \"%4\" "
                                      "expected")
                           .arg(line)
                           .arg(k.deletedIn + 1)
                           .arg(QString::fromLatin1(nameAt(in)), QString::fromLatin1(nameAt(next)));
    const struct {
        const char* what;
        QByteArray bytes;
        QString said; // "" = read as the file
    } cases[] = {
        {"out of order", swapped(), ""},
        {"doubled", file.left(in + kRec) + file.mid(in, kRec) + file.mid(in + kRec),
         QStringLiteral("Record %1: No.%2 found again (record %3 carries it)")
             .arg(line + 1)
             .arg(k.deletedIn)
             .arg(line)},
        {"renumbered past the assignment", changed(0, "999"),
         QStringLiteral("Record %1: a number of the assignment's parameters (No.%2 to No.")
             .arg(line)
             .arg(k.firstNo)},
        {"renumbered to the next number",
         changed(0, QByteArray::number(k.deletedIn + 1).leftJustified(3)), nextSaid},
        {"no number", changed(0, "   "),
         QStringLiteral("Record %1: a parameter number expected, \"\" found").arg(line)},
        {"another type", changed(3, QByteArray("Speed loop gain").leftJustified(29)),
         QStringLiteral("Record %1: No.%2 found with the name \"Speed loop gain\"")
             .arg(line)
             .arg(k.deletedIn)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QDir(folder.Path()).filePath("changed.prd");
        WriteFile(path, c.bytes);
        Click(pin->Command1[3]);
        FileItem(0, a);
        msgs.shown.clear();
        FileItem(0, path);
        if (c.said.isEmpty()) {
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
            EXPECT_EQ(Tables(), original);
            EXPECT_EQ(pin->Label17->text(), path);
        } else {
            ASSERT_EQ(msgs.Numbers(), QStringList{"0250"});
            EXPECT_TRUE(msgs.shown[0].text.contains(c.said)) << msgs.shown[0].text.toStdString();
            EXPECT_TRUE(msgs.shown[0].text.endsWith("(" + path + ")"));
            EXPECT_EQ(Tables(), original);
            EXPECT_EQ(pin->Label17->text(), a);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, PrdRecords,
                         ::testing::Values(PrdKind{12, 0, 1, 1, "2", 5, 100, 155, 103, 141, 100,
                                                   140},
                                           PrdKind{14, 2, 1, 5, "", 4, 60, 88, 62, 79, 61, 79}));

} // namespace
} // namespace devwired
