// The analyser's result file with every field at its limits, saved and
// opened again through the File menu with the analyser screen active: each
// value reads back as the file holds it, or the save is refused with a
// message before anything is written.
#include "wiredana.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>

#include <limits>

using namespace analyser;
using sslink::Sys;

namespace {

class AnaResultFile : public anatest::WiredAnalyser {
  protected:
    // Types `text` into the screen's settings box `i` as a user does: a
    // click into it, all of it selected, the keys, then Tab.
    void Type(macana_frm* s, int i, const QString& text) {
        Click(s->Text1[size_t(i)]);
        QWidget* f = QApplication::focusWidget();
        ASSERT_EQ(f, s->Text1[size_t(i)]);
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Tab);
    }
    QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Within the digits its field keeps (the file's number forms round).
void ExpectNear(double got, double want, double digits) {
    EXPECT_EQ(got < 0, want < 0) << got << " " << want;
    EXPECT_LE(std::abs(got - want), std::abs(want) * std::pow(10.0, 1 - digits)) << got << " " << want;
}

TEST_F(AnaResultFile, EveryFieldAtItsLimitsReadsBackOrIsRefusedBeforeWriting) {
    Begin();
    macana_frm* s = OpenScreen();
    ASSERT_NE(s, nullptr);
    const QString base = ResultFile("base.hgf");
    constexpr double kMax = std::numeric_limits<double>::max();
    const QString name50 = QString::fromUtf8("Motor \u00e9\u00e8 ").leftJustified(49, 'x') + 'Z';

    struct Case {
        const char* what;
        std::function<void()> set;
        const char* refused; // the message, or null: saved and read back
        std::function<void()> check;
    };
    const Case cases[] = {
        // The screen's settings in record 960, typed.
        {"amplitude -5", [&] { Type(s, 0, "-5"); }, "0014", {}},
        {"amplitude 1000", [&] { Type(s, 0, "1000"); }, "0014", {}},
        {"amplitude 5a", [&] { Type(s, 0, "5a"); }, "0014", {}},
        {"second setting 1001", [&] { Type(s, 1, "1001"); }, "0014", {}},
        {"settings at their tops, second mode",
         [&] {
             Type(s, 0, "100");
             Type(s, 1, "1000");
             QTest::mouseClick(s->SSTab1, Qt::LeftButton, {}, s->SSTab1->tabRect(1).center());
             Click(s->Option1[1]);
         },
         nullptr,
         [&] {
             EXPECT_EQ(s->Text1[0]->text(), "100");
             EXPECT_EQ(s->Text1[1]->text(), "1000");
             EXPECT_TRUE(s->Option1[1]->isChecked());
         }},
        {"settings at their bottoms",
         [&] {
             Type(s, 0, "1");
             Type(s, 1, "1");
         },
         nullptr,
         [&] {
             EXPECT_EQ(s->Text1[0]->text(), "1");
             EXPECT_EQ(s->Text1[1]->text(), "1");
         }},
        // Values as the analysis, the gain search or the simulation leave
        // them in the result.
        {"inertia estimate negative",
         [] { Ana().AnaJe = -1.5e-7; },
         nullptr,
         [] { EXPECT_EQ(Ana().AnaJe, -1.5e-7); }},
        {"inertia estimate with a three-digit exponent",
         [] { Ana().AnaJe = -2.5e-300; },
         nullptr,
         [] { ExpectNear(Ana().AnaJe, -2.5e-300, 1); }},
        {"inertia estimate large",
         [] { Ana().AnaJe = 1.25e100; },
         nullptr,
         [] { ExpectNear(Ana().AnaJe, 1.25e100, 2); }},
        {"characteristic values wider than their fields",
         [] {
             Ana().AnaWp1 = -123456789.0;
             Ana().AnaWz1 = 1e-310;
             Ana().AnaJm = 2147483.647;
             Ana().AnaWmax = -0.000123456;
         },
         nullptr,
         [] {
             ExpectNear(Ana().AnaWp1, -123456789.0, 2);
             ExpectNear(Ana().AnaWz1, 1e-310, 1);
             ExpectNear(Ana().AnaJm, 2147483.647, 7);
             ExpectNear(Ana().AnaWmax, -0.000123456, 2);
         }},
        {"sample time", [] { Ana().AnaTs = 0.00022222222222; }, nullptr,
         [] { EXPECT_EQ(Ana().AnaTs, 0.0002222222); }},
        {"file integers at the 16-bit limits",
         [] {
             Ana().AnaFileInt1 = -32768;
             Ana().AnaFileInt2 = 32767;
         },
         nullptr,
         [] {
             EXPECT_EQ(Ana().AnaFileInt1, -32768);
             EXPECT_EQ(Ana().AnaFileInt2, 32767);
         }},
        {"model, response and samples at their extremes",
         [] {
             Ana().AnaDend[137] = -1.2345678901234e-300;
             Ana().AnaNumd[2] = 9.87654321098765e+299;
             Sys().AnaMagd[301] = -1.797693134e308;
             Sys().AnaPhad[2] = -4.9e-324;
             Ana().AnaTm222[257] = -7036874.4177664;
             Ana().AnaWr711[257] = -314.1592654;
         },
         nullptr,
         [] {
             EXPECT_EQ(Ana().AnaDend[137], -1.2345678901234e-300);
             EXPECT_EQ(Ana().AnaNumd[2], 9.87654321098765e+299);
             EXPECT_EQ(Sys().AnaMagd[301], -1.797693134e308);
             EXPECT_EQ(Sys().AnaPhad[2], -4.9e-324);
             EXPECT_EQ(Ana().AnaTm222[257], -7036874.4177664);
             ExpectNear(Ana().AnaWr711[257], -314.1592654, 7);
         }},
        {"motor name of 50 single-byte characters", [&] { Ana().AnaMotName = name50; }, nullptr,
         [&] { EXPECT_EQ(Ana().AnaMotName, name50); }},
        // What the file cannot hold.
        {"motor name of 51 characters", [&] { Ana().AnaMotName = name50 + 'y'; }, "0196", {}},
        {"motor name outside the single-byte set",
         [] { Ana().AnaMotName = QString::fromUtf8("\u03a9mega\u20131"); }, "0196", {}},
        {"a response value that is not a number",
         [] { Sys().AnaMagd[5] = std::numeric_limits<double>::quiet_NaN(); }, "0196", {}},
        {"an infinite sample", [] { Ana().AnaTm177[9] = -std::numeric_limits<double>::infinity(); },
         "0196", {}},
        {"the largest double, which its field rounds past the range", [] { Ana().AnaJm = kMax; },
         "0196", {}},
        {"a speed beyond single precision", [] { Ana().AnaWr222[4] = 1e39; }, "0196", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From the made-up result, opened through the File menu.
        ASSERT_TRUE(FileItem(0, base));
        ASSERT_EQ(s->Label2[0]->text(), base);
        c.set();
        msgs.shown.clear();
        const QString path = dir.filePath(QStringLiteral("case%1.hgf").arg(++n));
        ASSERT_TRUE(FileItem(1, path)) << "File > Save is off";
        if (c.refused) {
            EXPECT_EQ(msgs.Numbers(), QStringList{QLatin1String(c.refused)});
            EXPECT_FALSE(QFile::exists(path)) << "a file was written";
            continue;
        }
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(",").toStdString();
        const QByteArray saved = Bytes(path);
        ASSERT_EQ(saved.size(), 960 * 58);
        ASSERT_TRUE(FileItem(0, path));
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(",").toStdString();
        EXPECT_EQ(s->Label2[0]->text(), path);
        c.check();
        // What was read is what was written: saved again, byte for byte.
        const QString again = path + ".again";
        ASSERT_TRUE(FileItem(1, again));
        EXPECT_EQ(Bytes(again), saved);
    }
}

// The marker panel holds the widest values a result shows: every text
// within its label, every label within the panel.
TEST_F(AnaResultFile, MarkerValuesFitTheMarkerPanel) {
    Begin();
    macana_frm* s = OpenScreen();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(FileItem(0, ResultFile("wide.hgf", -100, -1000)));
    EXPECT_EQ(s->Label7[2]->text(), "-100dB");
    EXPECT_EQ(s->Label7[3]->text(), "-1000deg");
    auto* panel = s->findChild<QWidget*>(QStringLiteral("Picture3"));
    ASSERT_NE(panel, nullptr);
    for (QLabel* l : panel->findChildren<QLabel*>()) {
        SCOPED_TRACE(l->objectName().toStdString() + " " + l->text().toStdString());
        if (l->text().isEmpty())
            continue;
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width());
        EXPECT_TRUE(panel->rect().contains(l->geometry()));
    }
}

} // namespace
