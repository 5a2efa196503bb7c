// Menu states: the enabled state of every item after the caption step, for
// every column of the state table (type, model variant, station mode, unit
// or servo station), against the table kept in menustates.csv and against
// the per-type lists of switched-off items.
#include "mainwinfixture.h"

#include "mainwin/caption.h"

#include <QFile>
#include <QSet>

using namespace mwtest;

namespace {

struct Scenario {
    const char* name;
    int type, variant, staNoMode, staLine;
    const char* unitSta;
    // Index into TableRow::cells, counted from 0 after the three leading fields of a table line.
    // Scenarios that differ only in variant or station mode share a column, and the conditions in
    // its cells tell them apart.
    int column;
};

// Every column; the conditional cells with both outcomes.
const Scenario kScenarios[] = {
    {"t1", 1, 0, 1, 0, "00", 0},           {"t2", 2, 0, 0, 0, "00", 0},
    {"t3", 3, 0, 0, 0, "00", 0},           {"t8", 8, 0, 0, 0, "00", 0},
    {"t4", 4, 0, 0, 0, "00", 1},           {"t5", 5, 0, 0, 0, "00", 2},
    {"t6", 6, 0, 0, 0, "00", 3},           {"t7", 7, 0, 0, 0, "00", 4},
    {"t10 v0 sm1", 10, 0, 1, 1, "00", 6},  {"t10 v0 sm0", 10, 0, 0, 1, "00", 6},
    {"t10 v1", 10, 1, 1, 1, "00", 6},      {"t10 v2", 10, 2, 1, 1, "00", 6},
    {"t11 v0", 11, 0, 1, 0, "00", 7},      {"t11 v1", 11, 1, 0, 0, "00", 7},
    {"t11 v2", 11, 2, 1, 0, "00", 7},      {"t12 unit", 12, 0, 0, 5, "05", 8},
    {"t12 servo", 12, 0, 1, 2, "05", 9},   {"t13 unit", 13, 0, 0, 0, "00", 10},
    {"t13 servo", 13, 0, 1, 3, "00", 11},  {"t14 v0 sm1", 14, 0, 1, 2, "00", 12},
    {"t14 v0 sm0", 14, 0, 0, 2, "00", 12}, {"t14 v1", 14, 1, 1, 2, "00", 12},
    {"t15 v0 sm1", 15, 0, 1, 0, "00", 13}, {"t15 v0 sm0", 15, 0, 0, 0, "00", 13},
    {"t15 v1", 15, 1, 1, 0, "00", 13},
};

struct TableRow {
    QString item;
    int array, index;
    // The state cells alone, so that Scenario::column can index them directly.
    QStringList cells;
};

QList<TableRow> ReadTable() {
    QFile f(QStringLiteral(MAINWIN_FIXTURE_DIR "/menustates.csv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<TableRow> rows;
    bool header = true;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // Trimming also takes off a carriage return, which would otherwise stay on the last cell
        // and spoil its comparison.
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The first line that is neither blank nor a remark holds the column names and is skipped.
        if (header) {
            header = false;
            continue;
        }
        const QStringList f = line.split(',');
        // Item name, array and index, then 14 state cells for columns 0 to 13. Fields are split at
        // each comma, so a cell must not contain one.
        EXPECT_EQ(f.size(), 17) << line.toStdString();
        rows.append({f[0], f[1].toInt(), f[2].toInt(), f.mid(3)});
    }
    return rows;
}

// "on", "off", "kept", or "<state>; <other> if <condition>".
bool CellOn(const QString& cell, const Scenario& s, bool before) {
    // For "off; on if v=1" the parts are "off" and "on if v=1", and the second splits into "on"
    // and "v=1". Variant 1 then gives on, and any other variant falls back to the first part, off.
    const QStringList parts = cell.split(QStringLiteral("; "));
    const auto state = [&](const QString& w) {
        // The item was not touched, so the state it had before the caption step is the expected
        // one.
        if (w == "kept")
            return before;
        EXPECT_TRUE(w == "on" || w == "off") << cell.toStdString();
        return w == "on";
    };
    if (parts.size() == 1)
        return state(parts[0]);
    const QStringList alt = parts[1].split(QStringLiteral(" if "));
    const QString cond = alt[1];
    bool holds = false;
    if (cond == "v=1")
        holds = s.variant == 1;
    else if (cond == "v=2")
        holds = s.variant == 2;
    else if (cond == "v=1 or v=2")
        holds = s.variant == 1 || s.variant == 2;
    else if (cond == "sm0")
        holds = s.staNoMode == 0;
    else
        ADD_FAILURE() << "unknown condition " << cond.toStdString();
    return holds ? state(alt[0]) : state(parts[0]);
}

class MenuStates : public MainWinTest {
  protected:
    // Applies scenario `s` to `form`; submenu6(6) starts as `device`.
    void Apply(mainwin::mdimain_frm& form, const Scenario& s, bool device) {
        SetType(s.type, s.variant, 0);
        sslink::Sys().StaLineNo = s.staLine;
        sslink::Sys().UnitStaNo = QString::fromLatin1(s.unitSta);
        sslink::Link().StaNoMode = s.staNoMode;
        // Must come before the caption step, because some types leave this item as they find it
        // and the step would then carry over the state of an earlier scenario.
        form.Item(6, 6)->setEnabled(device);
        mainwin::MainCaptionSet(form);
    }

    // Items switched off, as "array.index", over the arrays the states cover.
    static QSet<QString> Off(const mainwin::mdimain_frm& form) {
        QSet<QString> off;
        // The condition a != 1 ends the inner loop at once for array 1, the File menu, whose items
        // depend on the feature windows and not on the type. Item (5, 10) is written as "5.10".
        for (int a = 0; a < mainwin::MainEntryCount; ++a)
            for (int i = 0; a != 1 && i < mainwin::GroupSize[a]; ++i)
                if (!form.Item(a, i)->isEnabled())
                    off.insert(QStringLiteral("%1.%2").arg(a).arg(i));
        return off;
    }
};

TEST_F(MenuStates, EveryColumnMatchesTheTable) {
    const QList<TableRow> table = ReadTable();
    ASSERT_EQ(table.size(), 38);
    mainwin::mdimain_frm form;
    // Each scenario is applied over the one seven places further on, wrapping round at the 25
    // entries: index 20 follows 27 % 25 = 2, which is type 3.
    for (const Scenario& s : kScenarios) {
        for (const bool device : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (device ? " device on" : " device off"));
            // The state left by another type must not matter.
            Apply(form, kScenarios[(&s - kScenarios + 7) % std::size(kScenarios)], true);
            // Sets the device item again, so it starts from the value of this pass and not from
            // what the other scenario left.
            Apply(form, s, device);
            QSet<QString> listed;
            for (const TableRow& r : table) {
                listed.insert(QStringLiteral("%1.%2").arg(r.array).arg(r.index));
                // The value of device serves as the state before, which matters only for cells
                // that say "kept"; the loop over both values tests those each way.
                EXPECT_EQ(form.Item(r.array, r.index)->isEnabled(),
                          CellOn(r.cells[s.column], s, device))
                    << r.item.toStdString() << " cell " << r.cells[s.column].toStdString();
            }
            // Items that the table does not list must be enabled in every scenario, so a newly
            // switched-off item has to be added to the table.
            for (int a = 0; a < mainwin::MainEntryCount; ++a)
                for (int i = 0; a != 1 && i < mainwin::GroupSize[a]; ++i)
                    if (!listed.contains(QStringLiteral("%1.%2").arg(a).arg(i))) {
                        EXPECT_TRUE(form.Item(a, i)->isEnabled()) << a << "." << i;
                    }
        }
    }
}

// The same states told per type: the items switched off on a fresh window.
TEST_F(MenuStates, PerTypeListsOfItemsSwitchedOff) {
    const struct {
        // A position in kScenarios, so 16 is "t12 servo". Adding a scenario anywhere but at the
        // end shifts these numbers and the fixed indexes in the tests below.
        int scenario;
        const char* off;
    } cases[] = {
        {0, "2.1 3.3 5.1 5.6 5.9 5.10 6.1 6.4 0.7"},
        {4, "2.1 2.2 3.3 4.2 5.1 5.2 5.3 5.4 5.6 5.8 5.9 5.10 6.1 6.4 7.1 7.2 7.4 0.7 0.8"},
        {5, "2.1 3.3 5.1 5.3 5.6 5.10 6.1 6.4 0.7"},
        {6, "2.1 3.3 5.1 5.3 5.6 5.9 5.10 6.1 6.4 0.7"},
        {7, "2.3 3.3 5.1 5.2 5.3 5.6 5.9 5.10 6.1 6.2 6.4 7.4 8.0 8.1 8.2 0.7"},
        {8, "2.2 3.2 5.1 5.10 6.4 6.5 6.6 7.5 7.6 0.8 0.9 5.11 5.12"},
        {11, "2.2 3.2 5.1 5.10 6.4 6.5 6.6 7.5 7.6 0.8 0.9 5.11 5.5 7.0 7.2"},
        {13, "2.2 3.2 5.1 5.10 6.4 6.5 6.6 7.5 7.6 0.8 0.9 2.1 5.8 7.2 5.12"},
        {15, "2.2 6.0 5.8 5.11 5.12 7.5 7.6 0.8 0.9 2.3 3.3 5.2 5.5 5.6 5.7 5.9 6.1 7.0 7.1 7.2 "
             "7.4 0.7"},
        {16, "2.2 6.0 5.8 5.11 5.12 7.5 7.6 0.8 0.9 5.0 7.3"},
        {17,
         "2.1 6.0 6.6 5.1 5.8 5.11 5.12 7.5 7.6 0.8 0.9 2.3 3.3 5.2 5.5 5.6 5.7 5.9 6.1 7.0 7.1 "
         "7.2 7.4 0.7"},
        {18, "2.1 6.0 6.6 5.1 5.8 5.11 5.12 7.5 7.6 0.8 0.9 5.0 7.3"},
        {19, "2.2 2.3 3.2 5.8 5.10 5.11 5.12 6.4 6.5 7.4 7.6 0.9"},
        {21, "2.2 2.3 3.2 5.8 5.10 5.11 5.12 6.4 6.5 7.4 0.8 7.5"},
        {23, "2.2 3.2 5.1 5.7 5.8 5.10 5.11 5.12 6.4 6.5 6.6 7.5 7.6 0.8 0.9 2.1"},
        {24, "2.2 3.2 5.1 5.7 5.10 5.11 5.12 6.4 6.5 6.6 7.5 7.6 0.8 0.9 2.3 7.1 7.4 8.1"},
    };
    for (const auto& c : cases) {
        const Scenario& s = kScenarios[c.scenario];
        SCOPED_TRACE(s.name);
        // A new window for each case, so nothing switched off by the case before can slip into the
        // result.
        mainwin::mdimain_frm form;
        // The device item starts enabled, so 6.6 appears only where the type itself switches it
        // off, as type 10 does and type 5 does not.
        Apply(form, s, true);
        const QStringList want = QString::fromLatin1(c.off).split(' ');
        // Compared as sets: the order within a list is free, but a missing or an extra item fails.
        EXPECT_EQ(Off(form), QSet<QString>(want.begin(), want.end()));
    }
}

TEST_F(MenuStates, DeviceAssignmentKeptByTypesWithoutIt) {
    mainwin::mdimain_frm form;
    const Scenario& t5 = kScenarios[5];
    ASSERT_EQ(t5.type, 5);
    // SetType and the caption step are called directly here, because Apply would set the device
    // item itself and hide whether type 5 keeps it.
    SetType(5, 0, 0);
    mainwin::MainCaptionSet(form);
    EXPECT_TRUE(form.Item(6, 6)->isEnabled()); // fresh start
    Apply(form, kScenarios[8], true);          // type 10 switches it off
    SetType(5, 0, 0);
    mainwin::MainCaptionSet(form);
    // Type 5 finds the item switched off by type 10 and leaves it so, although it was enabled for
    // the same type on the fresh window.
    EXPECT_FALSE(form.Item(6, 6)->isEnabled());
}

TEST_F(MenuStates, ServoStationThenTypeOneGivesExactlyTypeOne) {
    mainwin::mdimain_frm form, fresh;
    Apply(form, kScenarios[16], true); // type 12 servo station
    Apply(form, kScenarios[0], true);
    Apply(fresh, kScenarios[0], true);
    // Items 5.0 and 7.3 are among those a type 12 servo station switches off, so they show that
    // type 1 really switches items on again.
    EXPECT_TRUE(form.Item(5, 0)->isEnabled());
    EXPECT_TRUE(form.Item(7, 3)->isEnabled());
    EXPECT_EQ(Off(form), Off(fresh));
}

TEST_F(MenuStates, OfflineChangesNothing) {
    mainwin::mdimain_frm online, offline;
    Apply(online, kScenarios[16], true);
    // Set only after the first window is done, so the two runs differ in this flag alone.
    sslink::Link().OfflineFlag = 1;
    Apply(offline, kScenarios[16], true);
    EXPECT_EQ(Off(online), Off(offline));
    EXPECT_EQ(online.windowTitle(), offline.windowTitle());
}

} // namespace
