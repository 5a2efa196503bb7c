// The automatic-ON check sheet, printed from the device assignment's File >
// Print to PDF after the pin window has read the simulated amplifier: its
// texts (pdftotext), and its rings and grey cells on the page rendered at
// the layout's own 96 dots per inch (pdftoppm).
#include "printdialog.h"
#include "wiredfixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <set>

namespace {

using namespace devwired;

using AutosheetWiredCells = std::set<std::pair<int, int>>; // (row, column)

class WiredSheet : public WiredDev {
  protected:
    // File > Print of the pair into `name`, its text and its page image.
    void Print(const QString& name) {
        pdf = QDir(folder.Path()).filePath(name);
        QFile::remove(pdf);
        printDialog.AnswerFile(pdf);
        msgs.shown.clear();
        main->Item(1, 2)->trigger();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
        // The check sheet is the print's last page, after the pin sheets.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(30000);
        const QString pages = QString::fromUtf8(info.readAllStandardOutput())
                                  .section(QStringLiteral("Pages:"), 1)
                                  .section(QLatin1Char('\n'), 0, 0)
                                  .trimmed();
        ASSERT_FALSE(pages.isEmpty());
        QProcess t;
        t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), pages,
                                              QStringLiteral("-l"), pages, pdf, QStringLiteral("-")});
        t.waitForFinished(30000);
        text = QString::fromUtf8(t.readAllStandardOutput());
        QProcess r;
        const QString png = pdf + QStringLiteral("-page");
        r.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"),
                                             QStringLiteral("-f"), pages, QStringLiteral("-l"), pages,
                                             QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                             pdf, png});
        r.waitForFinished(30000);
        page = QImage(png + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull()) << text.toStdString();
    }
    static bool IsGrey(QRgb c) { return qRed(c) == 192 && qGreen(c) == 192 && qBlue(c) == 192; }
    static bool IsRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 110 && qBlue(c) < 110; }
    // The layout's origin on the page: the topmost, then leftmost grey area
    // (a grey 8 x 8 square, which no smoothed text edge makes) is the inside
    // of the box the layout places at (x, y) pixels.
    QPoint Origin(int x, int y) const {
        const auto square = [&](int i, int j) {
            for (int b = 0; b < 8; ++b)
                for (int a = 0; a < 8; ++a)
                    if (!IsGrey(page.pixel(i + a, j + b)))
                        return false;
            return true;
        };
        for (int j = 0; j + 8 < page.height(); ++j)
            for (int i = 0; i + 8 < page.width(); ++i)
                if (square(i, j))
                    return {i - x - 1, j - y - 1};
        return {};
    }
    // Whether the 23-pixel cell at layout pixel (x, y) holds a ring / is grey.
    bool RingAt(QPoint o, int x, int y) const {
        for (int j = 3; j < 21; ++j)
            for (int i = 3; i < 21; ++i)
                if (IsRed(page.pixel(o.x() + x + i, o.y() + y + j)))
                    return true;
        return false;
    }
    bool GreyAt(QPoint o, int x, int y) const {
        return IsGrey(page.pixel(o.x() + x + 12, o.y() + y + 12));
    }
    static int RowOf(const std::vector<FuncDevRec>& list, const char* code) {
        for (size_t e = 1; e < list.size(); ++e)
            if (list[e].DevCode == QLatin1String(code))
                return int(e - 1);
        return -1;
    }

    QString pdf, text;
    testsupport::ScriptedPrintDialog printDialog;
    QImage page;
};

