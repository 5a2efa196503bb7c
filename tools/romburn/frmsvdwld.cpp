/*
 * The main window: the user picks a file through folder and file lists, a path box or the recent
 * files, and starts its download to the amplifier. Form_Load must run after the constructor; it
 * loads the settings, insists on usable ones and fills in captions and sizes. Lists and path box
 * update each other, with following_ breaking the circle. Download checks the file, port and
 * paths, asks twice, then hands over to DownloadRun with the window disabled and the progress
 * window as sink. Port number, paths, mode and error texts are shared with the other modules
 * through Rom().
 */
#include "tools/romburn/frmsvdwld.h"

#include "platform/registry.h"
#include "tools/romburn/common.h"
#include "tools/romburn/download.h"
#include "tools/romburn/dwnld.h"
#include "tools/romburn/forms.h"
#include "tools/romburn/frmsetting2.h"
#include "tools/romburn/sfmt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace romburn {

namespace {
const QString FrmsvdwldCrLf = QStringLiteral("\r\n");

// Leaves the root "/" as it is. The closing slash also makes prefix tests compare whole folder
// names, so "/media/usb2" does not count as lying in "/media/usb".
QString WithSlash(const QString& p) {
    return p.endsWith('/') ? p : p + '/';
}
} // namespace

frmSvDwLd::frmSvDwLd() {
    setObjectName("frmSvDwLd");
    setWindowFlags(MainWindowFlags);
    setWindowIcon(ProgramIcon());
    auto* central = new QWidget(this);
    setCentralWidget(central);
    fraPath = new QGroupBox(central);
    Label1 = new QLabel(fraPath);
    txtPath = new QLineEdit(fraPath);
    cmdGoQ4T = new QPushButton(fraPath);
    cmdEnd = new QPushButton(fraPath);
    drvPath = new QComboBox(fraPath);
    dirPath = new QListWidget(fraPath);
    cboFilter = new QComboBox(fraPath);
    filePath = new QListWidget(fraPath);
    fraMode = new QGroupBox(fraPath);
    auto* modeLay = new QVBoxLayout(fraMode);
    for (int i = 0; i < 3; ++i) {
        optMode[i] = new QRadioButton(fraMode);
        modeLay->addWidget(optMode[i]);
        // clicked comes from the user's clicks, not from setChecked, so preselecting the first
        // button below does not write DlMode. The button's index is the mode number.
        connect(optMode[i], &QRadioButton::clicked, this, [i] { Rom().DlMode = i; });
    }
    optMode[0]->setChecked(true);
    optMode[2]->hide();

    auto* g = new QGridLayout(fraPath);
    g->addWidget(Label1, 0, 0, 1, 2);
    g->addWidget(txtPath, 1, 0, 1, 2);
    g->addWidget(drvPath, 2, 0);
    g->addWidget(cboFilter, 2, 1);
    g->addWidget(dirPath, 3, 0);
    g->addWidget(filePath, 3, 1);
    g->addWidget(fraMode, 4, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdGoQ4T);
    buttons->addWidget(cmdEnd);
    g->addLayout(buttons, 4, 1);
    auto* lay = new QVBoxLayout(central);
    lay->addWidget(fraPath);

    for (int i = 0; i < 3; ++i) {
        stsPanel[i] = new QLabel(this);
        statusBar()->addWidget(stsPanel[i], 1);
    }

    QMenu* file = menuBar()->addMenu(ResText(20));
    mnuFileSetCom = file->addAction(ResText(21));
    // Entry 0 is the separator above the recent files, 1 to 4 are the files. All stay hidden until
    // MruShow has something to show.
    for (int i = 0; i < 5; ++i) {
        mnuFileMRU[i] = i == 0 ? file->addSeparator() : file->addAction(QString());
        mnuFileMRU[i]->setVisible(false);
        if (i > 0)
            connect(mnuFileMRU[i], &QAction::triggered, this, [this, i] { mnuFileMRU_Click(i); });
    }
    file->addSeparator();
    mnuFileEnd = file->addAction(ResText(22));
    QMenu* view = menuBar()->addMenu(ResText(30));
    mnuViewRefresh = view->addAction(ResText(31));
    QMenu* ver = menuBar()->addMenu(ResText(40));
    mnuVerInfo = ver->addAction(ResText(41));

    connect(cmdGoQ4T, &QPushButton::clicked, this, &frmSvDwLd::cmdGoQ4T_Click);
    connect(cmdEnd, &QPushButton::clicked, this, &QWidget::close);
    connect(mnuFileEnd, &QAction::triggered, this, &QWidget::close);
    connect(mnuFileSetCom, &QAction::triggered, this, [this] { ShowSettings(); });
    connect(mnuViewRefresh, &QAction::triggered, this, [this] { setFolder(folder_); });
    connect(mnuVerInfo, &QAction::triggered, this, [this] {
        frmVer v(this);
        v.exec();
    });
    // textActivated is sent for the user's choice only, so setFolder can refill this box without
    // calling itself again.
    connect(drvPath, &QComboBox::textActivated, this, [this](const QString& d) { setFolder(d); });
    connect(dirPath, &QListWidget::itemActivated, this, [this](QListWidgetItem* it) {
        setFolder(it->text() == ".." ? QFileInfo(folder_).path() : WithSlash(folder_) + it->text());
    });
    connect(filePath, &QListWidget::itemSelectionChanged, this, &frmSvDwLd::filePath_Click);
    connect(cboFilter, &QComboBox::currentIndexChanged, this, [this](int) {
        // The pattern is what stands before the first bracket: "*.abc (text)" gives "*.abc".
        // Refilling the box in Form_Load sends this signal too, which sets the first pattern.
        pattern_ = cboFilter->currentText().section('(', 0, 0).trimmed();
        fillFiles();
    });
    connect(txtPath, &QLineEdit::textChanged, this, &frmSvDwLd::txtPath_Change);

    // The hidden key combination reveals program mode 2 for this run.
    auto* hidden =
        new QShortcut(QKeySequence(platform::RegSetting("Keys/Hidden", "Ctrl+Shift+F12")), this);
    hidden->setContext(Qt::ApplicationShortcut);
    connect(hidden, &QShortcut::activated, this, [this] { optMode[2]->show(); });
}

