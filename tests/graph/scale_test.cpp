// The time and amplitude boxes of the graph window, typed into and left with
// Enter as a user does: digits only, clamped to their ranges, the record never
// spread over more than 32767 divisions, the scroll bar and time labels kept
// in step, and nothing applied while a setting dialog has the focus; the
// scale and time numbers whole at the largest scales.
#include "graphfixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

using namespace graphtest;

namespace {

class GraphScales : public GraphFixture {
  protected:
    // A type-10 window; with `lastMs` > 0 a record of 101 samples ending at
    // `lastMs` on analog channel 1, opened from its file.
    graph::graph2_frm* OpenWith(double lastMs) {
        Start(10);
        graph::graph2_frm* w = Open();
        if (lastMs > 0) {
            std::vector<double> t, a;
            for (int i = 0; i <= 100; ++i) {
                t.push_back(lastMs * i / 100);
                a.push_back(i);
            }
            OpenRecord(t, a);
        }
        return w;
    }
    static void Enter(QComboBox* box, const QString& text) { TypeAndEnter(box, text); }
    static QStringList Times(graph::graph2_frm* w) {
        return {w->lblMsec[2]->text(), w->lblMsec[0]->text(), w->lblMsec[1]->text()};
    }
};

} // namespace

TEST_F(GraphScales, TimePerDivisionIsCheckedClampedAndKeepsTheScrollInRange) {
    graph::graph2_frm* w = OpenWith(0);
    graph::clsGraph2& m = *w->m_clsGraph2;
    const struct {
        const char* typed;
        const char* shown;
        int timeDev;
    } cases[] = {
        {"0", "1", 1},
        {"", "1", 1},
        {"12345678", "9999999", 9999999},
        {"100", "100", 100},
        {"2.5", "100", 100}, // refused: the last accepted value comes back
        {"-5", "100", 100},
        {"5e3", "100", 100},
        {"0020", "20", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Enter(w->CmbXDiv, QString::fromLatin1(c.typed));
        EXPECT_EQ(w->CmbXDiv->currentText(), c.shown);
        EXPECT_EQ(m.TimeDev, c.timeDev);
    }
    // Without samples the scroll bar is off and the labels start at 0.
    EXPECT_FALSE(w->HScroll1->isEnabled());
    EXPECT_EQ(Times(w), (QStringList{"0", "100", "200"}));
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A record ending at 40000 ms: 1 ms a division would spread it over
    // 40000 divisions, so the box takes 40000 \ 32767 + 1 = 2.
    TearDown();
    w = OpenWith(40000);
    graph::clsGraph2& r = *w->m_clsGraph2;
    Enter(w->CmbXDiv, "1");
    EXPECT_EQ(w->CmbXDiv->currentText(), "2");
    EXPECT_EQ(r.TimeDev, 2);
    // 1000 ms a division: 41 positions, 31 scroll steps.
    Enter(w->CmbXDiv, "1000");
    EXPECT_TRUE(w->HScroll1->isEnabled());
    EXPECT_EQ(w->HScroll1->maximum(), 31);
    ScrollTo(w->HScroll1, 30);
    EXPECT_EQ(Times(w), (QStringList{"30000", "35000", "40000"}));
    // A position within the new range stays, one beyond it is pulled back.
    Enter(w->CmbXDiv, "900");
    EXPECT_EQ(w->HScroll1->maximum(), 35);
    EXPECT_EQ(r.GrapgXPos, 30);
    EXPECT_EQ(Times(w), (QStringList{"27000", "31500", "36000"}));
    Enter(w->CmbXDiv, "2000");
    EXPECT_EQ(w->HScroll1->maximum(), 11);
    EXPECT_EQ(r.GrapgXPos, 11);
    EXPECT_EQ(w->HScroll1->value(), 11);
    EXPECT_EQ(Times(w), (QStringList{"22000", "32000", "42000"}));
    // A whole record on screen: no scrolling.
    Enter(w->CmbXDiv, "5000");
    EXPECT_FALSE(w->HScroll1->isEnabled());
    EXPECT_EQ(r.GrapgXPos, 0);

    // While the channel dialog has the focus the box's loss of it applies
    // nothing: typed, then the dialog opened from the window.
    int seen = 0;
    Type(w->CmbXDiv, "10");
    OnDialog<graph::graph2Sel_frm>([&](graph::graph2Sel_frm& d) {
        seen = r.TimeDev;
        d.BtnCancel->click();
    });
    w->BtnWave->click();
    EXPECT_EQ(seen, 5000);
}

TEST_F(GraphScales, AmplitudePerDivisionIsCheckedOnlyInTheActiveWindow) {
    graph::graph2_frm* w = OpenWith(100);
    graph::clsGraph2& m = *w->m_clsGraph2;
    QComboBox* box = w->CmbYDiv(0);
    ASSERT_TRUE(box->isEnabled());
    testsupport::ActivateAndFocus(main);
    ASSERT_TRUE(w->isActiveWindow());
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"0", "1"}, {"", "1"}, {"200000", "130000"}, {"250", "250"}, {"2.5", "250"}, {"-5", "250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Enter(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->currentText(), c.shown);
        EXPECT_EQ(w->YDivLast[0], c.shown);
        EXPECT_EQ(m.YDiv[0], QString::fromLatin1(c.shown).toDouble());
    }
    // Left because another window became the active one, the text is
    // applied unchecked.
    Type(box, "200000");
    QWidget other;
    QLineEdit field(&other);
    other.show();
    testsupport::ActivateAndFocus(&other);
    ASSERT_FALSE(w->isActiveWindow());
    EXPECT_EQ(box->currentText(), "200000");
    EXPECT_EQ(m.YDiv[0], 200000);
}

