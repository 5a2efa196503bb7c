// Settings and index files: number reading, the per-type index lookup with
// its I/D pair and last-match files, the registry values, and the byte
// widths of every settings file the system folder ships.
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "link/settings.h"
#include "sysfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace sslink;

namespace {

// A file that cannot be opened and an empty file both come back as an empty array, so callers must
// check the size where the difference matters.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Leading blanks are skipped and reading stops at the first character that cannot continue the
// number: "1.2.3" gives 1.2 and " 5x" gives 5. Text that does not start with a number gives 0, not
// an error.
TEST(Val, ReadsTheLeadingNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"03", 3},  {"  7", 7}, {"3 ", 3},    {"12\r", 12}, {"abc", 0},
        {"", 0},    {"  ", 0},  {"-12", -12}, {"+4", 4},    {"2.5", 2.5},
        {" 5x", 5}, {"x5", 0},  {"-", 0},     {".5", 0.5},  {"1.2.3", 1.2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
}

// A half goes to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The result must fit 16
// signed bits: 32767 passes, while 32768 raises RunError instead of wrapping round.
TEST(Val, RoundsHalvesToEvenAndRefusesOverflow) {
    const struct {
        double in;
        int out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {32767, 32767}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundInt(c.in), c.out) << c.in;
    EXPECT_THROW(RoundInt(32768), RunError);
    EXPECT_THROW(RoundInt(-40000), RunError);
    // The count is the file size divided by the record length and then rounded, not cut off. A
    // file with a partial last record can therefore count one record more than it holds whole: 62
    // bytes give 16, though only 15 are complete.
    EXPECT_EQ(RecordCount(62, 4), 16); // 15.5 rounds to even
    EXPECT_EQ(RecordCount(58, 4), 14); // 14.5 rounds to even
    EXPECT_EQ(RecordCount(124, 31), 4);
}

// One index record of 31 bytes (34 with a help number).
QByteArray SettingsRec(const char* type, char variant, char flag, char kind, const char* name,
               const char* helpNo = nullptr) {
    // The type takes two characters, blank-padded as in " 5". With variant, flag, kind and their
    // separators that makes 9 bytes, the name fills 20, and CR LF brings it to 31. A longer name
    // is cut to 20 so that the record length holds.
    QByteArray r = QByteArray(type) + ' ' + variant + ' ' + flag + ' ' + kind + ' ' +
                   QByteArray(name).leftJustified(20, ' ', true);
    if (helpNo)
        r += helpNo;
    return r + "\r\n";
}

// The field is a key of the map in FieldOf, and the value is compared as text, numbers included.
struct SettingsExpect {
    const char* field;
    const char* value;
};

// Numbers are turned into text, so a help number stored as "012" is expected as "12". A misspelt
// field name throws from at() instead of passing unnoticed.
QString FieldOf(const std::string& name) {
    const SysState& s = Sys();
    const std::map<std::string, QString> f = {
        {"ParaIdxFile", s.ParaIdxFile},
        {"ParaDefFile", s.ParaDefFile},
        {"MoniIdxFile", s.MoniIdxFile},
        {"MoniDefFile", s.MoniDefFile},
        {"DipMapFile", s.DipMapFile},
        {"DopMapFile", s.DopMapFile},
        {"AlarmMsgFile", s.AlarmMsgFile},
        {"FuncDevIFile", s.FuncDevIFile},
        {"HelpFile", s.HelpFile},
        {"HelpNo", QString::number(s.HelpNo)},
        {"HelpNo2", QString::number(s.HelpNo2)},
    };
    return f.at(name);
}

TEST(IdxLookup, CaseTable) {
    const struct Case {
        const char* what;
        const char* file;
        std::vector<QByteArray> recs;
        // Type, flag and variant, in the order IdxLookupAll takes them. In the record itself the
        // variant comes before the flag, so the two are easily swapped.
        int t, f, v;
        std::vector<SettingsExpect> expect;
    } cases[] = {
        {"type 12 I record last: no D",
         "paramet.idx",
         {SettingsRec("11", '0', '0', 'D', "other.dat"), SettingsRec("12", '0', '0', 'I', "pi12.dat")},
         12,
         0,
         0,
         {{"ParaIdxFile", "pi12.dat"}, {"ParaDefFile", ""}}},
        {"type 12 D record without I before it",
         "paramet.idx",
         {SettingsRec("12", '0', '0', 'D', "pd12.dat"), SettingsRec("12", '0', '0', 'I', "pi12.dat")},
         12,
         0,
         0,
         {{"ParaIdxFile", ""}, {"ParaDefFile", "pd12.dat"}}},
        {"type 13 I then the next record as D whatever its keys",
         "monitor.idx",
         {SettingsRec("13", '0', '0', 'I', "mi13.dat"), SettingsRec(" 4", '1', '1', 'D', "md04.dat")},
         13,
         0,
         0,
         {{"MoniIdxFile", "mi13.dat"}, {"MoniDefFile", "md04.dat"}}},
        {"type 12 I followed by another I: no D",
         "paramet.idx",
         {SettingsRec("12", '0', '0', 'I', "a.dat"), SettingsRec("12", '0', '0', 'I', "b.dat")},
         12,
         0,
         0,
         {{"ParaIdxFile", "a.dat"}, {"ParaDefFile", ""}}},
        {"type 5: first match in a pair file",
         "paramet.idx",
         {SettingsRec(" 5", '0', '0', 'D', "first.dat"), SettingsRec(" 5", '0', '0', 'D', "second.dat")},
         5,
         0,
         0,
         {{"ParaDefFile", "first.dat"}, {"ParaIdxFile", ""}}},
        {"type 5: an I kind counts as the only record",
         "paramet.idx",
         {SettingsRec(" 5", '0', '0', 'I', "only.dat")},
         5,
         0,
         0,
         {{"ParaDefFile", "only.dat"}, {"ParaIdxFile", ""}}},
        {"type 5: last match in a map file",
         "dipmap.idx",
         {SettingsRec(" 5", '0', '0', 'D', "first.dat"), SettingsRec(" 6", '0', '0', 'D', "x.dat"),
          SettingsRec(" 5", '0', '0', 'D', "second.dat")},
         5,
         0,
         0,
         {{"DipMapFile", "second.dat"}}},
        {"blank variant column counts as 0",
         "alarmmsg.idx",
         {SettingsRec(" 5", ' ', '0', 'D', "alm5.dat")},
         5,
         0,
         0,
         {{"AlarmMsgFile", "alm5.dat"}}},
        {"flag and variant must both match",
         "dopmap.idx",
         {SettingsRec("10", '1', '0', 'D', "v1.dat"), SettingsRec("10", '0', '1', 'D', "f1.dat")},
         10,
         0,
         0,
         {{"DopMapFile", ""}}},
        {"leading blanks of a name are kept, trailing ones dropped",
         "funcdevi.idx",
         {SettingsRec("12", '0', '0', 'D', " lead.dat")},
         12,
         0,
         0,
         {{"FuncDevIFile", " lead.dat"}}},
        {"help record of type 11",
         "syshelp.idx",
         {SettingsRec("11", '0', '0', 'D', "helpfile10", "012")},
         11,
         0,
         0,
         {{"HelpFile", "helpfile10"}, {"HelpNo", "12"}, {"HelpNo2", "0"}}},
        {"help pair of type 12",
         "syshelp.idx",
         {SettingsRec("12", '0', '0', 'I', "h12.htm", "005"), SettingsRec("12", '0', '0', 'D', "unused", "127")},
         12,
         0,
         0,
         {{"HelpFile", "h12.htm"}, {"HelpNo", "5"}, {"HelpNo2", "127"}}},
        {"help D record alone on type 13 sets only the second number",
         "syshelp.idx",
         {SettingsRec("13", '0', '0', 'D', "h13.htm", "099")},
         13,
         0,
         0,
         {{"HelpFile", ""}, {"HelpNo", "0"}, {"HelpNo2", "99"}}},
        {"a partial last record is past the end",
         "dipmap.idx",
         {SettingsRec(" 5", '0', '0', 'D', "whole.dat"), SettingsRec(" 5", '0', '0', 'D', "cut.dat").left(20)},
         5,
         0,
         0,
         {{"DipMapFile", "whole.dat"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps index files of earlier cases out of the lookup.
        QTemporaryDir dir;
        const QString path = dir.path() + '/';
        QByteArray bytes;
        // In the case with the cut record this gives 31 + 20 = 51 bytes. The second record would
        // win as the last match in a map file, but it is incomplete, so "whole.dat" stays.
        for (const QByteArray& r : c.recs)
            bytes += r;
        QFile f(path + c.file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing writes the buffered bytes to disk; the lookup opens the file by itself and could
        // otherwise find it empty.
        f.close();
        Sys().Reset();
        // Old values are planted so that a case expecting an empty name or a zero proves that the
        // lookup cleared it, and not merely that nothing was ever set.
        Sys().ParaDefFile = Sys().DipMapFile = Sys().HelpFile = "stale";
        Sys().HelpNo = 9;
        IdxLookupAll(path, c.t, c.f, c.v, true);
        for (const SettingsExpect& e : c.expect)
            EXPECT_EQ(FieldOf(e.field), e.value) << e.field;
        // Every other index file was missing: opened for records, it now
        // exists, empty.
        EXPECT_TRUE(QFile::exists(path + "funcdevo.idx"));
        EXPECT_EQ(QFileInfo(path + "funcdevo.idx").size(), 0);
    }
}

// The index holds only type 10 and the lookup asks for type 11, so nothing matches. With the last
// argument false the old names survive, both for the file without a match and for the map file
// that does not exist. With true the same lookup empties them.
TEST(IdxLookup, WithoutClearingAFileWithoutMatchKeepsItsNames) {
    QTemporaryDir dir;
    const QString path = dir.path() + '/';
    QFile f(path + "paramet.idx");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(SettingsRec("10", '0', '0', 'D', "p10.dat"));
    f.close();
    Sys().Reset();
    Sys().ParaDefFile = "kept.dat";
    Sys().DipMapFile = "keptmap.dat";
    IdxLookupAll(path, 11, 0, 0, false);
    EXPECT_EQ(Sys().ParaDefFile, "kept.dat");
    EXPECT_EQ(Sys().DipMapFile, "keptmap.dat");
    IdxLookupAll(path, 11, 0, 0, true);
    EXPECT_EQ(Sys().ParaDefFile, "");
    EXPECT_EQ(Sys().DipMapFile, "");
}

// ---- registry values ----------------------------------------------------

class Registry : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = dir_.path() + "/registry.ini";
        // Has to be set before the first read, since RegGetStr gets only the name of the value and
        // no path.
        qputenv("SERVOSTAT_REGISTRY", file_.toLocal8Bit());
    }
    // The temporary folder goes away with the fixture, so the variable must not keep pointing
    // later tests to it.
    void TearDown() override { qunsetenv("SERVOSTAT_REGISTRY"); }
    // Values live in the group "CurrentVersion". The sync puts them on disk at once, so that a
    // separate reader of the same file finds them.
    void Set(const QString& name, const QVariant& v) {
        QSettings s(file_, QSettings::IniFormat);
        s.setValue("CurrentVersion/" + name, v);
        s.sync();
    }
    QTemporaryDir dir_;
    QString file_;
};

// Each failure has its own status, and in each of them the caller's string must stay as it was.
TEST_F(Registry, ValuesAndTheirFailures) {
    Set("UserCorp", QString("Acme Drives Ltd"));
    // In an INI file a list is written as text with commas, which is also how an unquoted value
    // with a comma is read back. The reader has to join the parts again with ", ".
    Set("UserName", QStringList{"Smith", "J."});
    // QSettings marks a byte array in the file, so it does not come back as a plain string and is
    // refused with status 13.
    Set("Language", QByteArray("US"));
    // A length of 1023 characters is already too much and gives status 234; the value is refused,
    // not cut.
    Set("SystemFontName", QString(1023, 'x'));
    Set("SystemFilePath", QString("/opt/sys/"));
    const struct {
        const char* name;
        int status;
        const char* value;
    } cases[] = {
        {"UserCorp", 0, "Acme Drives Ltd"}, // blanks kept: the buffer's NUL comes first
        {"UserName", 0, "Smith, J."},       // INI text with a comma
        {"SystemFilePath", 0, "/opt/sys/"},   {"Language", 13, "unchanged"}, // not a plain string
        {"SystemFontName", 234, "unchanged"}, // longer than the buffer
        {"Missing", 2, "unchanged"},
    };
    for (const auto& c : cases) {
        // Set anew for each case, so that a value read before cannot pass for an untouched one.
        QString v = "unchanged";
        EXPECT_EQ(RegGetStr(c.name, v), c.status) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
    }
}

// ---- the shipped settings files ------------------------------------------

class ShippedFiles : public ::testing::Test {
  protected:
    testsupport::TempSysFolder folder;
    QString P() const { return folder.Path(); }
};

// Every record of `name` has `len` bytes ending in CR LF.
void ExpectRecords(const QString& path, int len, const char* name, int minCount = 1) {
    const QByteArray b = ReadAll(path);
    // Without the minimum an empty file would pass, as 0 divides by any length. A failed ASSERT
    // leaves only this helper, so the caller goes on to the next file.
    ASSERT_GE(b.size(), len * minCount) << name;
    ASSERT_EQ(b.size() % len, 0) << name;
    for (qsizetype at = 0; at < b.size(); at += len)
        ASSERT_EQ(b.mid(at + len - 2, 2), "\r\n") << name << " record " << at / len + 1;
}

// The readers find a record by its position, so one byte too many or too few would shift every
// record behind it. The lengths come from the constants in the settings code, apart from the 6
// bytes of a port record.
TEST_F(ShippedFiles, ByteWidths) {
    const struct {
        const char* file;
        int len;
        int count; // 0 = any number
    } files[] = {
        {"sysfix.dat", SysfixRecLen, 6},  {"bolatdsp.dat", BaudRecLen, 0},
        {"kindsdsp.dat", KindsRecLen, 0}, {"clsdisp.dat", ClsRecLen, 0},
        {"stadisp.dat", StaRecLen, 32},   {"portdsp.dat", 6, 11},
        {"paramet.idx", IdxRecLen, 0},    {"monitor.idx", IdxRecLen, 0},
        {"dipmap.idx", IdxRecLen, 0},     {"dopmap.idx", IdxRecLen, 0},
        {"alarmmsg.idx", IdxRecLen, 0},   {"difmap.idx", IdxRecLen, 0},
        {"dofmap.idx", IdxRecLen, 0},     {"funcdevi.idx", IdxRecLen, 0},
        {"funcdevo.idx", IdxRecLen, 0},   {"syshelp.idx", HelpIdxRecLen, 0},
    };
    for (const auto& f : files) {
        ExpectRecords(folder.File(f.file), f.len, f.file);
        // A file with a fixed count must have exactly that many records; for the others one record
        // is enough.
        if (f.count) {
            EXPECT_EQ(ReadAll(folder.File(f.file)).size(), f.len * f.count) << f.file;
        }
    }
    // Index records: separators at columns 3, 5, 7 and 9, kind I or D.
    for (const char* idx : {"paramet.idx", "monitor.idx", "dipmap.idx", "syshelp.idx"}) {
        // Help records carry three more digits at the end, 34 bytes instead of 31, but the columns
        // checked below are the same in both.
        const int len = QByteArray(idx) == "syshelp.idx" ? HelpIdxRecLen : IdxRecLen;
        for (const QByteArray& r : ReadRecords(folder.File(idx), len)) {
            EXPECT_TRUE(r[2] == ' ' && r[4] == ' ' && r[6] == ' ' && r[8] == ' ') << r.constData();
            EXPECT_TRUE(r[7] == 'I' || r[7] == 'D') << r.constData();
        }
    }
    // The first line holds six two-character stations with five blanks, 12 + 5 = 17 bytes, and 19
    // with its CR LF. The second line is one station and CR LF, 4 bytes more.
    const QByteArray stafix = ReadAll(folder.File("stafix.dat"));
    EXPECT_EQ(stafix.indexOf("\r\n"), 17);
    EXPECT_EQ(stafix.size(), 19 + 4);
}

// Reads the same files through the functions the settings use, to check counts, order and the
// behaviour at the ends of a list.
TEST_F(ShippedFiles, ListsReadBack) {
    const QStringList ports = ReadPortNames(P());
    ASSERT_EQ(ports.size(), 11);
    // The list starts at index 0, so index 10 is the last of the eleven names. Its four characters
    // and CR LF fill the 6-byte record exactly.
    EXPECT_EQ(ports[10], "CM10");
    EXPECT_EQ(QSet<QString>(ports.begin(), ports.end()).size(), 11) << "port names must differ";
    const QStringList stations = ReadStationTexts(P());
    ASSERT_EQ(stations.size(), 32);
    EXPECT_EQ(stations[0], "00");
    EXPECT_EQ(stations[31], "31");
    // Baud texts are numbered from 1, unlike the port and station lists. A number past the end
    // gives an empty text, but 0 raises RunError.
    EXPECT_EQ(ReadBaudText(P(), 1), "9600");
    EXPECT_EQ(ReadBaudText(P(), 99), ""); // past the end
    EXPECT_THROW(ReadBaudText(P(), 0), RunError);
    EXPECT_FALSE(AutoStartWanted(P()));
}

// Every kind the settings offer has a class, a display-text file, and per
// class the file names of its parameters, monitors and help.
TEST_F(ShippedFiles, EveryKindAndClassHasItsFiles) {
    const QList<KindRec> kinds = ReadKinds(P());
    const QList<ClsRec> classes = ReadClasses(P());
    QSet<int> types;
    for (const KindRec& k : kinds) {
        SCOPED_TRACE(k.name.toStdString());
        EXPECT_FALSE(k.name.isEmpty());
        types.insert(k.type);
        // The display file is chosen by type alone, so kinds that differ only in variant share it.
        const QByteArray disp = ReadDispChr(P(), k.type);
        EXPECT_TRUE(QFile::exists(folder.File(QString::fromLatin1(disp)))) << disp.constData();
        int n = 0;
        for (const ClsRec& c : classes) {
            // A class belongs to a kind only if type and variant both agree; the type alone would
            // mix in the classes of another variant.
            if (c.type != k.type || c.variant != k.variant)
                continue;
            ++n;
            // Starts each class from an empty state, so that a name found for the class before
            // cannot hide a missing record.
            Sys().Reset();
            // The class number is what the index records are matched against as their flag.
            IdxLookupAll(P(), k.type, c.cls, k.variant, true);
            const SysState& s = Sys();
            // Only types 12 and 13 have paired records, so only they may have the two index names
            // and a second help number. The comparisons below fail both when one is missing and
            // when another type has one.
            const bool multi = k.type == 12 || k.type == 13;
            EXPECT_FALSE(s.ParaDefFile.isEmpty());
            EXPECT_FALSE(s.MoniDefFile.isEmpty());
            EXPECT_EQ(s.ParaIdxFile.isEmpty(), !multi);
            EXPECT_EQ(s.MoniIdxFile.isEmpty(), !multi);
            EXPECT_FALSE(s.AlarmMsgFile.isEmpty());
            EXPECT_FALSE(s.HelpFile.isEmpty());
            EXPECT_EQ(s.HelpNo2 != 0, multi);
            // Only types 12 and 14 have this file; for the other types the name must stay empty.
            EXPECT_EQ(s.FuncDevIFile.isEmpty(), k.type != 12 && k.type != 14);
        }
        // A kind without a class would skip all the checks above and pass unnoticed without this
        // count.
        EXPECT_GE(n, 1) << "no class";
    }
    // Compared as a whole set, so a type that disappears fails just as a new one does. Type 9 is
    // not among them.
    const QSet<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(types, all);
}

} // namespace