frmSvDwLd::~frmSvDwLd() {
    // The progress window is a child and is deleted after this body has run. The sink must not go
    // on pointing to it, but another sink is left in place.
    if (frmState_ && Progress() == static_cast<ProgressSink*>(frmState_))
        SetProgress(nullptr);
}

// False means that the user ended the program. The dialog refuses to close in any other way while
// a path is empty or the port number is 0, so callers clear those fields first and can rely on
// complete settings after true.
bool frmSvDwLd::ShowSettings() {
    frmSetting2 dlg(comSV, this);
    dlg.exec();
    if (dlg.endProgram()) {
        // Ended from the dialog: no end confirmation, nothing stored.
        ended_ = true;
        // close() runs closeEvent at once, so ended_ has to be set before it.
        close();
        return false;
    }
    return true;
}

// Returns false when the instance lock is not obtained or when the user ends the program from the
// settings dialog. The font substitutes come before the first window that could need them.
bool frmSvDwLd::Form_Load() {
    RomState& s = Rom();
    if (!instance_.Acquire()) {
        Box(ResText(700), ResText(600), MsgIcon::Warning);
        return false;
    }
    InstallFontSubstitutes();
    const QString stored = SettingsLoad();
    setFolder(!stored.isEmpty() && QFileInfo(stored).isDir()
                  ? stored
                  : QCoreApplication::applicationDirPath());

    // Both paths are cleared even if one file is still there, because the image is made from the
    // program beside the information file and the two belong together.
    if (!QFileInfo::exists(s.InfPath) || !QFileInfo::exists(s.WrCtlPath)) {
        Box(ResText(710), ResText(605), MsgIcon::Information);
        s.InfPath.clear();
        s.WrCtlPath.clear();
        if (!ShowSettings())
            return false;
    } else if (!chkinfFile(s.InfPath)) {
        Box(ResText(711) + FrmsvdwldCrLf + ResText(712), ResText(605), MsgIcon::Information);
        s.InfPath.clear();
        s.WrCtlPath.clear();
        if (!ShowSettings())
            return false;
    }
    if (!ComOpen(comSV, s.ComPortNo)) {
        Box(ResText(713), ResText(603), MsgIcon::Information);
        // 0 stands for no port and keeps the settings dialog open until one has been opened.
        s.ComPortNo = 0;
        if (!ShowSettings())
            return false;
    }

    setWindowTitle(ResText(350));
    Label1->setText(ResText(351));
    txtPath->setToolTip(ResText(354));
    cmdGoQ4T->setText(ResText(352));
    cmdGoQ4T->setToolTip(ResText(359));
    cmdEnd->setText(ResText(353));
    cmdEnd->setToolTip(ResText(701));
    drvPath->setToolTip(ResText(355));
    dirPath->setToolTip(ResText(356));
    cboFilter->setToolTip(ResText(357));
    filePath->setToolTip(ResText(358));
    fraMode->setTitle(ResText(362));
    fraMode->setToolTip(ResText(366));
    for (int i = 0; i < 3; ++i)
        optMode[i]->setText(ResText(363 + i));
    cboFilter->clear();
    cboFilter->addItems({ResText(360), ResText(361)});
    // setFolder above has put the folder into the box; the user starts with an empty one.
    txtPath->clear();
    cboFilter->setCurrentIndex(0);
    SetFormFont(this, ResText(2));
    MruLoad();
    s.RecvTimeout = 5000;
    // A fixed border: the window keeps the size its controls ask for.
    setFixedSize(sizeHint());
    CentreOnScreen(this);
    return true;
}

