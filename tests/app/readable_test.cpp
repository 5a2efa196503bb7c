// Every printout the program makes, printed to a PDF file as a person
// prints it (the window opened from its menu and filled, File > Print or
// the window's own choice of layout, the print dialog answered) and read
// back as the paper would be read: every text at its layout's size, every
// caption the window shows printed whole (all its letters, none cut off,
// nothing printed over it), every letter as typed (no ligature joins "fi"),
// and nothing on the margin that a printer cannot print.
#include "printouts.h"

#include "anaresult.h"
#include "link/printjob.h"
#include "params/paramet.h"
#include "params/parasta.h"
#include "scripteddialog.h"
#include "typing.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocumentFragment>

#include <functional>
#include <map>

namespace apptest {
namespace {

using testsupport::PdfRun;
using testsupport::PdfText;
using testsupport::PdfWord;

// A caption that must print whole, at `size` points.
struct Caption {
    QString text;
    double size;
};

// A printout: how a person prints it from the window made ready for it
// (File > Print unless set), the captions that must print whole and the
// sizes its texts print at; a printout drawn from a layout window adds the
// captions the layout paints, at 9 points.
struct Sheet {
    std::function<void()> print;
    std::vector<Caption> captions;
    std::vector<double> sizes;
    bool layout = false;
};

// The captions a print layout paints as the printout draws it (the layout
// lives only for the print): each label's and button's text, line by line,
// at its font's size.
class LayoutCaptions : public QObject {
  public:
    explicit LayoutCaptions(QStringList layouts) : layouts_(std::move(layouts)) {
        qApp->installEventFilter(this);
    }
    ~LayoutCaptions() override { qApp->removeEventFilter(this); }
    LayoutCaptions(const LayoutCaptions&) = delete;
    LayoutCaptions& operator=(const LayoutCaptions&) = delete;

    std::vector<Caption> painted;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = e->type() == QEvent::Paint ? qobject_cast<QWidget*>(o) : nullptr;
        if (!w || !layouts_.contains(w->window()->objectName()))
            return false;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            text = Qt::mightBeRichText(l->text())
                       ? QTextDocumentFragment::fromHtml(l->text()).toPlainText()
                       : l->text();
            // A label that wraps its text breaks it where it must: word by
            // word then.
            if (l->wordWrap())
                text.replace(u' ', u'\n');
        } else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = QString(b->text())
                       .replace(QStringLiteral("&&"), QStringLiteral("\x01"))
                       .remove(u'&')
                       .replace(u'\x01', u'&');
        for (const QString& line : text.split(u'\n'))
            if (!line.trimmed().isEmpty())
                painted.push_back({line, w->font().pointSizeF()});
        return false;
    }

  private:
    QStringList layouts_;
};

// The print layouts drawn onto the page as images of a window.
const QStringList kLayouts = {QStringLiteral("prtmacana_frm"), QStringLiteral("graph2Print_frm"),
                              QStringLiteral("funcdevprint_FRM"),
                              QStringLiteral("devchkprint_frm")};

class Readable;
struct Case {
    const char* name;
    Kind kind;
    void (*make)(Readable&, Sheet&);
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Faults of one kind, reported once: how many, and the first of them.
class Faults {
  public:
    explicit Faults(const char* what) : what_(what) {}
    ~Faults() {
        if (n_ > 0)
            ADD_FAILURE() << n_ << " " << what_ << ": "
                          << first_.join(QStringLiteral(" | ")).toStdString()
                          << (n_ > first_.size() ? " ..." : "");
    }
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;
    void Add(const QString& fault) {
        if (n_++ < 5)
            first_ << fault;
    }