// Type 12: rings by slot group in both matrices, the three automatic-ON rows
// grey where their flag is on, the file's caption and name in the header; a
// hidden device prints neither its name nor its rings, and rows that no
// device reaches print no rings.
TEST_F(WiredSheet, Type12PrintsTheMatrixWithRingsAndSettings) {
    Start(12);
    SetBlockOpen();
    SetPara(103, 0xF007);
    SetPara(105, 0x1012); // the hidden device, slot 1
    SetPara(141, 0xE005);
    ASSERT_TRUE(OpenPair(true));
    const QString saved = QDir(folder.Path()).filePath("check.prd");
    files.Answer(saved);
    mainwin::FileMenuClick(1);
    Print(QStringLiteral("sheet12.pdf"));
    for (const char* word : {"Automatic ON", "Input devices", "Output devices", "SON", "ALM", "check.prd"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word;
    EXPECT_FALSE(text.contains(QLatin1String("CDP")));

    const DevState& d = Dev();
    const auto in = [&](const char* c) { return RowOf(d.InDevList, c); };
    const auto out = [&](const char* c) { return RowOf(d.OutDevList, c); };
    AutosheetWiredCells inputs{{in("01"), 1}, {in("03"), 2}}, outputs{{out("02"), 3}, {out("01"), 8}};
    for (int s = 1; s <= 8; ++s) {
        inputs.insert({in("07"), s});
        outputs.insert({out("05"), s});
        if (s <= 4)
            inputs.insert({in("05"), s});
    }
    const QPoint o = Origin(16, 96); // the grey name box of input row 0
    AutosheetWiredCells gotIn, gotOut, grey;
    for (int s = 1; s <= 8; ++s) {
        for (int k = 0; k < 17; ++k) {
            if (RingAt(o, 72 + 23 * (s - 1), 96 + 23 * k))
                gotIn.insert({k, s});
            if (GreyAt(o, 72 + 23 * (s - 1), 96 + 23 * k))
                grey.insert({k, s});
        }
        for (int k = 0; k < 10; ++k)
            if (RingAt(o, 336 + 23 * (s - 1), 96 + 23 * k))
                gotOut.insert({k, s});
    }
    EXPECT_EQ(gotIn, inputs);
    EXPECT_EQ(gotOut, outputs);
    EXPECT_EQ(grey, (AutosheetWiredCells{{0, 1}, {16, 1}})); // 156 = 0101
}

// Type 14: a ring beside each device a pin carries; an input's name grey
// when it has an automatic-ON setting, its cell grey when the setting is on.
TEST_F(WiredSheet, Type14PrintsTheListsWithRingsAndSettings) {
    Start(14);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(true));
    Print(QStringLiteral("sheet14.pdf"));
    EXPECT_TRUE(text.contains(QLatin1String("Input devices")));
    EXPECT_TRUE(text.contains(QLatin1String("ST1")));
    EXPECT_FALSE(text.contains(QLatin1String("TSTP")));
    const DevState& d = Dev();
    const QPoint o = Origin(50, 96); // the name of servo on, which has a setting
    const auto x = [](int left, int k) { return left + 96 * (k / 15); };
    const auto y = [](int k) { return 96 + 23 * (k % 15); };
    std::set<int> inRings, outRings, greyNames, greyCells;
    for (int k = 0; k < 30; ++k) {
        if (RingAt(o, x(106, k) + 8, y(k)))
            inRings.insert(k);
        if (RingAt(o, x(358, k) + 8, y(k)))
            outRings.insert(k);
        if (GreyAt(o, x(50, k), y(k)))
            greyNames.insert(k);
        if (GreyAt(o, x(106, k) - 8, y(k))) // left of the ring
            greyCells.insert(k);
    }
    EXPECT_EQ(inRings, (std::set<int>{RowOf(d.InDevList, "07"), RowOf(d.InDevList, "05")}));
    EXPECT_EQ(outRings, (std::set<int>{RowOf(d.OutDevList, "03")}));
    const int son = RowOf(d.InDevList, "01"), lsp = RowOf(d.InDevList, "03"),
              lsn = RowOf(d.InDevList, "04"), emg = RowOf(d.InDevList, "0D");
    EXPECT_EQ(greyNames, (std::set<int>{son, lsp, lsn, emg}));
    EXPECT_EQ(greyCells, (std::set<int>{son, lsp})); // 89 = 0005, 90 = 0000
}

} // namespace