void frmSvDwLd::closeEvent(QCloseEvent* e) {
    // The window manager still offers to close a disabled window: a
    // download is never cut off that way.
    if (downloading_) {
        e->ignore();
        return;
    }
    if (ended_) {
        e->accept();
        return;
    }
    if (Box(ResText(701) + FrmsvdwldCrLf + ResText(705), ResText(601), MsgIcon::Question,
            MsgButtons::YesNo) != MsgResult::Yes) {
        e->ignore();
        return;
    }
    // Reached only after a Yes. An end from the settings dialog has left above, without storing
    // the folder.
    comSV.close();
    SettingsSave(folder_);
    e->accept();
}

// ---- lists and path box ----

void frmSvDwLd::setFolder(const QString& folder) {
    // The absolute form has no "..", doubled or trailing slashes, so txtPath_Change can compare
    // folders as plain text.
    const QString f = QDir(folder).absolutePath();
    // A folder that is gone or not readable as one leaves the lists and folder_ unchanged.
    if (!QFileInfo(f).isDir())
        return;
    folder_ = f;
    drvPath->clear();
    QString root = "/";
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        drvPath->addItem(v.rootPath());
        // The longest mount point above the folder wins: for "/media/usb/fw" both "/" and
        // "/media/usb" match, and the second is taken.
        if (WithSlash(f).startsWith(WithSlash(v.rootPath())) && v.rootPath().size() >= root.size())
            root = v.rootPath();
    }
    drvPath->setCurrentText(root);
    dirPath->clear();
    if (f != "/")
        dirPath->addItem("..");
    dirPath->addItems(QDir(f).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    fillFiles();
    // The box is left alone while it is being typed in, or when its text already holds this
    // folder; so a refresh keeps the path of the chosen file.
    if (!following_ && !txtPath->text().contains(WithSlash(f)))
        txtPath->setText(WithSlash(f));
}

void frmSvDwLd::fillFiles() {
    // Clearing and refilling would otherwise report selection changes and run filePath_Click in
    // between.
    const QSignalBlocker block(filePath);
    filePath->clear();
    if (folder_.isEmpty())
        return;
    // Qt takes "*.*" literally and would leave out names without a dot.
    const QString pattern = pattern_ == "*.*" ? QStringLiteral("*") : pattern_;
    filePath->addItems(QDir(folder_).entryList({pattern}, QDir::Files, QDir::Name));
}

void frmSvDwLd::filePath_Click() {
    const QList<QListWidgetItem*> sel = filePath->selectedItems();
    if (sel.isEmpty()) {
        dispFileInfo(QString());
        return;
    }
    const QString path = WithSlash(folder_) + sel.first()->text();
    // While txtPath_Change is selecting the entry, the text is the user's own and must not be
    // rewritten. Otherwise setText runs txtPath_Change, which finds this entry selected already
    // and changes nothing.
    if (!following_)
        txtPath->setText(path);
    dispFileInfo(path);
}