  private:
    const char* what_;
    qsizetype n_ = 0;
    QStringList first_;
};

class Readable : public Printouts, public ::testing::WithParamInterface<Case> {
  public:
    template <class T = QWidget> static T* Child(QWidget* w, const QString& name) {
        return w ? w->findChild<T*>(name) : nullptr;
    }
    static QString Text(QWidget* w, const QString& name) {
        auto* l = Child<QLabel>(w, name);
        return l ? l->text() : QString();
    }
    // A click on button `name` of window `w`, as a person clicks it.
    static void Click(QWidget* w, const QString& name) {
        Click(Child<QAbstractButton>(w, name), name);
    }
    static void Click(QAbstractButton* b, const QString& what) {
        ASSERT_TRUE(b && b->isEnabled() && b->isVisible()) << what.toStdString();
        // A radio button takes the click on its mark, at its left.
        const QPoint at =
            b->isCheckable() ? QPoint(b->height() / 2, b->height() / 2) : b->rect().center();
        QTest::mouseClick(b, Qt::LeftButton, {}, at);
        ProgramRun::Settle();
    }
    // File item `index` with the file dialog answered `path`.
    void FileItem(int index, const QString& path) {
        files.Answer(path);
        QAction* item = run->Main()->Item(1, index);
        ASSERT_TRUE(item && item->isEnabled()) << "File item " << index << " is off";
        item->trigger();
        ProgramRun::Settle();
    }
    // File > Print, the print dialog answered as the test's script says.
    void FilePrint() {
        QAction* print = run->Main()->Item(1, 2);
        ASSERT_TRUE(print->isEnabled()) << "File > Print is off";
        print->trigger();
        ProgramRun::Settle();
    }
    // File > Print with the print-layout choice that the multi-station
    // window shows first answered with its button `button`.
    void FilePrintChoosing(int button) {
        LayoutChoice choice(button);
        FilePrint();
        EXPECT_TRUE(choice.Chosen()) << "no choice of layout";
    }
    // Makes `w` the active child window, as a click on its frame does.
    void Activate(QWidget* w) {
        auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
        ASSERT_TRUE(sub);
        run->Main()->Area()->setActiveSubWindow(sub);
        ProgramRun::Settle();
    }
    static bool Until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 120000); }

    testsupport::ScriptedFileDialog files;
};

// ---- the printouts -------------------------------------------------------------------

void ParameterList(Readable& t, Sheet& s) {
    auto* w = qobject_cast<ssparams::paramet_frm*>(t.Open(6, 0, "paramet_frm"));
    ASSERT_TRUE(w);
    Readable::Click(w->Command1[2], QStringLiteral("Read All"));
    ASSERT_GT(w->Rows(), 20);
    t.FileItem(1, t.dir.filePath(QStringLiteral("list.prm"))); // its path in the file line
    s.sizes = {12};
    s.captions = {{w->Label2->text(), 12}, {w->Label7->text(), 12}};
    for (QLabel* h : w->Label3)
        s.captions.push_back({h->text(), 12});
}

// The multi-station window of a unit with its axis at station 1, its
// station information and every station read.
ssparams::parasta_frm* Stations(Readable& t) {
    auto* w = qobject_cast<ssparams::parasta_frm*>(t.Open(6, 5, "parasta_frm"));
    EXPECT_TRUE(w);
    if (!w)
        return nullptr;
    Readable::Click(w, QStringLiteral("Command3(4)"));
    Readable::Click(w, QStringLiteral("Command1(2)"));
    return w;
}

void StationOne(Readable& t, Sheet& s) {
    ssparams::parasta_frm* w = Stations(t);
    ASSERT_TRUE(w);
    // A click into the first station's column: the column printed.
    QTableWidget* g = w->MSFlexGrid1;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(2, 4)).center());
    ASSERT_EQ(g->currentColumn(), 4);
    s.print = [&t] { t.FilePrintChoosing(1); };
    s.sizes = {12};
    s.captions = {{w->Label1[1]->text(), 12}};
    for (QLabel* h : w->Label2)
        s.captions.push_back({h->text(), 12});
}

