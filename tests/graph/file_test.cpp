// The graph file: small records round-trip byte for byte in both modes, each
// kind of damaged or foreign file is refused by its message and leaves the
// record on screen as it was, and saves go through the one save routine.
#include "graph/graphfile.h"
#include "graphfixture.h"
#include "interruptedsave.h"
#include "platform/filesave.h"
#include "testdisplay.h"

#include <QComboBox>
#include <QLineEdit>

using namespace graphtest;

namespace {

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Fixture(const char* name) {
    return QStringLiteral(GRAPH_TEST_FILES "/") + QString::fromLatin1(name);
}

class GraphFile : public GraphFixture {
  protected:
    // File > Open and File > Save with the file dialog answered `path`;
    // true when no message came (each refusal shows one).
    bool Load(const QString& path) { return FileAndNoMessage(0, path); }
    bool Save(const QString& path) { return FileAndNoMessage(1, path); }
    bool FileAndNoMessage(int item, const QString& path) {
        const qsizetype before = boxes.shown.size();
        FileItem(item, path);
        return !HasFatalFailure() && boxes.shown.size() == before;
    }
    // The record and settings as the window holds them.
    QStringList State() {
        const graph::clsGraph2& m = *win->m_clsGraph2;
        QStringList s;
        s << QString::number(m.BuffSize()) << QString::number(m.TrigSrc)
          << QString::number(m.TrigPos) << QString::number(m.AChSel[0])
          << win->LblCh[0]->text() << win->lblFileName->text() << win->txtHardName->text()
          << win->CmbYDiv(0)->itemText(0) << QString::number(m.GraphDataOK);
        for (int i = 0; i < m.BuffSize(); ++i)
            s << QString::number(m.TimeSum(i), 'g', 17) << QString::number(m.ACh(0, i), 'g', 17)
              << QString::number(m.DCh(0, i));
        return s;
    }
};

} // namespace

TEST_F(GraphFile, SmallRecordsRoundTripByteForByte) {
    for (const auto& [type, name] :
         {std::pair{10, "small10.gpf"}, std::pair{12, "small12.gpf"}}) {
        SCOPED_TRACE(name);
        TearDown();
        Start(type, {0, 1, 2});
        ASSERT_TRUE(Open());
        ASSERT_TRUE(Load(Fixture(name)));
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
        const graph::clsGraph2& m = *win->m_clsGraph2;
        EXPECT_TRUE(m.GraphDataOK && m.SaveMenu && m.PrintMenu);
        EXPECT_EQ(win->lblFileName->text(), QString::fromLatin1(name));
        EXPECT_TRUE(sslink::Sys().UserFilePath.isEmpty());
        EXPECT_TRUE(win->m_bWaveOK && win->TrigOK && !win->m_bAnaOK);
        EXPECT_EQ(win->FileLoaded, 1);
        EXPECT_EQ(m.GraphZeroPos[2], 6);
        EXPECT_TRUE(win->BtnYOptimaze->isEnabled() && win->BtnGraphUp[2]->isEnabled());
        const QString out = folder.File("out.gpf");
        QFile::remove(out); // the other type's: no question whether to replace it
        ASSERT_TRUE(Save(out));
        EXPECT_EQ(Bytes(out), Bytes(Fixture(name)));
        EXPECT_EQ(win->lblFileName->text(), "out.gpf");
        if (type == 12) {
            // The stations come back from the labels' tails.
            const auto& g = graph::Graph();
            EXPECT_EQ(g.AChStaSel[0][0], 1);
            EXPECT_EQ(g.AChStaSel[1][0], 2);
            EXPECT_EQ(g.DChStaSel[0][0], 1);
            EXPECT_EQ(g.DChStaSel[1][0], -1);
            EXPECT_EQ(g.TrgStaSel[0], 2);
            EXPECT_EQ(win->picTrig->property("picture").toString(), "GraphDwnOn.bmp");
        } else {
            // The scale list keeps its empty middle entry.
            EXPECT_EQ(win->CmbYDiv(1)->count(), 3);
            EXPECT_EQ(win->CmbYDiv(1)->itemText(1), "");
            EXPECT_EQ(m.ACh(1, 3), 2500.5);
        }
    }
    // Mode 1: the simulation's graph on a display of its own.
    TestDisplay d;
    graph::clsGraph2 m(10);
    m.Init(&d, "MSIM_GRAPH_FILE", 1);
    sslink::Sys().UserFilePath = Fixture("small_msim.gpf");
    ASSERT_TRUE(m.GraphLoad());
    EXPECT_EQ(m.AChSel, (std::array<int, 2>{1, 3}));
    EXPECT_EQ(d.names[1], "Torque");
    EXPECT_EQ(d.caption[1]->text(), "%/div");
    EXPECT_EQ(m.ACh(1, 2), -4);
    sslink::Sys().UserFilePath = folder.File("msim.gpf");
    ASSERT_TRUE(m.GraphSave());
    EXPECT_EQ(Bytes(folder.File("msim.gpf")), Bytes(Fixture("small_msim.gpf")));
    // A graph window's file is not one of the simulation's, and the other
    // way round.
    sslink::Sys().UserFilePath = Fixture("small10.gpf");
    EXPECT_FALSE(m.GraphLoad());
    EXPECT_EQ(m.AChSel, (std::array<int, 2>{1, 3}));
}

