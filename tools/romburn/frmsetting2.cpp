#include "tools/romburn/frmsetting2.h"

#include "tools/romburn/common.h"
#include "tools/romburn/dwnld.h"
#include "tools/romburn/forms.h"
#include "tools/romburn/sfmt.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace romburn {

namespace {
const QString CrLf = QStringLiteral("\r\n");

// "desc|pattern|desc|pattern" as a file-dialog filter.
QString DialogFilter(const QString& text) {
    const QStringList f = text.split('|');
    QStringList out;
    for (int i = 0; i + 1 < f.size(); i += 2)
        out << f[i].trimmed() + " (" + QString(f[i + 1]).replace("*.*", "*") + ")";
    return out.join(";;");
}

bool SameFolder(const QString& a, const QString& b) {
    return QDir(a).canonicalPath() == QDir(b).canonicalPath();
}

// The flash layout in use, put back unless the settings are taken: the
// conversion reads the new information file before the dialog has taken it.
struct LayoutKeep {
    InfLayout kept = Rom();
    bool taken = false;
    ~LayoutKeep() {
        if (!taken)
            static_cast<InfLayout&>(Rom()) = std::move(kept);
    }
};

// The working folder's files the new settings replace, set aside under
// another name and put back unless the settings are taken (one that was not
// there goes again): a write-control program the conversion refuses leaves
// the files in use as they were.
class FilesKeep {
  public:
    FilesKeep() = default;
    FilesKeep(const FilesKeep&) = delete;
    FilesKeep& operator=(const FilesKeep&) = delete;
    // Moves `path` aside where it is there; where that fails it stays, and
    // what would replace it fails as it did before.
    void Aside(const QString& path) {
        bool aside = false;
        if (QFileInfo::exists(path)) {
            QFile::remove(path + kAside);
            aside = QFile::rename(path, path + kAside);
            if (!aside)
                return;
        }
        kept_.push_back({path, aside});
    }
    void Take() { taken_ = true; }
    ~FilesKeep() {
        for (const auto& [path, aside] : kept_) {
            if (taken_) {
                if (aside)
                    QFile::remove(path + kAside);
            } else {
                QFile::remove(path);
                if (aside)
                    QFile::rename(path + kAside, path);
            }
        }
    }

  private:
    static constexpr const char* kAside = ".kept";
    std::vector<std::pair<QString, bool>> kept_; // a path, and whether it was there
    bool taken_ = false;
};
} // namespace

frmSetting2::frmSetting2(platform::SerialPort& comSV, QWidget* parent)
    : QDialog(parent, DialogFlags), comSV_(comSV) {
    setWindowTitle(ResText(200));
    Frame1 = new QGroupBox(ResText(201), this);
    Frame2 = new QGroupBox(ResText(202), this);
    lblSet[0] = new QLabel(Frame1);
    lblSet[1] = new QLabel(ResText(204), Frame2);
    cboPortNo = new QComboBox(Frame1);
    for (int i = 1; i <= 10; ++i)
        cboPortNo->addItem(i < 10 ? QStringLiteral("COM%1 (Port No.%1)").arg(i)
                                  : "COM10 (Port No10)");
    cboPortNo->setToolTip(ResText(207));
    txtPath = new QLineEdit(Frame2);
    txtPath->setToolTip(ResText(209));
    txtPath->installEventFilter(this);
    cmdFileSel = new QPushButton(ResText(205), Frame2);
    cmdFileSel->setToolTip(ResText(208));
    cmdGo = new QPushButton("OK", this);
    cmdGo->setDefault(true);
    CmdCancel = new QPushButton(ResText(206), this);

    auto* l1 = new QHBoxLayout(Frame1);
    l1->addWidget(lblSet[0]);
    l1->addWidget(cboPortNo, 1);
    auto* l2 = new QGridLayout(Frame2);
    l2->addWidget(lblSet[1], 0, 0);
    l2->addWidget(txtPath, 0, 1);
    l2->addWidget(cmdFileSel, 0, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdGo);
    buttons->addWidget(CmdCancel);
    auto* lay = new QVBoxLayout(this);
    lay->setSizeConstraint(QLayout::SetFixedSize);
    lay->addWidget(Frame1);
    lay->addWidget(Frame2);
    lay->addLayout(buttons);

    SetFormFont(this, ResText(2));
    SetCaptions(lblSet[0], ResText(203), ResText(2), 11, 1115);
    const RomState& s = Rom();
    cboPortNo->setCurrentIndex(s.ComPortNo >= 1 && s.ComPortNo <= 10 ? s.ComPortNo - 1 : -1);
    txtPath->setText(s.InfPath);
    txtPath->setMinimumWidth(320);
    // On the screen's middle even when the main window is not shown yet
    // (the settings asked for at start-up).
    CentreOnScreen(this);

    connect(cmdGo, &QPushButton::clicked, this, &frmSetting2::cmdGo_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdFileSel, &QPushButton::clicked, this, &frmSetting2::cmdFileSel_Click);
}