void StationsAll(Readable& t, Sheet& s) {
    ssparams::parasta_frm* w = Stations(t);
    ASSERT_TRUE(w);
    s.print = [&t] { t.FilePrintChoosing(0); };
    s.sizes = {8};
    s.captions = {{w->Label1[1]->text(), 8}};
    const QTableWidget* g = w->MSFlexGrid1;
    for (int c = 0; c < 12; ++c)
        if (const QTableWidgetItem* it = g->item(c < 4 ? 1 : 0, c))
            s.captions.push_back({it->text(), 8});
}

void AlarmValues(Readable& t, Sheet& s) {
    QWidget* w = t.Open(4, 2, "alarmdsp_frm");
    ASSERT_TRUE(w);
    Readable::Click(w, QStringLiteral("Command1(0)")); // read the values
    s.sizes = {12};
    s.captions = {{Readable::Text(w, QStringLiteral("Label5(0)")), 12}};
    for (int n = 0; n < 18; ++n)
        s.captions.push_back({Readable::Text(w, QStringLiteral("Label1(%1)").arg(n)), 12});
}

void ProgramOperation(Readable& t, Sheet& s) {
    QWidget* w = t.Open(7, 4, "prgope_frm");
    ASSERT_TRUE(w);
    const QString prg = t.dir.filePath(QStringLiteral("demo.prg"));
    QFile f(prg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TIMES(2)\r\nSPN(100)\r\nMOV(2000)\r\nTIM(50)\r\n");
    f.close();
    t.FileItem(0, prg);
    s.sizes = {12};
    s.captions = {{Readable::Text(w, QStringLiteral("Label1")), 12},
                  {Readable::Text(w, QStringLiteral("Label4")), 12}};
    auto* list = Readable::Child<QListWidget>(w, QStringLiteral("List1"));
    ASSERT_TRUE(list && list->count() > 0);
    for (int i = 0; i < list->count(); ++i)
        s.captions.push_back({list->item(i)->text(), 12});
}

void ProgramData(Readable& t, Sheet& s) {
    ASSERT_TRUE(t.Open(10, 0, "prgope2_frm"));
    // The page head at 12 points, the table at 10.
    s.sizes = {12, 10};
    s.captions = {{QStringLiteral("Page. 1"), 12},
                  {QStringLiteral("File Name: <Untitled>"), 12},
                  {QStringLiteral("(None)"), 10}};
    for (int p = 1; p <= 6; ++p)
        s.captions.push_back({QStringLiteral("Program No.%1").arg(p), 10});
}

void PointTable(Readable& t, Sheet& s) {
    QWidget* w = t.Open(9, 0, "poszq5k_frm");
    ASSERT_TRUE(w);
    s.sizes = {12};
    s.captions = {{Readable::Text(w, QStringLiteral("Label1(1)")), 12}};
    auto* grid = Readable::Child<QTableWidget>(w, QStringLiteral("Grid1"));
    ASSERT_TRUE(grid);
    for (int c = 0; c < 7; ++c)
        s.captions.push_back({grid->item(0, c)->text(), 12});
}

void Graph(Readable& t, Sheet& s) {
    ASSERT_TRUE(t.Open(3, 3, "graph2_frm"));
    t.FileItem(0, QStringLiteral(GRAPH_TEST_FILES "/small10.gpf"));
    s.layout = true;
}

void Analyser(Readable& t, Sheet& s) {
    const QString result = t.dir.filePath(QStringLiteral("result.hgf"));
    ASSERT_TRUE(testsupport::MadeUpResultFile(result));
    QWidget* w = t.Open(8, 0, "macana_frm");
    ASSERT_TRUE(w);
    t.FileItem(0, result);
    s.layout = true;
    // The amplitude's caption, in two labels on the screen, one under the
    // other: both on the printout.
    for (const char* name : {"Label8(0)", "Label22"})
        s.captions.push_back({Readable::Text(w, QLatin1String(name)), 9});
}

// A run of the simulation's default pattern on a hand-entered machine, and
// its graph.
void SimulationGraph(Readable& t, Sheet& s) {
    QWidget* sim = t.Open(8, 2, "msimu_frm");
    ASSERT_TRUE(sim);
    Readable::Click(sim, QStringLiteral("Command5"));
    QWidget* mot = platform::WindowFind(QStringLiteral("msimumot_frm"));
    ASSERT_TRUE(mot);
    t.Activate(mot);
    auto* tabs = Readable::Child<QTabWidget>(mot, QStringLiteral("SSTab1"));
    ASSERT_TRUE(tabs);
    auto tab = [&](int i) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        ASSERT_EQ(tabs->currentIndex(), i);
    };
    tab(1);
    Readable::Click(mot, QStringLiteral("Option1(1)")); // a machine typed in
    tab(0);
    auto* motor = Readable::Child<QComboBox>(mot, QStringLiteral("Combo1"));
    ASSERT_TRUE(motor);
    testsupport::Type(motor, QStringLiteral("SMA40"));
    testsupport::KeyToFocus(motor->findText(QStringLiteral("SMA40")) >= 0 ? Qt::Key_Return
                                                                          : Qt::Key_Tab);
    tab(1);
    for (const auto& [box, value] : {std::pair{"Text3", "2"}, {"Text4", "300"}}) {
        testsupport::Type(Readable::Child<QWidget>(mot, QLatin1String(box)), QLatin1String(value));
        testsupport::KeyToFocus(Qt::Key_Tab);
    }
    Readable::Click(mot, QStringLiteral("Command3(1)"));
    t.Activate(sim);
    Readable::Click(sim, QStringLiteral("Command1")); // Run
    QWidget* graph = nullptr;
    ASSERT_TRUE(Readable::Until([&] {
        graph = platform::WindowFind(QStringLiteral("msimGraph_frm"));
        return graph != nullptr;
    })) << "no simulation graph; messages "
        << t.run->msgs.Numbers().join(' ').toStdString();
    t.Activate(graph);
    s.layout = true;
}

