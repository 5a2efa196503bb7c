#pragma once
// The function palette: the input and output devices of the amplifier type
// as drag sources, with the slot boxes of type 12, the button to the
// automatic-ON window and the closing of the whole device assignment.
#include "devassign/devtables.h"
#include "platform/windows.h"

#include <QStringList>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace devassign {

class FUNCDEV1_FRM : public platform::Form<QWidget> {
    Q_OBJECT
  public:
    explicit FUNCDEV1_FRM(QWidget* parent = nullptr);
    bool Form_Load();

    // A mouse button went down on entry `index` of the inputs (kind 1) or
    // outputs (kind 2): records the drag as its first drag-over would and
    // returns whether the entry may be dragged.
    bool DragBegin(int kind, int index);
    // The first drag-over of a drag on the palette's entries of `kind`.
    void DragOver(int kind);
    // The hidden key combination: reveals the hidden devices once.
    void HiddenReveal();
    bool HiddenMode() const { return hiddenMode_; }

    QStringList Texts;
    std::array<QLabel*, PaletteInRows> Label1{};
    std::array<QLabel*, PaletteOutRows> Label3{};
    std::array<QComboBox*, 2> Combo1{};
    std::array<QLabel*, 2> Label2{};
    std::array<QLabel*, 2> Label4{};
    std::array<QPushButton*, 2> Command1{};
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;

  public slots:
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Command1_Click(int index);

  protected:
    void closeEvent(QCloseEvent* e) override;
    void QueryUnload(int& cancel) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    bool hiddenMode_ = false;
};

// Opens the palette and the pin assignment window together (the parameter
// menu's device-assignment item, after its question).
void RegisterDevAssignForms();

// Closes the pair without a question (a failed or refused opening).
void DevPairAbort();

} // namespace devassign