// Typed through the focused box: a time per division left with Tab is
// applied at once (the model, the time labels); no typed entry, taken or
// refused, joins a box's list (so none is saved with the graph file).
TEST_F(GraphScales, TypedEntriesAreAppliedOnLeavingAndNeverJoinTheLists) {
    graph::graph2_frm* w = OpenWith(100);
    graph::clsGraph2& m = *w->m_clsGraph2;
    QComboBox* y = w->CmbYDiv(0);
    ASSERT_TRUE(y->isEnabled());
    const QStringList xList = [&] {
        QStringList l;
        for (int i = 0; i < w->CmbXDiv->count(); ++i)
            l << w->CmbXDiv->itemText(i);
        return l;
    }();
    const int yCount = y->count();
    TypeAndLeave(w->CmbXDiv, "25");
    EXPECT_EQ(m.TimeDev, 25);
    EXPECT_EQ(Times(w), (QStringList{"0", "125", "250"}));
    for (const char* typed : {"0", "abc", "-5", "40"}) {
        SCOPED_TRACE(typed);
        TypeAndEnter(w->CmbXDiv, QString::fromLatin1(typed));
        TypeAndLeave(w->CmbXDiv, QString::fromLatin1(typed));
        TypeAndEnter(y, QString::fromLatin1(typed));
        TypeAndLeave(y, QString::fromLatin1(typed));
    }
    QStringList now;
    for (int i = 0; i < w->CmbXDiv->count(); ++i)
        now << w->CmbXDiv->itemText(i);
    EXPECT_EQ(now, xList);
    EXPECT_EQ(y->count(), yCount);
    EXPECT_EQ(m.TimeDev, 40);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
}