void DeviceSheets(Readable& t, Sheet& s) {
    // Opened without reading the amplifier (the question answered No).
    ASSERT_TRUE(t.Open(6, 6, "FUNCDEV1_FRM"));
    s.layout = true;
}

// ---- reading the paper back ----------------------------------------------------------

// The pages of the PDF file rendered, each once.
class Paper {
  public:
    explicit Paper(QString pdf) : pdf_(std::move(pdf)) {}
    static constexpr int kDpi = 144;
    const QImage& Page(int page) {
        auto it = pages_.find(page);
        if (it == pages_.end())
            it = pages_.emplace(page, testsupport::PdfPageImage(pdf_, page, kDpi)).first;
        return it->second;
    }
    // Some ink in the box (points) on `page`.
    bool Ink(int page, double x0, double y0, double x1, double y1) {
        const QImage& img = Page(page);
        const double k = kDpi / 72.0;
        for (int y = std::max(0, int(y0 * k)); y < std::min(img.height(), int(std::ceil(y1 * k)));
             ++y)
            for (int x = std::max(0, int(x0 * k));
                 x < std::min(img.width(), int(std::ceil(x1 * k))); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    return true;
        return false;
    }

  private:
    QString pdf_;
    std::map<int, QImage> pages_;
};

bool HasLetterOrDigit(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Why the words `span` of `line` do not show a caption whole at `size`
// points; empty when they do.
QString NotWhole(Paper& paper, const std::vector<PdfWord>& line, const std::vector<PdfWord>& span,
                 const std::vector<PdfRun>& runs, double size) {
    const PdfWord& first = span.front();
    for (const PdfRun& r : runs)
        if (r.page == first.page && r.x0 - 1.5 <= first.x0 && first.x1 <= r.x1 + 1.5 &&
            r.y0 - 1.5 <= first.Cy() && first.Cy() <= r.y1 + 1.5 && std::abs(r.size - size) > 1)
            return QStringLiteral("at %1 pt").arg(r.size);
    for (const PdfWord& w : span) {
        for (const PdfWord& o : line) {
            const bool own = std::any_of(span.begin(), span.end(), [&](const PdfWord& x) {
                return x.x0 == o.x0 && x.text == o.text;
            });
            if (!own && std::min(w.x1, o.x1) - std::max(w.x0, o.x0) > 0.5)
                return QStringLiteral("\"%1\" printed over \"%2\"").arg(o.text, w.text);
        }
        if (!HasLetterOrDigit(w.text))
            continue;
        // A letter cut off at the right leaves the end of the word blank; a
        // line cut off below leaves the band above its baseline blank.
        const double h = w.y1 - w.y0;
        const double end = std::max(1.0, 0.6 * (w.x1 - w.x0) / double(w.text.size()));
        if (!paper.Ink(w.page, w.x1 - end, w.y0, w.x1, w.y1) ||
            !paper.Ink(w.page, w.x0, w.y0 + 0.55 * h, w.x1, w.y0 + 0.8 * h))
            return QStringLiteral("\"%1\" cut off").arg(w.text);
    }
    return QString();
}

// The caption on some line of the printout (its letters in order, blanks
// aside: close columns may print as one word), whole there.
void CaptionWhole(Paper& paper, const PdfText& t, const std::vector<PdfRun>& runs,
                  const Caption& c) {
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    const QString want = QString(c.text).remove(blanks);
    if (want.isEmpty())
        return;
    QStringList found;
    for (int p = 1; p <= int(t.pages.size()); ++p)
        for (const std::vector<PdfWord>& line : t.LinesOf(p)) {
            QString joined;
            std::vector<qsizetype> starts;
            for (const PdfWord& w : line) {
                starts.push_back(joined.size());
                joined += w.text;
            }
            for (qsizetype at = joined.indexOf(want); at >= 0; at = joined.indexOf(want, at + 1)) {
                std::vector<PdfWord> span;
                for (size_t i = 0; i < line.size(); ++i)
                    if (starts[i] < at + want.size() && starts[i] + line[i].text.size() > at)
                        span.push_back(line[i]);
                const QString why = NotWhole(paper, line, span, runs, c.size);
                if (why.isEmpty())
                    return;
                if (found.size() < 3)
                    found << why;
            }
        }
    ADD_FAILURE() << "\"" << c.text.toStdString() << "\" does not print whole at " << c.size
                  << " pt: "
                  << (found.isEmpty() ? "not on any line" : found.join("; ").toStdString());
}

void TextsAtTheirSizes(const std::vector<PdfRun>& runs, const std::vector<double>& sizes) {
    Faults off("texts at a size of no layout");
    for (const PdfRun& r : runs)
        if (std::none_of(sizes.begin(), sizes.end(),
                         [&](double s) { return std::abs(r.size - s) <= 1; }))
            off.Add(
                QStringLiteral("\"%1\" at %2 pt on page %3").arg(r.text).arg(r.size).arg(r.page));
}

void LettersAsTyped(const PdfText& t) {
    Faults joined("words with a ligature");
    for (const PdfWord& w : t.words)
        if (std::any_of(w.text.begin(), w.text.end(),
                        [](QChar c) { return c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06; }))
            joined.Add(w.text);
}

// Nothing within the least margin of the paper's edges: no word, and no ink
// at all (rules, boxes, curves) when the page is rendered.
void InsideTheMargins(const QString& pdf, const PdfText& t) {
    constexpr double m = sslink::PrintMarginPt;
    Faults on("words on the margin");
    for (const PdfWord& w : t.words) {
        const testsupport::PdfPage& p = t.pages[size_t(w.page - 1)];
        if (w.x0 < m - 0.5 || w.y0 < m - 0.5 || w.x1 > p.width - m + 0.5 ||
            w.y1 > p.height - m + 0.5)
            on.Add(QStringLiteral("\"%1\" on page %2 at %3, %4 - %5, %6")
                       .arg(w.text)
                       .arg(w.page)
                       .arg(w.x0)
                       .arg(w.y0)
                       .arg(w.x1)
                       .arg(w.y1));
    }
    for (int page = 1; page <= int(t.pages.size()); ++page) {
        const QImage img = testsupport::PdfPageImage(pdf, page, 72); // a pixel a point
        ASSERT_FALSE(img.isNull());
        const int lo = int(m) - 1, right = img.width() - lo, bottom = img.height() - lo;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((x < lo || y < lo || x >= right || y >= bottom) &&
                    qGray(img.pixel(x, y)) < 160) {
                    ADD_FAILURE() << "ink on the margin of page " << page << " at " << x << ", "
                                  << y;
                    return;
                }
    }
}

// A printout drawn from a layout window: its captions as the layout
// painted them, at the layout's size of 9 points (a sheet's text too wide
// for its box at a smaller size, down to 6).
void FromLayout(const LayoutCaptions& layout, Sheet& s) {
    s.sizes = {9};
    for (const Caption& c : layout.painted) {
        s.captions.push_back(c);
        if (c.size < 9)
            s.sizes.push_back(c.size);
    }
    EXPECT_FALSE(layout.painted.empty()) << "no layout painted";
}

// The print dialog cancelled first: nothing printed, nothing shown, the
// window still in front. Then printed to a PDF file and read back.
TEST_P(Readable, CancelSaysNothingTextsAtTheirSizesCaptionsWholeInsideTheMargins) {
    Start(GetParam().kind);
    ASSERT_FALSE(HasFatalFailure());
    Sheet s;
    s.print = [this] { FilePrint(); };
    GetParam().make(*this, s);
    ASSERT_FALSE(HasFatalFailure());

    QWidget* active = run->Main()->Area()->activeSubWindow();
    const qsizetype shown = run->msgs.shown.size();
    const qsizetype dialogs = printDialog->shown.size();
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    printDialog->AnswerCancel();
    s.print();
    ASSERT_EQ(printDialog->shown.size(), dialogs + 1) << "no print dialog";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), files);
    EXPECT_EQ(run->msgs.Numbers().mid(shown), QStringList()) << "shown after Cancel";
    EXPECT_EQ(run->Main()->Area()->activeSubWindow(), active);