bool frmSetting2::eventFilter(QObject* o, QEvent* e) {
    if (o == txtPath && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtPath, &QLineEdit::selectAll);
    return QDialog::eventFilter(o, e);
}

bool frmSetting2::selFile(QString& path) {
    const QString chosen = QFileDialog::getOpenFileName(
        this, ResText(210), QFileInfo(txtPath->text()).path(), DialogFilter(ResText(211)));
    if (chosen.isEmpty())
        return false;
    path = chosen;
    return true;
}

void frmSetting2::cmdFileSel_Click() {
    QString path;
    if (selFile(path))
        txtPath->setText(path);
}

void frmSetting2::cmdGo_Click() {
    if (Accept()) {
        accepted_ = true;
        accept();
    }
}

bool frmSetting2::Accept() {
    RomState& s = Rom();
    if (cboPortNo->currentIndex() < 0) {
        Box(ResText(721), ResText(603), MsgIcon::Information);
        return false;
    }
    const QString path = txtPath->text();
    QString name;
    const QString folder = SplitPath(path, name);
    // The extension of the file name, from its first dot: dots in folder
    // names are part of the folder.
    const int dot = name.indexOf('.');
    if (path.isEmpty() || dot < 0 || name.mid(dot).toLower() != ".inf") {
        Box(ResText(722), ResText(603), MsgIcon::Information);
        return false;
    }
    const QString base = name.left(dot);
    if (!QFileInfo::exists(folder + base + ".sub")) {
        Box(ResText(723) + CrLf + ResText(704), ResText(603), MsgIcon::Error);
        return false;
    }
    // A refused information file is refused where it lies, before the files
    // in use in the working folder (perhaps of the same name) are replaced.
    if (InfLayout checked; QFileInfo::exists(path) && !InfRead(path, checked)) {
        Box(s.ErrText, ResText(602), MsgIcon::Error);
        return false;
    }
    LayoutKeep keep;
    FilesKeep files;
    try {
        const QString W = WorkFolder();
        if (!SameFolder(W, folder)) {
            for (const char* ext : {".inf", ".sub"}) {
                files.Aside(W + base + ext);
                QFile::remove(W + base + ext);
                if (!QFile::copy(folder + base + ext, W + base + ext))
                    throw rt::PathAccess("Path/File access error: " + W + base + ext);
            }
        }
        const int n = cboPortNo->currentIndex() + 1;
        const QString inf = W + base + ".inf", sub = W + base + ".sub", image = W + base + ".dat";
        files.Aside(image);
        if (QFileInfo::exists(image) && !QFile::remove(image))
            throw rt::Denied("Permission denied: " + image);
        if (!makeMap2(sub, image, inf)) {
            Box(s.ErrText, ResText(602), MsgIcon::Error);
            return false;
        }
        // Boot mode sends the program's size in two bytes and the loader
        // counts them with a signed 16-bit counter: a larger program could
        // never be downloaded, so it is refused here, not at every download.
        const qint64 size = QFileInfo(image).size();
        if (size > kMaxWrCtlBytes) {
            QFile::remove(image);
            Box(ResText(769) + CrLf + "(" + folder + base + ".sub : " + QString::number(size) +
                    " bytes)",
                ResText(602), MsgIcon::Error);
            return false;
        }
        if (ComOpen(comSV_, n)) {
            s.InfPath = inf;
            s.WrCtlPath = image;
            s.ComPortNo = n;
            keep.taken = true;
            files.Take();
            return true;
        }
        if (s.ComPortNo != 0)
            ComOpen(comSV_, s.ComPortNo);
        return false;
    } catch (const RunFail& e) {
        Box(ResText(703) + CrLf + e.Text(), ResText(602), MsgIcon::Error);
        return false;
    }
}

// Every way of closing comes here: OK's accept, Cancel, Esc, the close box.
void frmSetting2::done(int r) {
    const RomState& s = Rom();
    if (!s.WrCtlPath.isEmpty() && !s.InfPath.isEmpty() && s.ComPortNo != 0) {
        QDialog::done(accepted_ ? QDialog::Accepted : r);
        return;
    }
    if (Box(ResText(720) + CrLf + ResText(702), ResText(603), MsgIcon::Question,
            MsgButtons::YesNo) == MsgResult::Yes) {
        endProgram_ = true;
        QDialog::done(QDialog::Rejected);
    }
}

} // namespace romburn
