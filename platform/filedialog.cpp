#include "platform/caught.h"
#include "platform/filedialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStringList>
#include <QTreeView>

#include <algorithm>

namespace platform {

namespace {

// The dialog's own checks drop a name too long for the file system without
// a word (Enter does nothing, Save greys out or does nothing): a save's
// name that cannot be saved to is told to the caller instead, and the
// dialog stays with it.
class SaveCheckedDialog : public QFileDialog {
  public:
    SaveCheckedDialog(QWidget* parent, const FileDialogRequest& r) : QFileDialog(parent), r_(r) {}

    // Watches the name box once the dialog has made it.
    void Watch() {
        name_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!r_.save || !r_.refused || !name_)
            return;
        name_->installEventFilter(this);
        // After the dialog's own update of the button: a name it greys the
        // button out for is one to refuse with a word, so the button stays.
        connect(name_, &QLineEdit::textChanged, this, platform::Slot([this] {
                    auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                    QPushButton* save = box ? box->button(QDialogButtonBox::Save) : nullptr;
                    if (save && !save->isEnabled() && !Usable())
                        save->setEnabled(true);
                }));
    }

    void accept() override {
        platform::Caught([&] {
            if (!Refused())
                QFileDialog::accept();
        });
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        return platform::CaughtOr(true, [&]() -> bool {
            if (o == name_ && e->type() == QEvent::KeyPress) {
                const int k = static_cast<QKeyEvent*>(e)->key();
                if ((k == Qt::Key_Return || k == Qt::Key_Enter) && Refused())
                    return true;
            }
            return QFileDialog::eventFilter(o, e);
        });
    }

  private:
    QString Typed() const {
        const QStringList files = selectedFiles();
        return files.isEmpty() || name_->text().isEmpty() ? QString() : files.first();
    }
    bool Usable() const {
        QString target;
        const QString typed = Typed();
        return typed.isEmpty() || SaveTarget(typed, target).Ok();
    }
    // True, after telling the caller, when the name typed cannot be saved
    // to.
    bool Refused() {
        if (!r_.save || !r_.refused || !name_)
            return false;
        const QString typed = Typed();
        QString target;
        const FileResult why = typed.isEmpty() ? FileResult{} : SaveTarget(typed, target);
        if (why.Ok())
            return false;
        r_.refused(typed, why);
        return true;
    }

    const FileDialogRequest& r_;
    QLineEdit* name_ = nullptr;
};

class ScreenFileDialog : public FileDialogPresenter {
  public:
    QString Choose(const FileDialogRequest& r) override {
        SaveCheckedDialog d(QApplication::activeWindow(), r);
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
        if (!r.initial.isEmpty())
            d.selectFile(r.initial); // its folder and its name
        d.Watch();
        d.resize(std::max(d.sizeHint().width(), 760), std::max(d.sizeHint().height(), 440));
        // The date column as wide as a date and time of the list's format.
        if (auto* list = d.findChild<QTreeView*>(QStringLiteral("treeView"))) {
            const QString sample = QLocale::system().toString(
                QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
            QHeaderView* h = list->header();
            h->resizeSection(
                3, std::max(h->sectionSize(3), list->fontMetrics().horizontalAdvance(sample) + 24));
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
    FileDialogRequest shown = r;
    for (;;) {
        const QString chosen = CurrentFileDialog().Choose(shown);
        const QString path = WithDefaultExt(chosen, r.defaultExt);
        if (path.isEmpty() || !r.save)
            return path;
        // Shown again, the dialog keeps the name given and its folder.
        shown.initial = chosen;
        QString target;
        const FileResult where = SaveTarget(path, target);
        if (!where.Ok() && r.refused) {
            r.refused(path, where);
            continue;
        }
        // The question is about the file that would be replaced: through
        // links, the one at their end, and only when it is there.
        if (!where.Ok() || !r.replaceOk || !QFileInfo::exists(target) || r.replaceOk(target))
            return path;
    }
}

} // namespace platform