    const QString pdf = dir.filePath(QString::fromLatin1(GetParam().name) + ".pdf");
    printDialog->AnswerFile(pdf);
    {
        LayoutCaptions layout(kLayouts);
        s.print();
        if (s.layout)
            FromLayout(layout, s);
    }
    Printed(pdf);
    EXPECT_EQ(run->msgs.Numbers().mid(shown), QStringList()) << "shown by the printout";
    const PdfText t = testsupport::ReadPdf(pdf);
    ASSERT_FALSE(t.pages.empty());
    const std::vector<PdfRun> runs = testsupport::ReadPdfRuns(pdf);
    ASSERT_FALSE(runs.empty());
    TextsAtTheirSizes(runs, s.sizes);
    LettersAsTyped(t);
    InsideTheMargins(pdf, t);
    Paper paper(pdf);
    for (const Caption& c : s.captions)
        CaptionWhole(paper, t, runs, c);
    if (qEnvironmentVariableIsSet("SERVOSTAT_KEEP_PRINTOUTS"))
        QFile::copy(pdf, qEnvironmentVariable("SERVOSTAT_KEEP_PRINTOUTS") + u'/' +
                             QFileInfo(pdf).fileName());
}

const Case kCases[] = {
    {"ParameterList", {10}, ParameterList},
    {"MultiStationOne", {12, 0, true}, StationOne},
    {"MultiStationAll", {12, 0, true}, StationsAll},
    {"ValuesAtAlarm", {10}, AlarmValues},
    {"ProgramOperation", {10}, ProgramOperation},
    {"ProgramData", {1}, ProgramData},
    {"PointTable", {1}, PointTable},
    {"Graph", {10}, Graph},
    {"Analyser", {10}, Analyser},
    {"SimulationGraph", {10}, SimulationGraph},
    {"DeviceSheets", {12}, DeviceSheets},
};

INSTANTIATE_TEST_SUITE_P(EveryPrintout, Readable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
} // namespace apptest
