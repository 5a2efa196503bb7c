#pragma once
// What the tuning dialogs share: their screen texts, controls made by
// their control names, the report of a run-time error, the activation
// handler the main window calls, and opening a dialog through the
// program's table of windows.
#include "platform/windows.h"

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sslink {
class RunError;
}

namespace tuning {

class TunForm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit TunForm(QWidget* parent = nullptr);

    // Items 1 to 100 of the screen section (item 0 unused).
    QStringList texts;
    QString T(int item) const;

    // The main window calls it when the window becomes the active child;
    // standing alone, the window calls it on its own activation.
    Q_INVOKABLE virtual void Form_Activate() {}

    // Control of that name ("Label6(19)"), nullptr when there is none.
    template <class W> W* C(const QString& name) const { return findChild<W*>(name); }
    QLabel* L(const QString& name) const { return C<QLabel>(name); }

  protected:
    bool event(QEvent* e) override;
    // Key preview: once called, the window sees key presses before the
    // controls it holds then (Form_KeyDown; true consumes the key).
    void KeyPreview();
    virtual bool Form_KeyDown(QKeyEvent* /*e*/) { return false; }
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The program's hidden key combination.
    static bool IsHiddenKey(const QKeyEvent* e);

    // Loads the section `key` to the first line of group `end`; false
    // when it could not be read ("0039" has been shown).
    bool LoadTexts(const char* key, const char* end);
    // New controls named `name`, children of this window.
    QLabel* NewLabel(const QString& name, const QString& text = QString());
    QPushButton* NewButton(const QString& name, const QString& text = QString());
    QLineEdit* NewBox(const QString& name);
    QCheckBox* NewCheck(const QString& name);
    QComboBox* NewCombo(const QString& name);
    QRadioButton* NewOption(const QString& name);
    // The frame of a dialog in the main window's area: title, system menu
    // and close box (unless `closeBox` is false), no minimise or maximise
    // button, a fixed size fitted to the contents.
    void DialogBorder(bool closeBox = true);
    // The frame in the main window's area follows the window's size.
    void resizeEvent(QResizeEvent* e) override;
    // Paints the whole page again after it grew on screen.
    void Uncover();
    // OK and Cancel, `Command1(0)` and `Command1(1)`, with the common
    // texts, in a row at the foot of `grid`; each click goes to
    // Command1_Click.
    void AddOkCancel(QGridLayout* grid);
    virtual void Command1_Click(int /*index*/) {}
};

// Fits the frame of `form` in the main window's area to the size of the
// window (a fixed frame stays fixed at the new size).
void FitFrame(QWidget* form);

// "0039" (style 48) with the error's number (any other exception: its
// text); never throws.
void ReportErrNo(const std::exception& e);
// "0039" (style 48) with the error's description; never throws.
void ReportErrText(const std::exception& e);

// Opens tuning dialog `name` through the program's table of windows,
// modeless, and gives it the focus; an open one comes to the front without
// loading again. The window, or nullptr when it could not be loaded.
QWidget* OpenTuneDialog(const QString& name);

// The caution page before gains are written on types 11 and 13: modal,
// closed by its one button.
void ShowWriteCaution();

// A window timer's tick that comes while another handler runs (its
// message box is up) skips its turn, as one during a wait does: its reads
// would fall among that handler's requests.
bool TickSkips();

} // namespace tuning