TEST_F(GraphFile, RefusedFilesLeaveTheRecordOnScreenAsItWas) {
    // Each refusal is one message that says which file and why: a file
    // damaged or of another kind "0242" (the file's fault, not the
    // program's) with the reason (the line and what is wrong with it) and
    // the file; a file that is not there, "0131" with its name. Before, a
    // damaged file read "An unexpected error occurred. Error: N" ("0039");
    // earlier still, a file of another kind or with a negative count got
    // only the window's notice (text 80), and "0131" named no file.
    const struct {
        const char* file;
        const char* number;
        const char* said; // a part of what the message adds to its text
    } cases[] = {
        {"refuse_case.gpf", "0242",
         "\r\nLine 1: \"graph2_file,10\" does not begin with GRAPH2_FILE"},
        {"refuse_type.gpf", "0120", ""}, // saved for type 11: a graph file all the same
        {"refuse_count0.gpf", "0242", "\r\nLine 2: \"0\" is not a count of 1 to 32767 samples"},
        {"refuse_negative.gpf", "0242", "\r\nLine 2: \"-3\" is not a count of 1 to 32767 samples"},
        {"refuse_truncated.gpf", "0242", "\r\nThe file ends before line "},
        {"refuse_number.gpf", "0242", "\" is not a number"},
        {"refuse_channel.gpf", "0242", ": 300 is no channel or trigger setting"},
        {"refuse_position.gpf", "0242", ": 55 is no channel or trigger setting"},
        {"refuse_truth.gpf", "0242", "\" is neither #TRUE# nor #FALSE#"},
        {"small_msim.gpf", "0242",
         "\r\nLine 1: \"MSIM_GRAPH_FILE,10\" does not begin with GRAPH2_FILE"},
        {"no_such_file.gpf", "0131", ""}, // the File menu's, last: it keeps the name
    };
    Start(10);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Load(Fixture("small10.gpf")));
    win->m_bWaveOK = win->TrigOK = false; // as before the load: not set again by a refusal
    const QStringList before = State();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        boxes.shown.clear();
        EXPECT_FALSE(Load(Fixture(c.file)));
        ASSERT_EQ(boxes.Numbers(), QStringList{QLatin1String(c.number)});
        const QString text = boxes.shown[0].text;
        EXPECT_TRUE(text.contains(QLatin1String(c.said))) << text.toStdString();
        if (QLatin1String(c.number) == QLatin1String("0242")) {
            EXPECT_TRUE(text.startsWith("The file was not read")) << text.toStdString();
            EXPECT_TRUE(text.endsWith(" (" + Fixture(c.file) + ")")) << text.toStdString();
        }
        if (QLatin1String(c.number) == QLatin1String("0131")) {
            EXPECT_TRUE(text.endsWith("\r\n" + Fixture(c.file))) << text.toStdString();
        }
        EXPECT_EQ(State(), before);
        EXPECT_FALSE(win->m_bWaveOK || win->TrigOK);
        if (QLatin1String(c.number) != QLatin1String("0131")) {
            EXPECT_TRUE(sslink::Sys().UserFilePath.isEmpty());
        }
    }
}