// Makes the lists follow the typed path. For "/home/fw/axis.abc" it opens "/home/fw", if not open
// yet, and selects "axis.abc", which fills the status bar through filePath_Click. Relative paths
// are ignored.
void frmSvDwLd::txtPath_Change() {
    const QString text = txtPath->text();
    if (text.isEmpty() || !text.startsWith('/') || following_)
        return;
    // Holds off setFolder and filePath_Click from writing to the box until the end of this method;
    // no return may come in between.
    following_ = true;
    const int caret = txtPath->cursorPosition();
    QString name;
    const QString folder = SplitPath(text, name);
    if (QFileInfo(folder).isDir()) {
        // Without this test each key typed in the file name would read the folder again.
        if (QDir(folder).absolutePath() != folder_)
            setFolder(folder);
        const QList<QListWidgetItem*> hit = QFileInfo(text).isFile()
                                                ? filePath->findItems(name, Qt::MatchExactly)
                                                : QList<QListWidgetItem*>{};
        // Also the case of an existing file that the current filter keeps out of the list.
        if (hit.isEmpty())
            filePath->clearSelection();
        else
            hit.first()->setSelected(true);
    }
    txtPath->setCursorPosition(caret);
    following_ = false;
}

void frmSvDwLd::dispFileInfo(const QString& path) {
    if (path.isEmpty()) {
        for (QLabel* p : stsPanel)
            p->clear();
        return;
    }
    const QFileInfo fi(path);
    stsPanel[0]->setText(fi.fileName());
    stsPanel[1]->setText(QString::number(fi.size()) + " Byte");
    stsPanel[2]->setText(QLocale::system().toString(fi.lastModified(), QLocale::ShortFormat));
}

// ---- recent files ----

void frmSvDwLd::MruShow(const QStringList& list) {
    // With two paths, entries 1 and 2 show and 3 and 4 are hidden. The text of an entry is the
    // path itself, which mnuFileMRU_Click reads back.
    for (int i = 1; i <= 4; ++i) {
        mnuFileMRU[i]->setText(i <= list.size() ? list[i - 1] : QString());
        mnuFileMRU[i]->setVisible(i <= list.size());
    }
    mnuFileMRU[0]->setVisible(!list.isEmpty());
}

void frmSvDwLd::MruLoad() {
    MruShow(MruList());
}

void frmSvDwLd::mnuFileMRU_Click(int index) {
    const QString path = mnuFileMRU[index]->text();
    if (QFileInfo(path).isFile()) {
        // Only chooses the file; the lists follow through txtPath_Change. The download still needs
        // its button.
        txtPath->setText(path);
        return;
    }
    Box(ResText(715), ResText(602), MsgIcon::Error);
    MruShow(MruRemove(path));
}

// ---- download ----

