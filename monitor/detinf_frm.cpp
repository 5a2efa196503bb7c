/*
 * Shows a help text in a modal dialog, the text being picked by the window that asked for it.
 * ShowModal builds the dialog and runs Form_Load, which goes by the opener's form name to one of
 * three readers. A reader gets a file name from an index file by amplifier type, reads the text
 * and hands it to SetText. It returns "0" on success and an empty string once it has reported an
 * exception, and that empty string becomes failed_. ShowModal then closes the dialog instead of
 * running it, so Form_Load has to come before exec.
 */
#include "monitor/detinf_frm.h"

#include "link/checks.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "monitor/pageutil.h"
#include "platform/caught.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace monitor {

namespace {

using sslink::RunError;

QString PastEnd(const QString& what) {
    return QStringLiteral("Input past end of file: %1").arg(what);
}

// Record `AmpType` of index file `name` with records of `len` bytes.
QString IndexRecord(const QString& name, int len) {
    // Records count from 1: with type 3 and a len of 14 the read starts at byte 28. A type below 1
    // leaves rec empty and ends in the past-end error below.
    QFile f(sslink::Link().SysPath + name);
    if (!f.open(QIODevice::ReadOnly))
        throw RunError(sslink::ErrFileNotFound, QStringLiteral("File not found: %1").arg(name));
    const int type = sslink::Sys().AmpType;
    QByteArray rec;
    if (type >= 1 && f.seek(qint64(type - 1) * len))
        rec = f.read(len);
    // The last two bytes of a record may be missing, as at the end of the file, so 12 bytes are
    // enough for a len of 14.
    if (rec.size() < len - 2)
        throw RunError(sslink::ErrPastEnd, PastEnd(name));
    return QString::fromLatin1(rec);
}

// Takes off trailing blanks alone: a tab or a line end stops the trim. A string of blanks becomes
// empty, which OpenText refuses.
QString DetinfTrimRight(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    s.truncate(n);
    return s;
}

void OpenText(QFile& f, const QString& name) {
    f.setFileName(sslink::Link().SysPath + name);
    if (name.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw RunError(sslink::ErrFileNotFound, QStringLiteral("File not found: %1").arg(name));
}

// Next line without its line end; false at the end of the file.
bool NextLine(QFile& f, QString& line) {
    if (f.atEnd())
        return false;
    QByteArray b = f.readLine();
    // Takes off a whole run of CR and LF. An empty line still returns true with an empty `line`,
    // so the end of the file shows in the return value alone.
    while (b.endsWith('\n') || b.endsWith('\r'))
        b.chop(1);
    line = QString::fromLatin1(b);
    return true;
}

QString WholeFile(const QString& name) {
    QFile f;
    OpenText(f, name);
    QString text, line;
    // The last line gets a CR LF too, even if the file ends without one.
    while (NextLine(f, line))
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

// Without `parent` the opener becomes the Qt parent, so the dialog is destroyed with it at the
// latest.
detinf_frm::detinf_frm(QWidget* opener, QWidget* parent)
    : platform::Form<QDialog>(parent ? parent : opener), opener_(opener) {
    setModal(true);
    resize(520, 380);
    auto* top = new QVBoxLayout(this);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFrameStyle(QFrame::NoFrame);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    top->addWidget(Text1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    connect(Command1, &QPushButton::clicked, this,
            platform::Slot(this, &detinf_frm::Command1_Click));
    row->addWidget(Command1);
    top->addLayout(row);
}

bool detinf_frm::Form_Load() {
    failed_ = false;
    sslink::SetFormFont(this, 0);
    sslink::FormCenter(this);
    texts_ = QStringList(5, QString());
    if (!sslink::DispTextLoad(texts_, QStringLiteral("3601"), QStringLiteral("37")))
        return false;
    Command1->setText(sslink::Sys().BtnText[3]);
    const QString by = sslink::FormName(opener_);
    // An opener with none of the three names leaves r at "0": the window opens without a text and
    // does not count as failed.
    QString r = QStringLiteral("0");
    if (by == QLatin1String("paramet_frm")) {
        setWindowTitle(texts_[1]);
        r = Parahelp();
    } else if (by == QLatin1String("monidsp_frm")) {
        setWindowTitle(texts_[2]);
        r = Monihelp();
    } else if (by == QLatin1String("didodsp_frm")) {
        setWindowTitle(texts_[3]);
        r = Didohelp();
    }
    failed_ = r.isEmpty();
    return true;
}

void detinf_frm::SetText(const QString& text) {
    Text1Value = text;
    // replace works in place, so it runs on a copy and Text1Value keeps its CR LF.
    QString shown = text;
    Text1->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString detinf_frm::Parahelp() {
    try {
        QString name = DetinfTrimRight(IndexRecord(QStringLiteral("parahelp.idx"), 14));
        sslink::CutAtBlank(name);
        // The current row of the parameter list's grid: row r shows parameter r - 1.
        auto* grid =
            opener_ ? opener_->findChild<QAbstractItemView*>(QStringLiteral("Grid1")) : nullptr;
        if (!grid || !grid->currentIndex().isValid())
            throw RunError(sslink::ErrInvalidCall,
                           QStringLiteral("Invalid procedure call: no parameter row chosen"));
        // Row 1 gives parameter 0 and the key "0  ", row 13 gives "12 ". The padding makes the key
        // as long as the three columns it is compared with.
        const int param = grid->currentIndex().row() - 1;
        const QString key = QString::number(param).leftJustified(3, u' ');

        QFile f;
        OpenText(f, name);
        QString line;
        auto next = [&] {
            if (!NextLine(f, line))
                throw RunError(sslink::ErrPastEnd, PastEnd(name));
        };
        // Running out of lines throws in next(), so a parameter without an entry ends in the catch
        // below and not in an endless loop.
        do
            next();
        while (line.left(3) != key);
        const int type = sslink::Sys().AmpType;
        // For types 3 and 8 the scan goes on from the line found until the control mode letter
        // stands in the first six columns; a line that already has it is kept.
        if (type == 3 || type == 8) {
            const QString letter = sslink::Sys().CtrlModeLetter;
            while (!line.left(6).contains(letter))
                next();
        }
        QString text = sslink::JMid(line, 10, 0) + QStringLiteral("\r\n");
        // Columns 7 to 9 hold the entry's line count, with the line just taken included: a count
        // of 3 reads two more lines, 0 or 1 none.
        const int n = LeadingInt(line.mid(6, 3).toLatin1());
        for (int k = 1; k < n; ++k) {
            next();
            text += sslink::JMid(line, 10, 0) + QStringLiteral("\r\n");
        }
        SetText(text);
        return QStringLiteral("0");
    } catch (const std::exception& e) {
        ReportException(e);
        return {};
    }
}

QString detinf_frm::Monihelp() {
    try {
        SetText(WholeFile(DetinfTrimRight(IndexRecord(QStringLiteral("monihelp.idx"), 14))));
        return QStringLiteral("0");
    } catch (const std::exception& e) {
        ReportException(e);
        return {};
    }
}

QString detinf_frm::Didohelp() {
    try {
        QString name = IndexRecord(QStringLiteral("didohelp.idx"), 15);
        SetText(WholeFile(sslink::CutAtBlank(name)));
        return QStringLiteral("0");
    } catch (const std::exception& e) {
        ReportException(e);
        return {};
    }
}

void detinf_frm::Form_Activate() {
    if (failed_)
        CloseLater(this);
}

void detinf_frm::showEvent(QShowEvent* e) {
    platform::Caught([&] {
        platform::Form<QDialog>::showEvent(e);
        Form_Activate();
    });
}

void detinf_frm::Command1_Click() {
    close();
}

void detinf_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        sslink::FormHook(this);
        e->accept();
        // A modal run ends with the window.
        done(0);
    });
}

void detinf_frm::ShowModal(QWidget* opener) {
    QPointer<detinf_frm> w = new detinf_frm(opener);
    platform::WindowLoad(w, QStringLiteral("detinf_frm"));
    if (!w->Form_Load() || w->Failed()) {
        w->close();
        return;
    }
    w->exec();
    // The window may be gone when exec returns, so the QPointer is asked before the close.
    if (w)
        w->close();
}

} // namespace monitor
