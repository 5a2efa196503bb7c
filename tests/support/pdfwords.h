#pragma once
// The words of a PDF file with their pages and boxes (pdftotext -bbox), in
// points from the top left corner of their page, as its letters were
// printed: a ligature ("fi" as one glyph) stays one character, so a word
// printed with one is not found by its letters. Also the point sizes of its
// texts (pdftohtml -xml) and a page rendered to pixels (pdftoppm).
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testsupport {

struct PdfWord {
    int page = 0; // from 1
    QString text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double Cy() const { return (y0 + y1) / 2; }
};

struct PdfPage {
    double width = 0, height = 0;
};

struct PdfText {
    std::vector<PdfPage> pages;
    std::vector<PdfWord> words;

    // The first word `text` (on `page`, 0 = any), or nullptr.
    const PdfWord* Find(const QString& text, int page = 0) const {
        for (const PdfWord& w : words)
            if (w.text == text && (page == 0 || w.page == page))
                return &w;
        return nullptr;
    }
    // Every word of `page`, joined with blanks in reading order.
    QString PageText(int page) const {
        QStringList t;
        for (const PdfWord& w : words)
            if (w.page == page)
                t << w.text;
        return t.join(QLatin1Char(' '));
    }
    // The words of `page` line by line, top down, each line's words left to
    // right: words whose middles are within a third of a word's height of
    // the line's first.
    std::vector<std::vector<PdfWord>> LinesOf(int page) const {
        std::vector<PdfWord> on;
        for (const PdfWord& w : words)
            if (w.page == page)
                on.push_back(w);
        std::sort(on.begin(), on.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.Cy() < b.Cy(); });
        std::vector<std::vector<PdfWord>> lines;
        for (const PdfWord& w : on) {
            if (lines.empty() || std::abs(w.Cy() - lines.back().front().Cy()) > (w.y1 - w.y0) / 3)
                lines.emplace_back();
            lines.back().push_back(w);
        }
        for (auto& l : lines)
            std::sort(l.begin(), l.end(),
                      [](const PdfWord& a, const PdfWord& b) { return a.x0 < b.x0; });
        return lines;
    }
    // The lines of every page as texts (words joined by one blank), "\f"
    // between pages.
    QStringList Lines() const {
        QStringList out;
        for (int p = 1; p <= int(pages.size()); ++p) {
            if (p > 1)
                out << QStringLiteral("\f");
            for (const auto& line : LinesOf(p)) {
                QStringList t;
                for (const PdfWord& w : line)
                    t << w.text;
                out << t.join(QLatin1Char(' '));
            }
        }
        return out;
    }
};

inline QString PdfTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString PdfUnescape(QString text) {
    return text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&#34;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

inline PdfText ReadPdf(const QString& pdf) {
    const QString html =
        PdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression re(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|"
                       "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    PdfText out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            out.pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
            continue;
        }
        out.words.push_back({int(out.pages.size()), PdfUnescape(m.captured(7)),
                             m.captured(3).toDouble(), m.captured(4).toDouble(),
                             m.captured(5).toDouble(), m.captured(6).toDouble()});
    }
    return out;
}

// A run of text in one font as the PDF holds it: its page, its box (points
// from the top left corner, whole points) and its font size in points.
struct PdfRun {
    int page = 0;
    QString text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double size = 0;
};

inline std::vector<PdfRun> ReadPdfRuns(const QString& pdf) {
    const QString xml =
        PdfTool(QStringLiteral("pdftohtml"),
                {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-q"),
                 QStringLiteral("-zoom"), QStringLiteral("1"), QStringLiteral("-stdout"), pdf});
    static const QRegularExpression re(QStringLiteral(
        "<page number=\"(\\d+)\"|<fontspec id=\"(\\d+)\" size=\"([\\d.]+)\"|"
        "<text top=\"(-?\\d+)\" left=\"(-?\\d+)\" width=\"(\\d+)\" height=\"(\\d+)\" "
        "font=\"(\\d+)\">(.*)</text>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    std::vector<PdfRun> out;
    std::vector<double> sizes;
    int page = 0;
    for (auto it = re.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            page = m.captured(1).toInt();
        } else if (!m.captured(2).isEmpty()) {
            const size_t id = size_t(m.captured(2).toInt());
            sizes.resize(std::max(sizes.size(), id + 1));
            sizes[id] = m.captured(3).toDouble();
        } else {
            const size_t font = size_t(m.captured(8).toInt());
            const double x = m.captured(5).toDouble(), y = m.captured(4).toDouble();
            out.push_back({page, PdfUnescape(m.captured(9).remove(tag)), x, y,
                           x + m.captured(6).toDouble(), y + m.captured(7).toDouble(),
                           font < sizes.size() ? sizes[font] : 0});
        }
    }
    return out;
}

// Page `page` of `pdf` rendered at `dpi` dots per inch, grey.
inline QImage PdfPageImage(const QString& pdf, int page, int dpi) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    const QString n = QString::number(page);
    PdfTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
             QStringLiteral("-png"), QStringLiteral("-f"), n, QStringLiteral("-l"), n,
             QStringLiteral("-singlefile"), pdf, base});
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

} // namespace testsupport
