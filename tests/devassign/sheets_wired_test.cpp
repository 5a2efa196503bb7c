// The printed assignment sheets: File > Print of the palette and pin window
// pair, after the assignment was read from the simulated amplifier, printed
// to PDF and read back page by page (pdftotext); and the sheet's layout
// window, made through the program's table of windows and filled from the
// open pin window, for what only its boxes show.
#include "devassign/assignsheet.h"
#include "platform/printer.h"
#include "printdialog.h"
#include "wiredfixture.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace {

using namespace devwired;

struct Word {
    QString text;
    double x;
};

QString Run(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PageCount(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString PageText(const QString& pdf, int page) {
    const QString n = QString::number(page);
    return Run("pdftotext", {"-layout", "-f", n, "-l", n, pdf, "-"});
}

std::vector<Word> PageWords(const QString& pdf, int page) {
    const QString n = QString::number(page);
    const QString html = Run("pdftotext", {"-bbox", "-f", n, "-l", n, pdf, "-"});
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    std::vector<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(2), m.captured(1).toDouble()});
    }
    return out;
}

class WiredSheets : public WiredDev {
  protected:
    // File > Print with the pair's active window, the print dialog
    // answered with a PDF file.
    QString Print(const QString& name = QStringLiteral("sheets.pdf")) {
        const QString pdf = QDir(folder.Path()).filePath(name);
        QFile::remove(pdf);
        printDialog.AnswerFile(pdf);
        EXPECT_TRUE(main->Item(1, 2)->isEnabled());
        main->Item(1, 2)->trigger();
        return pdf;
    }
    testsupport::ScriptedPrintDialog printDialog;
    // Pages after the pin sheets: the check sheet, where the program has it.
    static int CheckPages() {
        return sslink::FormTableFind(QStringLiteral("devchkprint_frm")) ? 1 : 0;
    }
    QString DeviceName(const std::vector<FuncDevRec>& list, const QString& code) const {
        for (const FuncDevRec& f : list)
            if (f.DevCode == code)
                return f.DevName.trimmed();
        return QString();
    }
    // The sheet's layout window as the print makes it.
    std::unique_ptr<funcdevprint_FRM> Layout() {
        const sslink::FormEntry* e = sslink::FormTableFind(QStringLiteral("funcdevprint_FRM"));
        if (!e)
            return nullptr;
        std::unique_ptr<funcdevprint_FRM> f(qobject_cast<funcdevprint_FRM*>(e->Make()));
        if (f)
            e->Load(f.get());
        return f;
    }
    static bool LayoutLeft() {
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<funcdevprint_FRM*>(w))
                return true;
        return false;
    }
};

