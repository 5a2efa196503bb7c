#pragma once
// The splash window the start-up shows for three seconds: product title,
// copyright line, and the company and user the program is licensed to.
#include "platform/windows.h"

#include <QStringList>
#include <QWidget>

class QLabel;

namespace mainwin {

class setup_frm : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit setup_frm(QWidget* parent = nullptr);

    // Fills the window; false when its texts could not be loaded (the
    // window is then to be unloaded).
    bool Form_Load();
    Q_INVOKABLE void Form_Activate();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Picture1;
    QStringList texts;
    int LoadFailed = 0;

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

// The start-up's two hooks: shows the splash (loaded, not waited for), and
// unloads it.
void ShowSplash();
void UnloadSplash();

// Twips of the window layouts in pixels at 96 dots per inch.
constexpr int Twips(int t) {
    return (t + 7) / 15;
}

} // namespace mainwin
