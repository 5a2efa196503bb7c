// The system folder: generated files match their source tables, and for
// every amplifier kind the settings offer, what the program reads exists:
// the files its index files name, the screen keys, message numbers and help
// contexts of the code, and parameter ranges the amplifier can show.
#include "devassign/devtables.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/settings.h"
#include "mainwin/help.h"
#include "mainwin/menuinf.h"
#include "mainwin/menustate.h"
#include "params/pararules.h"
#include "sysfolder.h"
#include "walkfixture.h"

#include <QKeySequence>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace sftest {
namespace {

TEST(SystemFolder, GeneratedFilesAreUpToDate) {
    QTemporaryDir out;
    QProcess gen;
    gen.start(QStringLiteral("/usr/bin/python3"), {kSource + "/sysdata/gen.py", out.path()});
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    QStringList made;
    for (QDirIterator it(out.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        made << QDir(out.path()).relativeFilePath(it.next());
    ASSERT_FALSE(made.isEmpty());
    EXPECT_TRUE(made.contains("help/help12.htm")) << "files of subfolders are compared too";
    for (const QString& f : made)
        EXPECT_EQ(ReadAll(out.filePath(f)), ReadAll(kSysData + f))
            << f.toStdString() << " differs from its table: run sysdata/gen.py";
    // And nothing is committed that no table makes any more.
    for (QDirIterator it(kSysData, {"*.dat", "*.idx", "*.bmp", "*.htm"}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString f = QDir(kSysData).relativeFilePath(it.next());
        if (f.startsWith("src/"))
            continue;
        EXPECT_TRUE(made.contains(f)) << f.toStdString() << " is made by no generator";
    }
}

TEST(SystemFolder, FilesArePlainAsciiWithCrLf) {
    const QDir dir(kSysData);
    for (const QString& f : dir.entryList({"*.dat", "*.idx"}, QDir::Files)) {
        const QByteArray b = ReadAll(dir.filePath(f));
        // The one exception: the keys of "rotrea.dat" are the reason texts as
        // the older amplifiers send them, and the reason they split over two
        // items is half-width katakana (key columns 1-10 of its records).
        const bool keyBytes = f == "rotrea.dat";
        for (qsizetype i = 0; i < b.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(b[i]);
            if (!(keyBytes && i % 50 < 10)) {
                ASSERT_LT(c, 0x80) << f.toStdString() << " byte " << i;
            }
            if (c == '\n') {
                ASSERT_TRUE(i > 0 && b[i - 1] == '\r') << f.toStdString() << " byte " << i;
            }
        }
    }
}

// ---- every kind and the files its index files name ---------------------------

// The kind's data files as the start-up looks them up (on a copy: the lookup
// creates a missing index file).
struct Named {
    QString what, file;
};
std::vector<Named> NamedFiles(const testsupport::TempSysFolder& copy, const Kind& k) {
    sslink::SysState& s = sslink::Sys();
    s.Reset();
    sslink::IdxLookupAll(copy.Path(), k.type, k.flag, k.variant, true);
    return {{"paramet.idx I", s.ParaIdxFile},    {"paramet.idx D", s.ParaDefFile},
            {"monitor.idx I", s.MoniIdxFile},    {"monitor.idx D", s.MoniDefFile},
            {"dipmap.idx", s.DipMapFile},        {"dopmap.idx", s.DopMapFile},
            {"alarmmsg.idx", s.AlarmMsgFile},    {"difmap.idx", s.DifMapFile},
            {"dofmap.idx", s.DofMapFile},        {"funcdevi.idx", s.FuncDevIFile},
            {"funcdevo.idx", s.FuncDevOFile},    {"syshelp.idx", s.HelpFile}};
}

// Record `n` (from 1) of a file of fixed records, cut at its first blank or CR.
QString RecordName(const QString& file, int recLen, int n) {
    const QByteArray all = ReadAll(kSysData + file);
    QByteArray rec = all.mid(qsizetype(n - 1) * recLen, recLen);
    for (char stop : {' ', '\r', '\0'})
        if (const qsizetype i = rec.indexOf(stop); i >= 0)
            rec.truncate(i);
    return QString::fromLatin1(rec);
}

TEST(SystemFolder, EveryKindHasAClass) {
    std::vector<std::pair<int, int>> classless;
    EXPECT_FALSE(Kinds(&classless).empty());
    for (auto [t, v] : classless)
        ADD_FAILURE() << "kindsdsp.dat offers type " << t << " variant " << v
                      << ", clsdisp.dat has no class for it";
}

TEST(SystemFolder, EveryFileAnIndexNamesExists) {
    testsupport::TempSysFolder copy;
    for (const Kind& k : Kinds()) {
        const std::vector<Named> named = NamedFiles(copy, k);
        // The files every kind needs; the unit types add the unit station's,
        // the device-assignment types their device lists, the types whose
        // input/output page reads pin maps their pin maps.
        QStringList needed = {"paramet.idx D", "monitor.idx D", "alarmmsg.idx", "difmap.idx",
                              "dofmap.idx", "syshelp.idx"};
        if (k.type == 12 || k.type == 13)
            needed << "paramet.idx I" << "monitor.idx I";
        if (k.type == 12 || k.type == 14)
            needed << "funcdevi.idx" << "funcdevo.idx";
        const bool pinMaps = k.type >= 5 && k.type != 8; // the older types 1-4 and 8 name signals by code
        if (pinMaps)
            needed << "dipmap.idx" << "dopmap.idx";
        for (const Named& n : named) {
            if (n.file.isEmpty()) {
                EXPECT_FALSE(needed.contains(n.what))
                    << k.Name().toStdString() << ": " << n.what.toStdString() << " names no file";
                continue;
            }
            EXPECT_TRUE(QFile::exists(kSysData + n.file))
                << k.Name().toStdString() << ": " << n.what.toStdString() << " names "
                << n.file.toStdString() << ", which does not exist";
        }
        // Files found by record number = type.
        const QList<QByteArray> dispchr = Lines(kSysData + "dispchr.idx");
        ASSERT_GE(dispchr.size(), k.type);
        EXPECT_TRUE(QFile::exists(kSysData + QString::fromLatin1(dispchr[k.type - 1].trimmed())))
            << k.Name().toStdString() << ": dispchr.idx names "
            << dispchr[k.type - 1].constData() << ", which does not exist";
        const struct {
            const char* index;
            int recLen;
        } byType[] = {{"dipmac.idx", 14}, {"dopmac.idx", 14}, {"monihelp.idx", 14},
                      {"parahelp.idx", 14}, {"didohelp.idx", 15}};
        for (const auto& b : byType) {
            const QString name = RecordName(QLatin1String(b.index), b.recLen, k.type);
            EXPECT_TRUE(name.isEmpty() || QFile::exists(kSysData + name))
                << k.Name().toStdString() << ": " << b.index << " names " << name.toStdString()
                << ", which does not exist";
        }
    }
}

// The device assignment offers a pin only where an assignment parameter
// carries it: for every kind with the assignment, each pin table, as the
// window reads it from the pin maps, holds no more pins than the parameter
// block of "ParaFuncDev.dat" (the kind's column) carries. Type 14 variant 2
// once listed 40 input pins against 18 pair parameters: four pins were
// offered that nothing wrote, compared or saved.
TEST(SystemFolder, EveryPinMapFitsTheParametersThatCarryIt) {
    testsupport::TempSysFolder copy;
    const QList<QByteArray> funcDev = Lines(kSysData + "ParaFuncDev.dat");
    int checked = 0;
    for (const Kind& k : Kinds()) {
        if (k.type != 12 && k.type != 14)
            continue;
        SCOPED_TRACE(k.Name().toStdString());
        // Entry n (from 1) of the kind's column: 8, 15, or 22 for 14 variant 2.
        const int col = k.type == 12 ? 8 : (k.variant == 2 ? 22 : 15);
        auto entry = [&](int n) {
            return n <= funcDev.size() ? funcDev[n - 1].mid(col - 1, 3).trimmed().toInt() : 0;
        };
        const int perParam = k.type == 14 ? 2 : 1;
        auto carried = [&](int first) { return perParam * (entry(first + 1) - entry(first) + 1); };
        sslink::SysState& s = sslink::Sys();
        s.Reset();
        sslink::IdxLookupAll(copy.Path(), k.type, k.flag, k.variant, true);
        devassign::Dev().Reset();
        ASSERT_EQ(devassign::PinMapsRead(copy.Path(), k.type, s.DipMapFile, s.DopMapFile), "0");
        const devassign::DevState& d = devassign::Dev();
        auto pins = [](const auto& table) {
            int n = 0;
            for (const auto& row : table)
                n += !row.PinName.isEmpty();
            return n;
        };
        const struct {
            const char* table;
            int pins, first;
        } tables[] = {{"DiPinIfu", pins(d.DiPinIfu), 1},
                      {"DoPinIfu", pins(d.DoPinIfu), 3},
                      {"DiPinExt", pins(d.DiPinExt), 7},
                      {"DoPinExt", pins(d.DoPinExt), 9}};
        for (const auto& t : tables) {
            if (k.type == 14 && t.first >= 7)
                continue; // one set of pins
            EXPECT_GT(t.pins, 0) << t.table;
            EXPECT_LE(t.pins, carried(t.first))
                << t.table << ": parameters " << entry(t.first) << " to " << entry(t.first + 1)
                << " carry " << carried(t.first) << " pins";
            ++checked;
        }
    }
    EXPECT_GE(checked, 4 + 2 * 3);
}

// ---- pictures ---------------------------------------------------------------------

TEST(SystemFolder, EveryPictureOfTheCodeExists) {
    static const QRegularExpression pic(QStringLiteral(R"re("([\w%]+)\.bmp")re"));
    int found = 0;
    for (const auto& [path, text] : ProgramSources())
        for (auto m = pic.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            QStringList names{hit.captured(1)};
            // A numbered picture ("12m%1"): the response levels 0 to 15.
            if (names[0].contains("%1")) {
                const QString pattern = names.takeFirst();
                for (int n = 0; n <= 15; ++n)
                    names << QString(pattern).replace("%1", QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
            }
            for (const QString& n : names) {
                ++found;
                EXPECT_TRUE(QFile::exists(kSysData + n + ".bmp"))
                    << "picture " << n.toStdString() << ".bmp (" << path.toStdString() << ":"
                    << LineOf(text, hit.capturedStart()) << ") is not in the system folder";
            }
        }
    EXPECT_GT(found, 30) << "the scan finds too few pictures: check its pattern";
}

// ---- parameter ranges ----------------------------------------------------------

// What is wrong with one definition record for type `t`, or "".
QString RangeFault(int t, const QByteArray& rec) {
    const QString range = QString::fromLatin1(rec.mid(50, 13)).trimmed();
    const QString init = QString::fromLatin1(rec.mid(63, 6)).trimmed();
    const qsizetype dash = range.indexOf(u'-', 1);
    if (dash < 0)
        return QStringLiteral("range '%1' has no '-'").arg(range);
    QString lo = range.left(dash), hi = range.mid(dash + 1);
    double l = 0, h = 0, v = 0;
    bool ok1 = false, ok2 = false, ok3 = false;
    if (hi.endsWith(u'h')) {
        hi.chop(1);
        const int width = t == 4 ? 3 : 4;
        if (lo.size() != width || hi.size() != width || init.size() != width)
            return QStringLiteral("hexadecimal range %1 (initial %2) is not %3 digits, as type %4 "
                                  "shows them")
                .arg(range, init)
                .arg(width)
                .arg(t);
        l = lo.toInt(&ok1, 16), h = hi.toInt(&ok2, 16), v = init.toInt(&ok3, 16);
    } else {
        const qsizetype dot = hi.indexOf(u'.');
        const double scale = std::pow(10.0, dot < 0 ? 0 : double(hi.size() - dot - 1));
        l = lo.toDouble(&ok1) * scale, h = hi.toDouble(&ok2) * scale, v = init.toDouble(&ok3) * scale;
        if (ok1 && ok2 && (l < -8388608.0 || h > 8388607.0))
            return QStringLiteral("range %1 does not fit the 24-bit value the amplifier sends")
                .arg(range);
    }
    if (!ok1 || !ok2 || !ok3)
        return QStringLiteral("range %1 or initial value '%2' is no number").arg(range, init);
    if (l > h || v < l || v > h)
        return QStringLiteral("initial value %1 lies outside %2").arg(init, range);
    return {};
}

TEST(SystemFolder, EveryParameterRangeFitsTheDisplayOfItsType) {
    testsupport::TempSysFolder copy;
    int checked = 0;
    for (const Kind& k : Kinds()) {
        const std::vector<Named> named = NamedFiles(copy, k);
        for (const Named& n : named) {
            if (!n.what.startsWith("paramet") || n.file.isEmpty())
                continue;
            const QByteArray all = ReadAll(kSysData + n.file);
            ASSERT_EQ(all.size() % 71, 0) << n.file.toStdString() << " is no file of 71-byte records";
            for (qsizetype r = 0; r * 71 < all.size(); ++r) {
                const QByteArray rec = all.mid(r * 71, 71);
                const QString fault = RangeFault(k.type, rec);
                EXPECT_TRUE(fault.isEmpty())
                    << k.Name().toStdString() << ": " << n.file.toStdString() << " record "
                    << r + 1 << " (" << rec.left(6).trimmed().constData()
                    << "): " << fault.toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

// ---- menu captions ---------------------------------------------------------------

// Every menu of every type is reached from the keyboard: each caption carries
// an access key, and no two captions of one menu (the menu bar counts as one)
// share it, whichever caption the type gets for the two-caption item.
TEST(SystemFolder, EveryMenuCaptionHasAnAccessKeyOfItsOwn) {
    QSet<int> types;
    for (const Kind& k : Kinds())
        types.insert(k.type);
    ASSERT_TRUE(types.contains(1) && types.contains(12));
    for (int type : types) {
        std::map<int, std::map<QKeySequence, QString>> menus;
        int captions = 0;
        mainwin::MenuInfLoad(kSysData + "menuinf.dat", type,
                             [&](int array, int index, const QString& caption) {
                                 if (array == mainwin::CaptionTitle)
                                     return;
                                 ++captions;
                                 const QKeySequence key = QKeySequence::mnemonic(caption);
                                 const std::string where = "type " + std::to_string(type) +
                                                           ", menu " + std::to_string(array) +
                                                           "." + std::to_string(index) + " \"" +
                                                           caption.toStdString() + "\"";
                                 EXPECT_FALSE(key.isEmpty()) << where << ": no access key";
                                 if (key.isEmpty())
                                     return;
                                 auto [it, added] = menus[array].emplace(key, caption);
                                 EXPECT_TRUE(added) << where << ": its key is that of \""
                                                    << it->second.toStdString() << "\"";
                             });
        int want = 0;
        for (int n : mainwin::GroupSize)
            want += n;
        EXPECT_EQ(captions, want) << "type " << type << ": every menu and item has its caption";
    }
}

// ---- screen keys -----------------------------------------------------------------

TEST(SystemFolder, EveryScreenKeyOfTheCodeExists) {
    const std::map<QString, QString> keys = ScreenKeys();
    ASSERT_TRUE(keys.count("2101") && keys.count("0005") && keys.count("7801"))
        << "the scan finds the keys of calls and of tables: check its pattern";
    QSet<QString> files;
    for (const QByteArray& l : Lines(kSysData + "dispchr.idx"))
        files.insert(QString::fromLatin1(l.trimmed()));
    for (const auto& [key, where] : keys) {
        int holding = 0;
        for (const QString& file : files) {
            const QList<QByteArray> lines = Lines(kSysData + file);
            const QByteArray group = key.left(2).toLatin1(), k = key.toLatin1();
            // A file without any text of the group serves types whose menus
            // do not offer the window (the menu walk checks that). A line
            // "GG00 -" only ends the section before it and holds no text.
            const QByteArray endMark = group + "00 -";
            if (std::none_of(lines.begin(), lines.end(), [&](const QByteArray& l) {
                    return l.startsWith(group) && l.trimmed() != endMark;
                }))
                continue;
            const auto at = std::find_if(lines.begin(), lines.end(),
                                         [&](const QByteArray& l) { return l.startsWith(k); });
            if (at == lines.end()) {
                ADD_FAILURE() << "screen key " << key.toStdString() << " (" << where.toStdString()
                              << ") is missing in " << file.toStdString();
                continue;
            }
            ++holding;
            // The section ends at the end group, as its loader expects.
            auto next = at;
            while (next != lines.end() && next->startsWith(group))
                ++next;
            EXPECT_TRUE(next == lines.end() || next->startsWith(NextGroup(key.left(2)).toLatin1()))
                << file.toStdString() << ": the texts of " << key.toStdString() << " run on into "
                << next->left(4).constData() << " instead of ending at group "
                << NextGroup(key.left(2)).toStdString();
        }
        EXPECT_GT(holding, 0) << "screen key " << key.toStdString() << " (" << where.toStdString()
                              << ") is in no display-text file";
    }
}

TEST(SystemFolder, EveryDisplayFileHasTheGroupTitles) {
    QSet<QString> files;
    for (const QByteArray& l : Lines(kSysData + "dispchr.idx"))
        files.insert(QString::fromLatin1(l.trimmed()));
    for (const QString& file : files) {
        const QList<QByteArray> lines = Lines(kSysData + file);
        ASSERT_GE(lines.size(), 3) << file.toStdString();
        for (int g = 1; g <= 48; ++g) {
            if (g == 3 || g == 9 || g == 29)
                continue; // the start-up reads no title of these
            const QByteArray key = QByteArray::number(g).rightJustified(2, '0');
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const QByteArray& l) { return l.startsWith(key); }))
                << file.toStdString() << " has no title of group " << key.constData();
        }
    }
}

// ---- message numbers ----------------------------------------------------------------

// Four-digit texts of the code that are no message numbers, with why. Screen
// keys and command-table keys are told apart from the data; only values
// remain to be named here.
const std::map<QString, const char*> kNotMessages = {
    {"0000", "a data word sent or compared"},
    {"1000", "a default entry and a choice of a list"},
    {"2000", "a choice of a list"},
    {"5000", "a choice of a list"},
    {"4567", "the display types a compare skips"},
};

QSet<QString> MessageNumbers() {
    QSet<QString> known;
    for (const QByteArray& l : Lines(kSysData + "message.dat")) {
        const qsizetype b2 = l.indexOf(' ', 5);
        EXPECT_TRUE(l.size() > 5 && l[4] == ' ' && b2 > 5)
            << "message.dat line without 'NNNN Title text': " << l.constData();
        known.insert(QString::fromLatin1(l.left(4)));
    }
    return known;
}

TEST(SystemFolder, EveryMessageNumberOfTheCodeExists) {
    const QSet<QString> known = MessageNumbers();
    QSet<QString> keys;
    for (const auto& [k, where] : ScreenKeys())
        keys.insert(k);
    for (const QByteArray& rec : Lines(kSysData + "command.dat"))
        keys.insert(QString::fromLatin1(rec.left(4)));
    // Every four-digit text in any context: a call, a table, a variable, a
    // choice between two numbers.
    static const QRegularExpression literal(QStringLiteral(R"re("(\d{4})")re"));
    static const QRegularExpression ask(QStringLiteral(R"re(\bAskMsg(\d{2})\b)re"));
    int found = 0;
    for (const auto& [path, text] : ProgramSources()) {
        for (auto m = literal.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            const QString n = hit.captured(1);
            if (known.contains(n) || keys.contains(n) || kNotMessages.count(n)) {
                found += known.contains(n);
                continue;
            }
            ADD_FAILURE() << "message " << n.toStdString() << " (" << path.toStdString() << ":"
                          << LineOf(text, hit.capturedStart())
                          << ") is not in message.dat; if it is no message number, name it in "
                             "kNotMessages with what it is";
        }
        for (auto m = ask.globalMatch(text); m.hasNext();) {
            const QString n = QStringLiteral("00") + m.next().captured(1);
            EXPECT_TRUE(known.contains(n)) << "message " << n.toStdString() << " (" << path.toStdString()
                                           << ", AskMsg) is not in message.dat";
        }
    }
    EXPECT_GT(found, 150) << "the scan finds too few numbers: check its pattern";
    for (const auto& [n, why] : kNotMessages)
        EXPECT_FALSE(known.contains(n)) << n.toStdString() << " is a message after all";
}

// ---- help -------------------------------------------------------------------------------

QSet<int> Anchors(const QString& file) {
    static const QRegularExpression a(QStringLiteral(R"re(<a name="(\d+)">)re"));
    QSet<int> out;
    for (auto m = a.globalMatch(QString::fromLatin1(ReadAll(kSysData + file))); m.hasNext();)
        out.insert(m.next().captured(1).toInt());
    return out;
}

QSet<QString> HelpSections() {
    QSet<QString> out;
    const QList<QByteArray> lines = Lines(kSysData + "syshelp.dat");
    for (qsizetype i = 0; i < lines.size();) {
        const QByteArray& head = lines[i];
        const int n = head.mid(3, 3).trimmed().toInt();
        EXPECT_TRUE(head.size() >= 6 && n >= 1 && head[2] == ' ')
            << "syshelp.dat line " << i + 1 << " is no section head: " << head.constData();
        if (n < 1)
            break;
        out.insert(QString::fromLatin1(head.left(2)));
        i += n;
    }
    return out;
}

TEST(SystemFolder, EveryHelpContextOfTheCodeExists) {
    testsupport::TempSysFolder copy;
    // Contexts the code names outside the table of windows.
    QSet<int> literal;
    static const QRegularExpression show(QStringLiteral(R"re(\bHelpShow\((\d+)\))re"));
    for (const auto& [path, text] : ProgramSources())
        for (auto m = show.globalMatch(text); m.hasNext();)
            literal.insert(m.next().captured(1).toInt());
    const QSet<QString> sections = HelpSections();
    for (const QString s : {"00", "49"})
        EXPECT_TRUE(sections.contains(s))
            << "syshelp.dat has no section " << s.toStdString()
            << (s == "00" ? " (the main window)" : " (a window whose caption is no group title)");
    for (const Kind& k : Kinds()) {
        NamedFiles(copy, k);
        const sslink::SysState& s = sslink::Sys();
        if (k.type < 10) {
            EXPECT_EQ(s.HelpFile, "syshelp.dat") << k.Name().toStdString();
            continue;
        }
        const QSet<int> anchors = Anchors(s.HelpFile);
        ASSERT_FALSE(anchors.isEmpty()) << k.Name().toStdString() << ": " << s.HelpFile.toStdString();
        std::map<int, QString> wanted;
        wanted[10] = "the default context";
        for (const QString& name : windowtable::FormTableNames())
            wanted.emplace(mainwin::HelpContextOf(name, k.type), name);
        for (int c : literal)
            wanted.emplace(c, "a HelpShow call");
        const bool unit = k.type == 12 || k.type == 13;
        // Parameter help: the menu's, the list's (the unit station's on the
        // multi-axis types, up to HelpNo), the multi-station window's (up to
        // HelpNo2).
        wanted.emplace(unit ? 402 : 400, "parameter help");
        if (unit)
            wanted.emplace(401, "parameter help of an axis");
        for (int n = 0; n <= s.HelpNo; ++n)
            wanted.emplace((unit ? 1100 : 1000) + n, QStringLiteral("parameter %1").arg(n));
        if (unit)
            for (int n = 0; n <= s.HelpNo2; ++n)
                wanted.emplace(1000 + n, QStringLiteral("axis parameter %1").arg(n));
        for (const auto& [c, why] : wanted)
            EXPECT_TRUE(anchors.contains(c))
                << k.Name().toStdString() << ": " << s.HelpFile.toStdString() << " has no context "
                << c << " (" << why.toStdString() << ")";
        EXPECT_GT(s.HelpNo, 0) << k.Name().toStdString() << ": no parameter has its own help page";
    }
}

// ---- parameter help against the parameter definitions ---------------------------

// The detail help entry of parameter `p` ("" when the file has none): the
// first line whose key (columns 1-3) is the number, then, for a control
// mode, the first line from there whose columns 1-6 hold its letter; the
// entry's text starts at column 10.
QString HelpEntry(const QList<QByteArray>& lines, int p, char mode) {
    const QByteArray key = QByteArray::number(p).leftJustified(3, ' ');
    qsizetype i = 0;
    while (i < lines.size() && lines[i].left(3) != key)
        ++i;
    if (mode != 0)
        while (i < lines.size() && !lines[i].left(6).contains(mode))
            ++i;
    return i < lines.size() ? QString::fromLatin1(lines[i].mid(9)) : QString();
}

// The text of a help page from its anchor `context` up to the next page
// heading, tags removed ("" when there is no such anchor).
QString HelpPage(const QString& html, int context) {
    const qsizetype at = html.indexOf(QStringLiteral("<a name=\"%1\">").arg(context));
    if (at < 0)
        return {};
    const qsizetype end = html.indexOf(QStringLiteral("<h3>"), at);
    QString page = html.mid(at, end < 0 ? -1 : end - at);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return page.replace(tag, QString());
}

struct DefRecord {
    int no = -1;
    QString letters, name;
};
std::vector<DefRecord> DefRecords(const QString& file) {
    std::vector<DefRecord> out;
    const QByteArray all = ReadAll(kSysData + file);
    for (qsizetype r = 0; r * 71 < all.size(); ++r) {
        const QString no = QString::fromLatin1(all.mid(r * 71, 6)).trimmed();
        qsizetype d = 0;
        while (d < no.size() && no[d].isDigit())
            ++d;
        out.push_back({no.left(d).toInt(), no.mid(d),
                       QString::fromLatin1(all.mid(r * 71 + 6, 29)).trimmed()});
    }
    return out;
}

// Every row the parameter list shows opens the help of that row's
// parameter: the detail help entry by number (and control mode) on the
// older types, the help page at the list's context on the newer ones (the
// unit station's list and the multi-station window's axes on types 12, 13).
TEST(SystemFolder, EveryParameterHelpNamesItsParameter) {
    testsupport::TempSysFolder copy;
    int checked = 0;
    for (const Kind& k : Kinds()) {
        const std::vector<Named> named = NamedFiles(copy, k);
        const sslink::SysState& s = sslink::Sys();
        auto file = [&](const char* what) {
            for (const Named& n : named)
                if (n.what == QLatin1String(what))
                    return n.file;
            return QString();
        };
        if (k.type < 10) {
            const QString helpFile = RecordName(QStringLiteral("parahelp.idx"), 14, k.type);
            const QList<QByteArray> help = Lines(kSysData + helpFile);
            ASSERT_FALSE(help.isEmpty())
                << k.Name().toStdString() << ": " << helpFile.toStdString();
            const bool modes = k.type == 3 || k.type == 8;
            for (const DefRecord& d : DefRecords(file("paramet.idx D")))
                for (char m : modes ? QByteArray("PR") : QByteArray(1, '\0')) {
                    if (m != 0 && !d.letters.contains(QLatin1Char(m)))
                        continue;
                    const QString entry = HelpEntry(help, d.no, m);
                    EXPECT_TRUE(entry == d.name || entry.startsWith(d.name + QStringLiteral(" (")))
                        << k.Name().toStdString() << ": parameter " << d.no << " "
                        << d.name.toStdString() << (m ? std::string(" mode ") + m : std::string())
                        << ": " << helpFile.toStdString() << " shows '" << entry.toStdString()
                        << "'";
                    ++checked;
                }
            continue;
        }
        const QString html = QString::fromLatin1(ReadAll(kSysData + s.HelpFile));
        const bool unit = k.type == 12 || k.type == 13;
        struct List {
            const char* file;
            int last;
            bool axes;
        } lists[] = {{unit ? "paramet.idx I" : "paramet.idx D", s.HelpNo, false},
                     {"paramet.idx D", unit ? s.HelpNo2 : -1, true}};
        for (const List& l : lists)
            for (const DefRecord& d : DefRecords(file(l.file))) {
                if (d.no > l.last)
                    continue;
                // The multi-station window opens its axes' pages by number.
                const int context =
                    l.axes ? 1000 + d.no
                           : ssparams::HelpContext(k.type, d.no, d.name, {}, {}, l.last);
                const QString page = HelpPage(html, context);
                EXPECT_TRUE(page.contains(QStringLiteral("%1 %2").arg(d.no).arg(d.name)))
                    << k.Name().toStdString() << ": parameter " << d.no << " "
                    << d.name.toStdString() << " opens context " << context << " of "
                    << s.HelpFile.toStdString() << ": '" << page.simplified().left(80).toStdString()
                    << "'";
                ++checked;
            }
    }
    EXPECT_GT(checked, 1000);
}

} // namespace
} // namespace sftest