TEST_F(GraphFile, SavesGoThroughTheOneSaveRoutine) {
    Start(10);
    ASSERT_TRUE(Open());
    const QString path = folder.File("kept.gpf");
    folder.Write("kept.gpf", "old contents\r\n");
    // Nothing to save: File > Save is off, no file touched.
    EXPECT_FALSE(File(1)->isEnabled());
    EXPECT_EQ(Bytes(path), "old contents\r\n");
    ASSERT_TRUE(Load(Fixture("small10.gpf")));
    // A full disk: "0012" with the error, the old file whole, the name kept,
    // and the path a later save takes as it was (before, the failed path).
    boxes.shown.clear();
    const QString before = sslink::Sys().UserFilePath;
    platform::SaveFault f;
    f.failAfter = 100;
    f.error = ENOSPC;
    platform::SetSaveFault(f);
    EXPECT_FALSE(Save(path));
    platform::ClearSaveFault();
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0126", "0012"})); // replace it? yes; failed
    EXPECT_TRUE(boxes.shown[1].text.contains(" 61")) << boxes.shown[1].text.toStdString();
    EXPECT_EQ(Bytes(path), "old contents\r\n");
    EXPECT_EQ(win->lblFileName->text(), "small10.gpf");
    EXPECT_EQ(sslink::Sys().UserFilePath, before);
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Hidden | QDir::Files).filter(".part").size(), 0);
    // A folder that does not exist: "0039".
    boxes.shown.clear();
    EXPECT_FALSE(Save(folder.File("no/such/folder.gpf")));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
    // After a new channel setting the samples no longer match their labels:
    // the window's notice (text 79), no file touched.
    WaveDialog({0, -1}, {-1, -1, -1, -1});
    win->BtnWave->click();
    EXPECT_FALSE(win->m_clsGraph2->GraphDataOK);
    Activate();
    boxes.shown.clear();
    EXPECT_FALSE(Save(path));
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0126", ""}));
    EXPECT_EQ(boxes.shown.value(1).text, win->MsgText[7]);
    EXPECT_EQ(Bytes(path), "old contents\r\n");
}

TEST_F(GraphFile, AnInterruptedSaveLeavesTheOldFileOrTheNew) {
    Start(10);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Load(Fixture("small10.gpf")));
    const QString path = folder.File("kept.gpf");
    testsupport::CheckInterruptedSaves(
        path, [&] { folder.Write("kept.gpf", "old contents\r\n"); }, [&] { Save(path); });
}

TEST(GraphFileText, RealsAndFields) {
    EXPECT_EQ(graph::FileReal(0.5), "0.5");
    EXPECT_EQ(graph::FileReal(-0.0), "0");
    EXPECT_EQ(graph::FileReal(1.5e-7), "1.5E-07");
    EXPECT_EQ(graph::FileReal(123456789012345678.0), "1.23456789012346E+17");
    EXPECT_EQ(graph::FileReal(1.0 / 3), "0.333333333333333");
    // Reals without a leading digit, with blanks before the field, quoted
    // strings and a line without a comma in its first line.
    const QByteArray bytes = "GRAPH2_FILE\r\n2 samples\r\n  name  \r\n\r\nA\r\nB\r\nC\r\nD\r\n"
                             "E\r\nF\r\nG\r\nH\r\n#TRUE#\r\n-1\r\n#FALSE#\r\n0\r\n-1\r\n-1\r\n"
                             "0, 1,-1,-1,-1,-1\r\n \"x, y\", \"z\"\r\n1\t2\t\r\n\r\n"
                             ".5,-.25,1e3,1,0,0,0\r\n1,2,3,0,0,0,0\r\nextra line\r\n";
    graph::GraphFileData f;
    int number = 0;
    QString detail;
    ASSERT_EQ(graph::GraphFileParse(bytes, "GRAPH2_FILE", 0, 10, f, number, detail),
              graph::GraphFileStatus::Ok)
        << number << " " << detail.toStdString();
    EXPECT_EQ(f.texts.hardName, "name");
    EXPECT_EQ(f.Count(), 2);
    EXPECT_EQ(f.t[0], 0.5);
    EXPECT_EQ(f.a[0][0], -0.25);
    EXPECT_EQ(f.a[1][0], 1000);
    EXPECT_EQ(f.aSel, (std::array<int, 2>{0, 1}));
    EXPECT_EQ(f.sclCaption[0], "x, y");
    EXPECT_EQ(f.yDivList[0], (QStringList{"1", "2"}));
    EXPECT_TRUE(f.yDivList[1].isEmpty());
}
