#pragma once
// The program editors: one window per program (index 0 to 15) and a
// read-only view of every program read from the amplifier (index 16). Each
// shows its text with line numbers kept in step with the scrolling, checks
// and accepts it through the compiler, and leads from an error entry to its
// line. The program data window opens and closes them.
#include "platform/windows.h"
#include "program/prgwindows.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ssprog {

class prgedit2_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit prgedit2_frm(int index, QWidget* parent = nullptr);
    ~prgedit2_frm() override;

    // False when the texts could not be loaded (the loader has reported it).
    bool Form_Load();
    void Command1_Click(int index);
    void List1_DblClick();
    void Label2_Click();

    // Line numbers of the visible lines, from the first visible one on.
    void LineNoShow();
    // Caret to the start of line `line` (from 1), with the focus.
    void EditLineGo(int line);
    // Reveals the error list and goes to the line of its first entry.
    void ErrListShow();

    int EditIdx = 0;
    QPlainTextEdit* Text1 = nullptr;
    std::array<QLabel*, 17> Label3{};
    std::array<QPushButton*, 5> Command1{};
    std::array<QLabel*, 5> Label1{};
    QListWidget* List1 = nullptr;
    QLabel* Label2 = nullptr;
    QStringList Texts;

  public slots:
    void Form_Activate() override;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    int labelsInUse_ = 17;
};

// The text of the read-only view: every program's working text under its
// heading, an empty line between programs.
QString PrgAllText();

// Selects the whole text of a text box.
void EditSelAll(QPlainTextEdit* box);
void EditSelAll(QLineEdit* box);

// Window name of editor `index` in the window collection.
QString PrgEditName(int index);

// The editors and the program data window's counts and label, as the
// language and the store see them.
class PrgWinQt : public PrgWinHost {
  public:
    std::array<QPointer<prgedit2_frm>, PrgEditCount> PrgEditWin{};
    std::array<int, PrgEditCount> PrgEditOpen{};
    std::function<void()> stepCounts;   // the program data window's counts
    std::function<QString()> fileLabel; // its file label

    prgedit2_frm* Editor(int p) const;
    // Loads and shows editor p (brings it to the front when open); nullptr
    // when its load failed.
    prgedit2_frm* Show(int p);
    // Unloads editor p (no question: the reference editor holds nothing of
    // its own).
    void Unload(int p);
    void UnloadAll();

    bool IsOpen(int p) const override;
    void Open(int p) override;
    void ErrListClear(int p) override;
    void ErrListAdd(int p, const QString& entry) override;
    bool CheckEnabled(int p) const override;
    void SetCheckEnabled(int p, bool on) override;
    QString Text(int p) const override;
    void SetText(int p, const QString& text) override;
    void ErrListShow(int p) override;
    void LineNoShow(int p) override;
    void StepCountsShow() override;
    QString FileLabel() const override;
};

// The one set of editors.
PrgWinQt& PrgEditors();

} // namespace ssprog
