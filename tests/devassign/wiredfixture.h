#pragma once
// The device assignment as the program wires it: the main window with its
// menus and table of windows on a fresh system folder, the simulated
// amplifier of the type on the program's port, scripted message boxes and
// file dialogs; drops delivered to the pin cells as Qt delivers them.
#include "devassign/palette.h"
#include "devassign/pinwin.h"
#include "platform/filedialog.h"
#include "programfixture.h"
#include "scripteddialog.h"
#include "typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>

#include <ostream>

#include "qstringprint.h"

namespace devwired {

using namespace devassign;

class WiredDev : public testsupport::WiredProgram {
  protected:
    void SetUp() override {
        testsupport::ResetProgram();
        Dev().Reset();
        WireProgram();
    }

    void TearDown() override {
        sslink::Sys().UnloadFlag[0] = -1;
        WiredProgram::TearDown();
    }

    // The type's settings as the start-up leaves them, the main window and
    // the amplifier (type 12: the unit station 0 answers for the assignment).
    void Start(int type, int variant = 0) {
        StartWired(type, variant, {}, type == 12 ? std::vector<int>{0, 1} : std::vector<int>{});
    }

    // The parameter menu's device assignment, answered Yes (read) or No.
    bool OpenPair(bool read) {
        msgs.Answer(read ? platform::IdYes : platform::IdNo);
        MenuItem(6, 6);
        amp_->WaitIdle(60000);
        pin = qobject_cast<FUNCDEV2_frm*>(platform::WindowFind(QStringLiteral("FUNCDEV2_frm")));
        palette = qobject_cast<FUNCDEV1_FRM*>(platform::WindowFind(QStringLiteral("FUNCDEV1_FRM")));
        return pin && palette;
    }

    void SetBlockOpen() {
        const int no = sslink::Sys().AnaTbl.at(1).No.trimmed().toInt();
        amp_->SetParam(sta, no, {'0', '0', 0x000A});
    }
    void SetPara(int no, quint32 v, char f1 = '0') { amp_->SetParam(sta, no, {f1, '0', v}); }
    quint32 Para(int no) const {
        sim::Item it;
        amp_->GetParam(sta, no, it);
        return it.raw;
    }

    // The palette's entry `index` of `kind` (1 inputs, 2 outputs), with
    // slot `slot` chosen in its slot box by key (type 12), dragged onto cell
    // `column` of row `row` of the pin window's `side`: the palette records
    // the drag as its mouse press does, and the cell receives the enter and
    // drop events with the entry's caption.
    void Drop(int kind, int index, const QString& slot, int side, int row, int column = 2) {
        if (sslink::Sys().AmpType == 12) {
            QComboBox* box = palette->Combo1[size_t(kind - 1)];
            ASSERT_TRUE(testsupport::ChooseEntry(box, box->findText(slot))) << slot.toStdString();
        }
        QLabel* source = kind == 1 ? palette->Label1[size_t(index)] : palette->Label3[size_t(index)];
        ASSERT_TRUE(palette->DragBegin(kind, index));
        QLabel* target = pin->Cell(side, column, row);
        QMimeData mime;
        mime.setText(source->text());
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    void FileItem(int item, const QString& path) { FileMenu(files, item, path); }

    QString Text(int n) const { return pin->DevText.value(n); }
    int ParaFrames(int paraNo) const {
        const QByteArray hex = QByteArray::number(paraNo, 16).toUpper();
        int n = 0;
        for (const sim::LogEntry& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.data.startsWith(hex) &&
                (e.cmd == "15" || e.cmd == "94"))
                n += e.data.size() == hex.size() || e.cmd == "94";
        return n;
    }

    testsupport::ScriptedFileDialog files;
    QPointer<FUNCDEV2_frm> pin;
    QPointer<FUNCDEV1_FRM> palette;
};

} // namespace devwired
