#include "platform/filedialog.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace platform {

namespace {

class ScreenFileDialog : public FileDialogPresenter {
  public:
    QString Choose(const FileDialogRequest& r) override {
        QFileDialog d(QApplication::activeWindow());
        d.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Also on open any name may be typed: a name that does not exist is
        // the caller's to report.
        d.setFileMode(QFileDialog::AnyFile);
        // The question is asked about the name that will be written, once
        // the default extension is added (FileDialogShow), not here.
        d.setOption(QFileDialog::DontConfirmOverwrite, true);
        d.setOption(QFileDialog::ReadOnly, false);
        d.setNameFilter(FileDialogFilter(r.filter));
        if (!r.defaultExt.isEmpty())
            d.setDefaultSuffix(r.defaultExt);
        d.setViewMode(QFileDialog::Detail);
        d.resize(std::max(d.sizeHint().width(), 760), std::max(d.sizeHint().height(), 440));
        // The date column as wide as a date and time of the list's format.
        if (auto* list = d.findChild<QTreeView*>(QStringLiteral("treeView"))) {
            const QString sample = QLocale::system().toString(
                QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
            QHeaderView* h = list->header();
            h->resizeSection(3, std::max(h->sectionSize(3),
                                         list->fontMetrics().horizontalAdvance(sample) + 24));
        }
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return QString();
        return d.selectedFiles().first();
    }
};

ScreenFileDialog g_screen;
FileDialogPresenter* g_dialog = &g_screen;

} // namespace

FileDialogPresenter& CurrentFileDialog() {
    return *g_dialog;
}
void SetFileDialog(FileDialogPresenter* p) {
    g_dialog = p ? p : &g_screen;
}

QString FileDialogFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return out.join(QStringLiteral(";;"));
}

QString WithDefaultExt(const QString& name, const QString& ext) {
    if (name.isEmpty() || ext.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QLatin1Char('.') + ext;
}

QString FileDialogShow(const FileDialogRequest& r) {
    for (;;) {
        const QString path = WithDefaultExt(CurrentFileDialog().Choose(r), r.defaultExt);
        const QFileInfo fi(path);
        if (path.isEmpty() || !r.save || !r.replaceOk || !(fi.exists() || fi.isSymLink()) ||
            r.replaceOk(path))
            return path;
    }
}

} // namespace platform
