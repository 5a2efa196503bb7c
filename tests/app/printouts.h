#pragma once
// A printout made as a person makes it on a machine without a printer: the
// program started as main() starts it against the simulated amplifier, a
// window opened from its menu, File > Print, and Qt's print dialog
// answered with a PDF file in the test's folder.
#include "mainwin/mdimain.h"
#include "pdfwords.h"
#include "platform/windows.h"
#include "printdialog.h"
#include "files/ipbox.h"
#include "programrun.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace apptest {

// Answers the print-layout choice that the multi-station window shows
// before it prints: a click on its button `button` once it is up. `Chosen`
// tells whether it came.
class LayoutChoice {
  public:
    explicit LayoutChoice(int button) {
        poll_.setInterval(0);
        QObject::connect(&poll_, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<ssfiles::prdrumes_frm*>(platform::WindowFind("prdrumes_frm"));
            if (!box || !box->isVisible())
                return;
            poll_.stop();
            chosen_ = true;
            QTest::mouseClick(box->Command1[size_t(button)], Qt::LeftButton);
        });
        poll_.start();
    }
    bool Chosen() const { return chosen_; }

  private:
    QTimer poll_;
    bool chosen_ = false;
};

class Printouts : public ::testing::Test {
  public:
    void TearDown() override {
        printDialog.reset();
        run.reset();
    }
    void Start(Kind k) {
        run = std::make_unique<ProgramRun>(k);
        QString why;
        ASSERT_TRUE(run->Start(&why)) << why.toStdString();
        // After the start: the choices it remembers go to the program's
        // own settings file.
        printDialog = std::make_unique<testsupport::ScriptedPrintDialog>();
    }
    // The window `name` that menu item (array, index) opens.
    QWidget* Open(int array, int index, const char* name) {
        QAction* item = run->Main()->Item(array, index);
        EXPECT_TRUE(item && item->isEnabled()) << name;
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        ProgramRun::Settle();
        return platform::WindowFind(QString::fromLatin1(name));
    }
    // File > Print with the dialog answered with the PDF file `name`.
    testsupport::PdfText Print(const QString& name) {
        return testsupport::ReadPdf(PrintFile(name));
    }
    // The same, the PDF file's path.
    QString PrintFile(const QString& name) {
        const QString pdf = dir.filePath(name);
        printDialog->AnswerFile(pdf);
        QAction* print = run->Main()->Item(1, 2);
        EXPECT_TRUE(print->isEnabled());
        print->trigger();
        ProgramRun::Settle();
        Printed(pdf);
        return pdf;
    }
    // A failure when `pdf` was not printed, naming the dialogs and messages
    // shown.
    void Printed(const QString& pdf) const {
        QStringList shown;
        for (const auto& m : run->msgs.shown)
            shown << m.number + ' ' + m.text;
        EXPECT_TRUE(QFile::exists(pdf))
            << "nothing printed to " << pdf.toStdString() << "; dialogs "
            << printDialog->shown.size() << "; messages " << shown.join(" / ").toStdString();
    }
    // The words on the line of `w`, left to right.
    static std::vector<testsupport::PdfWord> LineOf(const testsupport::PdfText& t,
                                                    const testsupport::PdfWord& w) {
        std::vector<testsupport::PdfWord> line;
        for (const testsupport::PdfWord& x : t.words)
            if (x.page == w.page && std::abs(x.Cy() - w.Cy()) < 1.5)
                line.push_back(x);
        std::sort(line.begin(), line.end(),
                  [](const testsupport::PdfWord& a, const testsupport::PdfWord& b) {
                      return a.x0 < b.x0;
                  });
        return line;
    }
    // No word runs past the edges of its page.
    static void AllOnTheirPages(const testsupport::PdfText& t) {
        for (const testsupport::PdfWord& w : t.words) {
            ASSERT_GE(w.page, 1);
            const testsupport::PdfPage& p = t.pages[size_t(w.page - 1)];
            EXPECT_GE(w.x0, 0) << w.text.toStdString();
            EXPECT_LE(w.x1, p.width) << w.text.toStdString();
            EXPECT_LE(w.y1, p.height) << w.text.toStdString();
        }
    }

    std::unique_ptr<ProgramRun> run;
    std::unique_ptr<testsupport::ScriptedPrintDialog> printDialog;
    QTemporaryDir dir;
};

} // namespace apptest
