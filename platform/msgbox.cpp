#include "platform/msgbox.h"
#include "platform/windows.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

class BoxPresenter : public MessagePresenter {
public:
    int Present(const MessageRequest& m) override {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowFlags(box.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
        ModalFrame(&box);
        box.setWindowTitle(m.title);
        box.setText(m.text);
        switch (m.style & 0x70) {
        case MbIconStop: box.setIcon(QMessageBox::Critical); break;
        case MbIconQuestion: box.setIcon(QMessageBox::Question); break;
        case MbIconExclamation: box.setIcon(QMessageBox::Warning); break;
        case MbIconInformation: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        struct Btn {
            QMessageBox::StandardButton std;
            int result;
        };
        QList<Btn> buttons;
        switch (m.style & 0x7) {
        case MbOkCancel: buttons = {{QMessageBox::Ok, IdOk}, {QMessageBox::Cancel, IdCancel}}; break;
        case MbYesNoCancel:
            buttons = {{QMessageBox::Yes, IdYes}, {QMessageBox::No, IdNo},
                       {QMessageBox::Cancel, IdCancel}};
            break;
        default: buttons = {{QMessageBox::Ok, IdOk}}; break;
        }
        for (const Btn& b : buttons)
            box.addButton(b.std);
        const int def = (m.style & MbDefaultButton2) && buttons.size() > 1 ? 1 : 0;
        box.setDefaultButton(buttons[def].std);
        box.setEscapeButton(buttons.back().std == QMessageBox::Cancel ? QMessageBox::Cancel
                                                                      : buttons[0].std);
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        for (const Btn& b : buttons)
            if (clicked == box.button(b.std))
                return b.result;
        return CloseResult(m.style);
    }
};

BoxPresenter g_box;
MessagePresenter* g_presenter = &g_box;

} // namespace

MessagePresenter& CurrentPresenter() { return *g_presenter; }
void SetPresenter(MessagePresenter* p) { g_presenter = p ? p : &g_box; }

int CloseResult(int style) {
    const int set = style & 0x7;
    return (set == MbOkCancel || set == MbYesNoCancel) ? IdCancel : IdOk;
}

} // namespace platform