// Type 12, read from the amplifier: the base unit's page, then the
// extension unit's, each under its title with the pin window's captions; a
// pin read with a device prints it in its slot, a pin read without one the
// blank text and "-"; the no-device entry's name never prints.
TEST_F(WiredSheets, Type12PrintsBaseThenExtensionUnitAsPagesOfOneJob) {
    Start(12);
    SetBlockOpen();
    SetPara(102, 0x3005); // base input pin 3: slot 3, device 05
    SetPara(103, 0x0000); // base input pin 4: no device
    SetPara(141, 0x2002); // base output pin 2: slot 2, device 02
    SetPara(164 + 4, 0x4006); // extension input pin 5: slot 4, device 06
    ASSERT_TRUE(OpenPair(true));
    amp_->ClearLog();
    msgs.shown.clear();
    const QString pdf = Print();
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_TRUE(amp_->Log().empty()); // printing sends nothing
    ASSERT_EQ(PageCount(pdf), 2 + CheckPages());
    const DevState& d = Dev();
    const QString none = Text(14);

    const QString base = PageText(pdf, 1);
    const QString ext = PageText(pdf, 2);
    for (const QString& page : {base, ext}) {
        EXPECT_TRUE(page.contains(Text(13))) << page.toStdString(); // "File:"
        EXPECT_TRUE(page.contains(Text(3)));
        EXPECT_TRUE(page.contains(Text(4)));
        EXPECT_FALSE(page.contains(Text(15))); // the no-device name
        EXPECT_TRUE(page.contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
    }
    EXPECT_TRUE(base.contains(d.DevSheetText[10]));
    EXPECT_FALSE(base.contains(d.DevSheetText[11]));
    EXPECT_TRUE(ext.contains(d.DevSheetText[11]));
    auto row = [](const QString& pinName, const QString& slot, const QString& dev) {
        return QRegularExpression(QRegularExpression::escape(pinName) + "\\s+" +
                                  QRegularExpression::escape(slot) + "\\s+" +
                                  QRegularExpression::escape(dev) + "(\\s|$)");
    };
    const QString dev05 = DeviceName(d.InDevList, "05");
    const QString dev06 = DeviceName(d.InDevList, "06");
    const QString out02 = DeviceName(d.OutDevList, "02");
    ASSERT_FALSE(dev05.isEmpty());
    EXPECT_TRUE(base.contains(row(d.DiPinIfu[2].PinName, "3", dev05))) << base.toStdString();
    EXPECT_TRUE(base.contains(row(d.DiPinIfu[3].PinName, "-", none)));
    EXPECT_TRUE(base.contains(row(d.DoPinIfu[1].PinName, "2", out02)));
    EXPECT_TRUE(ext.contains(row(d.DiPinExt[4].PinName, "4", dev06))) << ext.toStdString();
    EXPECT_FALSE(ext.contains(d.DiPinIfu[2].PinName + " "));
    // Read from the amplifier, the pair has no file: nothing beside "File:".
    for (const QString& line : base.split('\n')) {
        if (line.contains(Text(13))) {
            EXPECT_FALSE(line.contains('/')) << line.toStdString();
        }
    }
}

// Type 14 and its variant 2: one page of the amplifier's pins without title
// or slot column; the dual-use pin prints once, on the side chosen in the
// pin window, and the path of the file saved last stands beside "File:".
class WiredSheets14 : public WiredSheets, public ::testing::WithParamInterface<int> {};

TEST_P(WiredSheets14, PrintsPinsWithTheDualUsePinOnItsSide) {
    Start(14, GetParam());
    SetBlockOpen();
    SetPara(62, 0x0507); // the second input pair: devices 07 and 05
    ASSERT_TRUE(OpenPair(true));
    const QString saved = QDir(folder.Path()).filePath("pins.prd");
    files.Answer(saved);
    mainwin::FileMenuClick(1);
    ASSERT_EQ(pin->Label17->text(), saved);
    const DevState& d = Dev();
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        pin->Option1[size_t(side)]->setChecked(true);
        const QString pdf = Print(QStringLiteral("pins%1.pdf").arg(side));
        ASSERT_EQ(PageCount(pdf), 1 + CheckPages());
        const QString text = PageText(pdf, 1);
        EXPECT_TRUE(text.contains(saved)) << text.toStdString();
        EXPECT_FALSE(text.contains(d.DevSheetText[10]));
        EXPECT_FALSE(text.contains(Text(6))); // the slot head
        EXPECT_TRUE(text.contains(pin->Frame1->title()));
        // Upper pin of the pair first: the second pair's pins 3 and 4.
        EXPECT_TRUE(text.contains(QRegularExpression(
            QRegularExpression::escape(d.DiPinIfu[2].PinName) + "\\s+" +
            QRegularExpression::escape(DeviceName(d.InDevList, "07")))))
            << text.toStdString();
        const std::vector<Word> words = PageWords(pdf, 1);
        // Where the output pins stand: the second output pin's column.
        double outputsAt = -1;
        std::vector<double> dual;
        // The frame's caption names the pin too; the rows are what counts.
        for (size_t i = 0; i < words.size(); ++i) {
            const Word& w = words[i];
            if (w.text == d.DoPinIfu[1].PinName)
                outputsAt = w.x;
            if (w.text == "CN1A-19" && !pin->Frame1->title().endsWith(words[i - 1].text + " CN1A-19"))
                dual.push_back(w.x);
        }
        ASSERT_GT(outputsAt, 0);
        ASSERT_EQ(dual.size(), 1u);
        EXPECT_EQ(std::abs(dual[0] - outputsAt) < 20, side == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, WiredSheets14, ::testing::Values(0, 2));

// What only the boxes show, on the layout the print uses: the blank-pin
// rule on names as stored; extension rows beyond the unit's range absent,
// base rows beyond it kept as empty boxes; the dual-use option marked; a
// path too long for the page keeps its file name; the date inside the page.
TEST_F(WiredSheets, LayoutRowsBlankPinsLongPathAndDateOnThePage) {
    Start(12);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(false));
    DevState& d = Dev();
    struct Blank {
        QString stored, device, slot;
    };
    const QString none = Text(14), noDev = Text(15);
    const Blank cases[] = {
        {noDev, none, "-"},
        {"   " + noDev + "\rrest", none, "-"},
        {"  Servo on", "  Servo on", "7"},
        {noDev + "x", noDev + "x", "7"},
        {"Torque limit selection", "Torque limit selection", "7"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        d.DiPinIfu[i].DevName = cases[i].stored;
        d.DiPinIfu[i].SlotText = "7";
    }
    std::unique_ptr<funcdevprint_FRM> f = Layout();
    ASSERT_TRUE(f);
    PinSheetFill(*f, *pin, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].stored.toStdString());
        EXPECT_EQ(f->Label3[i]->text(), cases[i].device);
        EXPECT_EQ(f->Label2[i]->text(), cases[i].slot);
        // A name wider than the box at 9 points prints smaller, whole.
        QLabel* dev = f->Label3[i];
        EXPECT_LE(dev->fontMetrics().horizontalAdvance(dev->text()), dev->contentsRect().width());
    }
    // Base unit: all 40 input and 16 output rows stand.
    EXPECT_FALSE(f->Label1[39]->isHidden());
    EXPECT_FALSE(f->Label6[15]->isHidden());
    EXPECT_TRUE(f->Frame1->isHidden());

    f = Layout();
    PinSheetFill(*f, *pin, 1);
    EXPECT_EQ(f->Label15->text(), d.DevSheetText[11]);
    EXPECT_EQ(f->Label1[0]->text(), d.DiPinExt[0].PinName);
    EXPECT_FALSE(f->Label3[DiExtRows - 1]->isHidden());
    for (QLabel* gone : {f->Label1[DiExtRows], f->Label3[39], f->Label4[DoExtRows], f->Label6[15]})
        EXPECT_TRUE(gone->isHidden());

    // A path wider than the room keeps its end; the date fits the page.
    const QString path = "/" + QString(200, 'd') + "/assignment.prd";
    f->SetFileName(path);
    EXPECT_TRUE(f->Label17->text().endsWith("assignment.prd"));
    EXPECT_LE(f->Label17->geometry().right(), f->width());
    f->SetPrintTime(platform::GeneralDate(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))));
    EXPECT_TRUE(f->Label19->text().contains(QLocale().toString(QDate(2026, 12, 31), QLocale::ShortFormat)));
    EXPECT_LE(f->Label19->geometry().right(), f->width());
    EXPECT_GE(f->Label19->width(), f->Label19->fontMetrics().horizontalAdvance(f->Label19->text()));
}

