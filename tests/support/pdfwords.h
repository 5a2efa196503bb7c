#pragma once
// The words of a PDF file with their pages and boxes (pdftotext -bbox), in
// points from the top left corner of their page.
#include <QProcess>
#include <QRegularExpression>
#include <QString>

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
};

inline PdfText ReadPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral(
        "<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|"
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    PdfText out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            out.pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
            continue;
        }
        QString text = m.captured(7);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // Ligatures ("fi" in a path) back to their letters.
        text = text.normalized(QString::NormalizationForm_KC);
        out.words.push_back({int(out.pages.size()), text, m.captured(3).toDouble(),
                             m.captured(4).toDouble(), m.captured(5).toDouble(),
                             m.captured(6).toDouble()});
    }
    return out;
}

} // namespace testsupport
