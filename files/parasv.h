#pragma once
// The parameter-set dialog of the multi-station window: saves the chosen
// station columns to parameter files in a folder of the user's choice, one
// file per column, or reads files of a folder into chosen columns. It works
// in the process's current folder and leaves it where the user went.
#include "platform/windows.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace ssfiles {

struct StaSetHost;

class parasv_frm : public platform::Form<QDialog> {
    Q_OBJECT
  public:
    explicit parasv_frm(QWidget* parent = nullptr);
    ~parasv_frm() override;
    // False when the texts could not be loaded (the loader has said so).
    bool Form_Load();

    // Row 2, column 1 current; the grid always shows its highlight.
    void AcCell();
    // The folder of the folder list becomes the current folder.
    void ChDrvDir();
    // Deselects every column.
    void RfGrd();
    // Rename is offered only for a column with a file name.
    void ChgFlEnbl();
    // The column under `x` (twips in the grid) becomes current, in row 2.
    void DrpSelCell(int x);
    // The station column (1..8) under `x` twips in the grid.
    static int DrpCol(int x);
    // A file of the file list dropped at `x` twips in the grid.
    void DropAt(int x);

    // Toggles the selection of the current column.
    void GridToggle();
    void SelectAll_Click();
    void Rename_Click();
    void NewFolder_Click();
    void GridDelete();
    void FileDelete();
    void DirDelete();
    void OpenFolder(const QString& path);
    void ApplyPattern(const QString& pattern);

    // The save or read batch over the selected columns.
    void Command3_Click();
    bool PrWrt(int k);
    bool PrRd(int k);
    bool PrFlOpen(int k);

    QString FileName(int k) const;
    void RefreshFiles();
    void RefreshDirs();

    QComboBox* Drive1 = nullptr;
    QListWidget* Dir1 = nullptr;
    QListWidget* File1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;
    std::array<QPushButton*, 3> Command1{}; // close, select all, rename
    QPushButton* Command2 = nullptr;        // new folder
    QPushButton* Command3 = nullptr;        // save or read
    std::array<QLabel*, 9> Label{};         // Label1 .. Label8 at their numbers

    std::array<int, 8> SelFlag{};
    int AllSelFlag = 0;
    int TextChgFlag = 0;
    int FixColFlag = 0;
    QStringList Texts;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    bool SaveMode() const;
    void SetSelected(int col, bool on);
    void ActionDone(bool readMode, bool failed);
    StaSetHost* host_ = nullptr;
};

} // namespace ssfiles