void frmSvDwLd::setEnabledAll(bool enabled) {
    // Calls must alternate between false and true: the override cursor is a stack, and each false
    // pushes an entry that one true has to pop. closeEvent reads downloading_.
    downloading_ = !enabled;
    menuBar()->setEnabled(enabled);
    centralWidget()->setEnabled(enabled);
    setEnabled(enabled);
    if (enabled)
        QApplication::restoreOverrideCursor();
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void frmSvDwLd::cmdGoQ4T_Click() {
    if (!isEnabled())
        return;
    try {
        Download();
    } catch (const RunFail& e) {
        // A failure can leave Download halfway, with the sink set and the window disabled. The
        // progress window goes before the message appears.
        if (frmState_) {
            SetProgress(nullptr);
            frmState_->hide();
        }
        Box(ResText(703) + FrmsvdwldCrLf + e.Text(), ResText(602), MsgIcon::Error);
        // A failure before the run has not disabled anything, and enabling again would pop a
        // cursor that was not pushed.
        if (!isEnabled())
            setEnabledAll(true);
    }
}

void frmSvDwLd::Download() {
    RomState& s = Rom();
    const QString path = txtPath->text();
    // A closing slash means that only a folder has been chosen so far.
    if (path.isEmpty() || path.endsWith('/')) {
        Box(ResText(714), ResText(603), MsgIcon::Error);
        return;
    }
    if (!QFileInfo(path).isFile()) {
        Box(ResText(715), ResText(603), MsgIcon::Error);
        return;
    }
    if (!chkSfmtFile(path)) {
        Box(s.ErrText, ResText(602), MsgIcon::Error);
        return;
    }
    // Opened anew for each download, because the rate depends on the mode and that may have
    // changed since the last opening.
    if (!ComOpen(comSV, s.ComPortNo)) {
        Box(ResText(716) + FrmsvdwldCrLf + ResText(717), ResText(603), MsgIcon::Error);
        // With the port at 0 the dialog can be left only by ending the program or by an accepted
        // OK, which has just made the write-control image. That is why the test for it stands in
        // the else branch.
        s.ComPortNo = 0;
        if (!ShowSettings())
            return;
    } else if (!QFileInfo::exists(s.WrCtlPath)) {
        Box(ResText(718) + FrmsvdwldCrLf + ResText(717), ResText(602), MsgIcon::Error);
        s.InfPath.clear();
        s.WrCtlPath.clear();
        if (!ShowSettings())
            return;
    }
    QString name;
    SplitPath(path, name);
    // The base name ends at the first dot: "axis.v2.abc" gives "axis.dat". Without a dot, left(-1)
    // would return the whole name.
    const int dot = name.indexOf('.');
    if (dot < 0)
        throw rt::Subscript("Invalid procedure call or argument: " + name);
    // The write-control image is a ".dat" in the working folder as well, so an application
    // "wrctl.abc" beside settings made from "wrctl.sub" would replace it. Absolute paths are
    // compared even if the image does not exist yet; canonical ones are empty for a missing file,
    // hence the test for existence.
    const QString image = WorkFolder() + name.left(dot) + ".dat";
    // The same file under two spellings of its path is still the same file.
    if (QFileInfo(image).absoluteFilePath() == QFileInfo(s.WrCtlPath).absoluteFilePath() ||
        (QFileInfo::exists(image) &&
         QFileInfo(image).canonicalFilePath() == QFileInfo(s.WrCtlPath).canonicalFilePath())) {
        Box(ResText(724) + FrmsvdwldCrLf + ResText(725), ResText(603), MsgIcon::Error);
        return;
    }
    if (Box(ResText(726) + FrmsvdwldCrLf + ResText(705) + FrmsvdwldCrLf + FrmsvdwldCrLf + "   " + ResText(727) +
                name.toUpper(),
            ResText(610), MsgIcon::Warning, MsgButtons::OkCancel) != MsgResult::Ok)
        return;
    if (Box(ResText(s.DlMode == 0 ? 728 : 768), ResText(610), MsgIcon::Information,
            MsgButtons::OkCancel) != MsgResult::Ok)
        return;

    // Report judges the run by what is left in the error fields, so texts from the checks above or
    // an earlier run must not remain.
    s.ErrText.clear();
    ErrTake(s.ErrTrace, s.ErrTrace);
    setEnabledAll(false);
    // Made at the first download and used again for later ones; the main window owns it.
    if (!frmState_)
        frmState_ = new frmState(this);
    SetProgress(frmState_);
    const DownloadOutcome out = DownloadRun(comSV, path, image).Run();
    if (out.ok)
        MruShow(MruAdd(path));
    // The sink is taken off before the window is hidden, so no progress goes to a hidden window.
    SetProgress(nullptr);
    frmState_->hide();
    // Must come before setFocus, which a disabled button would ignore, and before Report, whose
    // messages then appear over a usable window.
    setEnabledAll(true);
    cmdGoQ4T->setFocus();
    Report(out.eraseWarn);
}

void frmSvDwLd::Report(bool eraseWarn) {
    RomState& s = Rom();
    // An empty trace means success and ends here, so the erase warning below appears only after a
    // failure.
    if (s.ErrTrace.empty()) {
        Box(ResText(729) + FrmsvdwldCrLf + ResText(730), ResText(601), MsgIcon::Information);
        return;
    }
    // A prepared text takes the place of the raw trace; the trace, message and detail are shown
    // only when there is none.
    if (!s.ErrText.isEmpty()) {
        Box(s.ErrText + FrmsvdwldCrLf + FrmsvdwldCrLf + ResText(730), ResText(602), MsgIcon::Error);
        s.ErrText.clear();
    } else {
        Box(ResText(731) + FrmsvdwldCrLf + s.ErrTrace.Trace + FrmsvdwldCrLf + FrmsvdwldCrLf + s.ErrTrace.Message + FrmsvdwldCrLf +
                s.ErrTrace.Detail,
            ResText(602), MsgIcon::Error);
    }
    if (eraseWarn)
        Box(ResText(732) + FrmsvdwldCrLf + ResText(733), ResText(607), MsgIcon::Warning);
    ErrTake(s.ErrTrace, s.ErrTrace);
}

} // namespace romburn