TEST_F(WiredSheets, Type14LayoutMarksTheChosenOption) {
    Start(14);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(false));
    for (int side : {0, 1}) {
        pin->Option1[size_t(side)]->setChecked(true);
        std::unique_ptr<funcdevprint_FRM> f = Layout();
        ASSERT_TRUE(f);
        PinSheetFill(*f, *pin, 0);
        EXPECT_TRUE(f->Option1[size_t(side)]->isChecked());
        EXPECT_FALSE(f->Option1[size_t(1 - side)]->isChecked());
        EXPECT_EQ(f->Option1[1]->text(), pin->Option1[1]->text());
        EXPECT_TRUE(f->Label2[0]->isHidden()); // no slot column
        EXPECT_EQ(f->Label1[0]->width(), 1560 / 15);
    }
}

// A print that ends before its first page (the print dialog cancelled, a
// cancel that shows nothing) leaves no layout window to be reused; the next
// print starts afresh.
TEST_F(WiredSheets, CancelledPrintShowsNothingAndLeavesNoLayoutToReuse) {
    Start(12);
    SetBlockOpen();
    ASSERT_TRUE(OpenPair(false));
    msgs.shown.clear();
    printDialog.AnswerCancel();
    main->Item(1, 2)->trigger();
    ASSERT_EQ(printDialog.shown.size(), 1);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    EXPECT_FALSE(LayoutLeft());
    const QString pdf = Print();
    ASSERT_EQ(PageCount(pdf), 2 + CheckPages());
    EXPECT_TRUE(PageText(pdf, 1).contains(Dev().DevSheetText[10]));
    EXPECT_FALSE(LayoutLeft());
}

} // namespace