namespace {

// The numbers of the scale and under the plot shown whole. Before, at
// 130000 a division "1300000" lost its first digit and "-130000" its sign
// (the labels had room for five digits and a sign), and at 9999999 ms a
// division the time labels cut "49999995".
class GraphLabels : public GraphScales {
  protected:
    // A record of both analog channels, each sample alternating between
    // `lo` and `hi`, the last at `lastMs`, opened through File > Open.
    void OpenBoth(double lastMs, double lo, double hi) {
        graph::GraphFileData f;
        f.ampType = sslink::Sys().AmpType;
        f.texts.chName[0] = QStringLiteral("Speed");
        f.texts.chName[1] = QStringLiteral("Torque");
        f.aSel = {0, 1};
        for (int ch = 0; ch < 2; ++ch)
            f.yDivList[size_t(ch)] = QStringList{"10", "100", "1000"};
        for (int i = 0; i <= 100; ++i) {
            f.t.push_back(lastMs * i / 100);
            for (int ch = 0; ch < 2; ++ch)
                f.a[size_t(ch)].push_back(i % 2 ? hi : lo);
        }
        for (auto& d : f.d)
            d.assign(f.t.size(), 0);
        folder.Write("both.gpf", graph::GraphFileFormat(f, QStringLiteral("GRAPH2_FILE"), 0));
        FileItem(0, folder.File("both.gpf"));
        ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
        ASSERT_TRUE(win->m_clsGraph2->GraphDataOK);
    }
    // Every label of channel `ch` shows −perDiv × (d − zero) whole in its
    // room, inside the scale strip.
    void ScaleWhole(graph::graph2_frm* w, int ch, qint64 perDiv) {
        const int z = w->m_clsGraph2->GraphZeroPos[size_t(ch)];
        for (int d = 0; d <= 10; ++d) {
            SCOPED_TRACE(QStringLiteral("channel %1 line %2").arg(ch).arg(d).toStdString());
            QLabel* l = w->lblChZero(ch, d);
            EXPECT_EQ(l->text(), QString::number(-perDiv * (d - z)));
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                << l->text().toStdString();
            EXPECT_GE(l->x(), 0);
            EXPECT_LE(l->x() + l->width(), w->PicScale()->width());
            // Never smaller than can be read on the screen and on paper.
            EXPECT_GE(l->font().pointSizeF(), 4.5) << l->text().toStdString();
        }
    }
    static void TimesWhole(graph::graph2_frm* w, const QStringList& want) {
        EXPECT_EQ(Times(w), want);
        for (QLabel* l : w->lblMsec)
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                << l->text().toStdString();
    }
};

} // namespace

TEST_F(GraphLabels, ScaleAndTimeNumbersWholeAtTheLargestScales) {
    Start(10);
    graph::graph2_frm* w = Open();
    OpenBoth(1e9, -100, 100);
    const QRect plot = w->PicGraph()->geometry();
    for (int ch = 0; ch < 2; ++ch) {
        TypeAndEnter(w->CmbYDiv(ch), "130000");
        ASSERT_EQ(w->CmbYDiv(ch)->currentText(), "130000");
    }
    // The zero line at the bottom edge, then at the top: the largest
    // numbers, positive and negative, at every line.
    for (const bool down : {true, false})
        for (int ch = 0; ch < 2; ++ch) {
            for (int i = 0; i < 10; ++i)
                Press((down ? w->BtnGraphDown : w->BtnGraphUp)[size_t(ch)]);
            ASSERT_EQ(w->m_clsGraph2->GraphZeroPos[size_t(ch)], down ? 10 : 0);
            ScaleWhole(w, ch, 130000);
        }
    EXPECT_EQ(w->lblChZero(0, 10)->text(), "-1300000");

    TypeAndEnter(w->CmbXDiv, "9999999");
    TimesWhole(w, {"0", "49999995", "99999990"});
    ScrollTo(w->HScroll1, w->HScroll1->maximum());
    ASSERT_EQ(w->HScroll1->maximum(), 91);
    TimesWhole(w, {"909999909", "959999904", "1009999899"});
    // The automatic scale of a signal over the whole 32-bit range.
    TearDown();
    Start(10);
    w = Open();
    OpenBoth(1000, -2147483648.0, 2147483647.0);
    Press(w->BtnYOptimaze);
    for (int ch = 0; ch < 2; ++ch) {
        ASSERT_EQ(w->CmbYDiv(ch)->currentText(), "515396080");
        ScaleWhole(w, ch, 515396080);
    }
    // Back to small numbers: the scale's own font again.
    for (int ch = 0; ch < 2; ++ch)
        TypeAndEnter(w->CmbYDiv(ch), "10");
    for (int d = 0; d <= 10; ++d)
        EXPECT_EQ(w->lblChZero(0, d)->font().pointSizeF(), w->PicScale()->font().pointSizeF());
    EXPECT_EQ(w->PicGraph()->geometry(), plot) << "the plot changed its size";
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
}
