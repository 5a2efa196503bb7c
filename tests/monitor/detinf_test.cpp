// The detail help window: which help each opener gets, the parameter help
// entry found by key and control mode, and damaged help files.
#include "monifixture.h"
#include "monitor/detinf_frm.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace sslink;
using monitor::detinf_frm;

namespace {

// Checks which help text the detail window loads, without any link traffic. Each test builds a
// bare widget registered under a form's name, because the window picks its help by the opener; for
// the parameter list the current row of the grid, the type and the control mode letter count too.
// The first three tests call Form_Load directly and compare title and text, while the last two go
// through ShowModal to cover failure and closing. The help window is a child of its opener, so
// deleting the opener ends both.
class DetailHelp : public testsupport::MoniFixture {
  protected:
    // Replaces the base class's SetUp instead of extending it; type 2 is why the tests below work
    // with phlp02.dat and mhlp02.dat.
    void SetUp() override {
        // No link traffic here; the bench only sets the shared state.
        StartType(2);
    }
    // A stand-in for the parameter list with its grid on row `row`.
    QWidget* ParamList(int row) {
        // The caller owns the widget and deletes it. The grid has 40 rows, so a test that needs a
        // higher row must enlarge it before selecting.
        auto* w = new QWidget;
        platform::WindowLoad(w, "paramet_frm");
        auto* g = new QTableWidget(40, 3, w);
        g->setObjectName("Grid1");
        g->setCurrentCell(row, 0);
        return w;
    }
    QWidget* Named(const QString& name) {
        auto* w = new QWidget;
        platform::WindowLoad(w, name);
        return w;
    }
    // Read without the Text flag, so the CR LF pairs stay in the bytes and can be compared with
    // the loaded text.
    QByteArray File(const QString& name) {
        QFile f(folder.File(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

TEST_F(DetailHelp, ParameterEntryByKey) {
    // Key (3), mode (3), line count (3), text.
    auto line = [](const char* key, const char* count, const char* text) {
        // The fixed fields take nine characters, so key 123 with count 2 gives "123", five spaces,
        // "2" and then the text.
        return QByteArray(key).leftJustified(3, ' ') + "   " +
               QByteArray(count).rightJustified(3, ' ') + text + "\r\n";
    };
    // The keys are out of order and 12 is the beginning of 123, so a lookup has to compare the
    // whole key and cannot stop early. The second line of entry 123 repeats the key and leaves the
    // count blank.
    folder.Write("phlp02.dat", line("12", "1", "twelve") + line("123", "2", "one-two-three") +
                                   line("123", "", "second line") + line("5", "1", "five"));
    // The key is the grid row less one: row 6 finds key 5, row 124 key 123 and row 13 key 12.
    struct Case {
        int row;
        const char* text;
    } cases[] = {{6, "five\r\n"}, {124, "one-two-three\r\nsecond line\r\n"}, {13, "twelve\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QWidget* list = ParamList(0);
        // Row 124 lies outside the 40 rows of ParamList, and a cell that does not exist cannot
        // become current.
        list->findChild<QTableWidget*>()->setRowCount(200);
        list->findChild<QTableWidget*>()->setCurrentCell(c.row, 0);
        auto& w = *new detinf_frm(list); // a child of its opener
        ASSERT_TRUE(w.Form_Load());
        EXPECT_FALSE(w.Failed());
        EXPECT_EQ(w.windowTitle(), "Parameter Help");
        EXPECT_EQ(w.Text1Value, c.text);
        // This destroys the help window as well, so `w` must not be used after it.
        delete list;
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(DetailHelp, ShippedParameterHelpByControlMode) {
    const QString gear =
        "\r\nCommand pulses are multiplied by the numerator over the denominator.\r\n";
    // The same parameter number can lead to different entries: number 4 is a position loop gain
    // with letter P and a feed-forward gain with R. Type 8 gets the position control text with no
    // letter set.
    struct Case {
        int type;
        const char* letter;
        int param;
        QString text;
    } cases[] = {{2, "", 32, "Electronic gear denominator" + gear},
                 {3, "R", 32, "Electronic gear denominator (speed control)" + gear},
                 {3, "P", 32, "Electronic gear denominator (position control)" + gear},
                 {8, "", 32, "Electronic gear denominator (position control)" + gear},
                 // A parameter that is another one in speed control.
                 {3, "P", 4,
                  "Position loop gain (position control)\r\nGain of the position loop in "
                  "rad/s.\r\nRaise it for faster settling.\r\n"},
                 {3, "R", 4,
                  "Speed feed-forward gain (speed control)\r\nSpeed feed-forward in speed "
                  "control, in percent.\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.letter) + std::to_string(c.type) + " " +
                     std::to_string(c.param));
        // Type and letter are set before Form_Load, which chooses the entry from them.
        Sys().AmpType = c.type;
        Sys().CtrlModeLetter = c.letter;
        QWidget* list = ParamList(c.param + 1);
        auto& w = *new detinf_frm(list); // a child of its opener
        ASSERT_TRUE(w.Form_Load());
        EXPECT_EQ(w.Text1Value, c.text);
        delete list;
    }
}

TEST_F(DetailHelp, MonitorAndSignalHelpShownWhole) {
    struct Case {
        const char* opener;
        const char* title;
        const char* file;
    } cases[] = {{"monidsp_frm", "Monitor Help", "mhlp02.dat"},
                 {"didodsp_frm", "Signal Help", "sighelp.dat"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        QWidget* opener = Named(c.opener);
        auto& w = *new detinf_frm(opener);
        ASSERT_TRUE(w.Form_Load());
        EXPECT_FALSE(w.Failed()) << boxes.shown.value(0).text.toStdString();
        EXPECT_EQ(w.windowTitle(), c.title);
        EXPECT_EQ(w.Text1Value.toLatin1(), File(c.file));
        // The exact comparison uses Text1Value, since QPlainTextEdit returns line breaks as a bare
        // \n; here it is enough that the breaks reached the widget.
        EXPECT_TRUE(w.Text1->toPlainText().contains("\n"));
        delete opener;
    }
    // Any other opener gets an empty window, and no failure.
    QWidget* other = Named("poweron_frm");
    auto& w = *new detinf_frm(other);
    ASSERT_TRUE(w.Form_Load());
    EXPECT_FALSE(w.Failed());
    EXPECT_TRUE(w.Text1Value.isEmpty());
    delete other;
}

TEST_F(DetailHelp, DamagedHelpFilesGiveMessageAndClose) {
    // In the third case the entry for key 5 announces 9 lines but the file ends after one. In the
    // fourth both index records name a help file that the test does not create.
    struct Case {
        const char* opener;
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {"monidsp_frm", "monihelp.idx", "mhlp01.dat  \r\n"}, // no record for type 2
        {"monidsp_frm", "mhlp02.dat", QByteArray()},         // removed below
        {"paramet_frm", "phlp02.dat", "0       3entry cut short\r\n5       9five\r\n"},
        {"paramet_frm", "parahelp.idx", "nofile.dat  \r\nnofile.dat  \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TearDown();
        SetUp();
        boxes.shown.clear();
        // Empty bytes mean that the file is removed, not that it is written with no content.
        if (c.bytes.isEmpty())
            QFile::remove(folder.File(c.file));
        else
            folder.Write(c.file, c.bytes);
        // Row 6 stands for parameter 5, the entry with the wrong line count.
        QWidget* opener = QString(c.opener) == "paramet_frm" ? ParamList(6) : Named(c.opener);
        // Should the window come up after all, it is closed so the test ends.
        QTimer::singleShot(3000, [] {
            // The timer may fire after its own case has ended, so it captures nothing and looks
            // the window up by name.
            if (auto* d = platform::WindowFind("detinf_frm")) {
                ADD_FAILURE() << "the help window was shown";
                d->close();
            }
        });
        detinf_frm::ShowModal(opener); // returns at once: nothing to show
        Settle();
        EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
        EXPECT_FALSE(platform::WindowLoaded("detinf_frm"));
        delete opener;
    }
}

TEST_F(DetailHelp, ModalWindowClosesByItsButton) {
    QWidget* opener = Named("monidsp_frm");
    bool seen = false;
    // ShowModal blocks until the window closes, so the checks and the click are queued first and
    // run from its event loop.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<detinf_frm*>(platform::WindowFind("detinf_frm"));
        ASSERT_TRUE(w);
        // Recorded before the click, because the window may be gone afterwards. If the callback
        // finds no window, `seen` stays false and the test fails.
        seen = w->isModal() && w->isVisible() && !w->Text1Value.isEmpty();
        w->Command1->click();
    });
    detinf_frm::ShowModal(opener);
    Settle();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(platform::WindowLoaded("detinf_frm"));
    delete opener;
}

} // namespace
