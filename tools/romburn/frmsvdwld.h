#pragma once
// The download tool's main window: drive, folder and file lists, the path of
// the file to download, the mode, and the download itself with its
// confirmations, progress and final report.
#include "platform/serialport.h"
#include "tools/romburn/settings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>

class QAction;

namespace romburn {

class frmState;

class frmSvDwLd : public QMainWindow {
    Q_OBJECT
  public:
    frmSvDwLd();
    ~frmSvDwLd() override;

    // Start-up; false when the program must end (second instance, or the
    // settings dialog ended it).
    bool Form_Load();
    // True once the program was ended from the settings dialog.
    bool ended() const { return ended_; }

    platform::SerialPort comSV;
    QLabel* stsPanel[3]; // "FileName", "FileSize", "FileDate"
    QGroupBox* fraPath;
    QLabel* Label1;
    QLineEdit* txtPath;
    QPushButton* cmdGoQ4T;
    QPushButton* cmdEnd;
    QComboBox* drvPath;
    QListWidget* dirPath;
    QComboBox* cboFilter;
    QListWidget* filePath;
    QGroupBox* fraMode;
    QRadioButton* optMode[3];
    QAction* mnuFileSetCom;
    QAction* mnuFileMRU[5];
    QAction* mnuFileEnd;
    QAction* mnuViewRefresh;
    QAction* mnuVerInfo;

    QString folder() const { return folder_; }
    void cmdGoQ4T_Click();
    void mnuFileMRU_Click(int index);
    void setFolder(const QString& folder);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    // Shows the settings dialog; false when the program was ended there.
    bool ShowSettings();
    void MruLoad();
    void MruShow(const QStringList& list);
    void setEnabledAll(bool enabled);
    void dispFileInfo(const QString& path);
    void fillFiles();
    void filePath_Click();
    void txtPath_Change();
    void Download();
    void Report(bool eraseWarn);

    InstanceLock instance_;
    frmState* frmState_ = nullptr;
    QString folder_;
    QString pattern_ = "*.mot";
    bool following_ = false;
    bool downloading_ = false;
    bool ended_ = false;
};

} // namespace romburn
