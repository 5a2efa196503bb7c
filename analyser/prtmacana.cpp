// The print layout of the analyser result: the screen's display part without
// its buttons, drawn in black, printed by the File menu as an image of the
// window. And the analyser windows entered in the program's table.
#include "analyser/anastate.h"
#include "analyser/anawin.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/formtable.h"

#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>

namespace analyser {

namespace {

// Layout numbers are in twips, 15 to a pixel at 96 dpi. The integer division drops the remainder:
// 2325 gives exactly 155, while the form height of 8500 gives 566, not 566.67.
int PrtmacanaPx(int twips) {
    return twips / 15;
}
// Both images get the pixel size of the labels that show them, 393 by 155. A new size for Picture1
// or Picture2 in the constructor needs the same change here, as a label by default shows its
// pixmap unscaled.
constexpr int kPrtmacanaPicW = 5895 / 15, kPrtmacanaPicH = 2325 / 15;

// Gives null when the window is not found or is of another class, so callers must test the result.
macana_frm* Screen() {
    return qobject_cast<macana_frm*>(platform::WindowFind(QStringLiteral("macana_frm")));
}

} // namespace

// Builds the bare layout; most captions and values come later from Form_Load and Init. Those look
// labels up by the names given here, several without a null test, so a name changed here must
// change there as well.
prtmacana_frm::prtmacana_frm() : Pic1(kPrtmacanaPicW, kPrtmacanaPicH, Qt::white), Pic2(kPrtmacanaPicW, kPrtmacanaPicH, Qt::white) {
    setObjectName(QStringLiteral("prtmacana_frm"));
    setFixedSize(PrtmacanaPx(10350), PrtmacanaPx(8500));
    auto at = [](QWidget* w, int l, int t, int wd, int h) { w->setGeometry(PrtmacanaPx(l), PrtmacanaPx(t), PrtmacanaPx(wd), PrtmacanaPx(h)); };
    Picture1 = NewLabel(QStringLiteral("Picture1"));
    Picture2 = NewLabel(QStringLiteral("Picture2"));
    at(Picture1, 1305, 990, 5895, 2325);
    at(Picture2, 1305, 4320, 5895, 2325);
    Picture1->setStyleSheet(QStringLiteral("border: 1px solid black"));
    Picture2->setStyleSheet(QStringLiteral("border: 1px solid black"));
    for (int i = 0; i < 6; ++i) {
        static const double hz[] = {0.1, 1, 10, 100, 1000, 2000};
        const bool last = i == 5;
        // The last one starts a little left of the plot's right edge, so
        // that it ends before the marker panel beside the plot.
        const int x = 1305 + int(FreqX(hz[i], 5895)) - (last ? 150 : 240);
        // A label 480 wide that starts 240 before its tick has its centred text on the frequency
        // line. For the last one, with the tick at the right edge (1305 + 5895 = 7200), the label
        // runs from 7050 to 7550, just short of the panel at 7560.
        const int width = last ? 500 : 480;
        QLabel* f3 = NewLabel(QStringLiteral("Label3(%1)").arg(i));
        QLabel* f4 = NewLabel(QStringLiteral("Label4(%1)").arg(i));
        at(f3, x, 3450, width, 240);
        at(f4, x, 6780, width, 240);
        f3->setAlignment(last ? Qt::AlignLeft : Qt::AlignHCenter);
        f4->setAlignment(last ? Qt::AlignLeft : Qt::AlignHCenter);
    }
    for (int i = 0; i < 7; ++i) {
        QLabel* g = NewLabel(QStringLiteral("Label15(%1)").arg(i));
        QLabel* p = NewLabel(QStringLiteral("Label16(%1)").arg(i));
        // Seven labels mark the lines that cut the height into six parts. Multiplying before
        // dividing keeps the rounding small: i = 1 gives 387 and i = 6 exactly 2325. Taking off
        // 110, nearly half the label height, centres the text on its line.
        at(g, 300, 990 + 2325 * i / 6 - 110, 950, 240);
        at(p, 300, 4320 + 2325 * i / 6 - 110, 950, 240);
        g->setAlignment(Qt::AlignRight);
        p->setAlignment(Qt::AlignRight);
    }
    at(NewLabel(QStringLiteral("Label17")), 1305, 620, 1500, 240);
    at(NewLabel(QStringLiteral("Label18"), QStringLiteral("[dB]")), 400, 620, 800, 240);
    at(NewLabel(QStringLiteral("Label20")), 1305, 3950, 1500, 240);
    at(NewLabel(QStringLiteral("Label21"), QStringLiteral("[deg]")), 400, 3950, 800, 240);
    at(NewLabel(QStringLiteral("Label12")), 3000, 620, 2200, 240);
    at(NewLabel(QStringLiteral("Label13")), 3000, 3950, 2200, 240);
    Label22 = NewLabel(QStringLiteral("Label22"));
    Label23 = NewLabel(QStringLiteral("Label23"));
    at(Label22, 5400, 3700, 1800, 240);
    at(Label23, 5400, 7030, 1800, 240);
    Label11 = NewLabel(QStringLiteral("Label11"));
    at(Label11, 5280, 600, 1900, 270);
    Label11->setStyleSheet(QStringLiteral("font-weight: bold"));
    for (int i = 0; i < 2; ++i) {
        at(NewLabel(QStringLiteral("Label1(%1)").arg(i)), 300, 60 + 240 * i, 1200, 240);
        at(NewLabel(QStringLiteral("Label2(%1)").arg(i)), 1500, 60 + 240 * i, 8700, 240);
    }
    // Settings. Each caption has room for two lines: the amplitude's runs
    // on in a second line, "(torque)".
    for (int i = 0; i < 2; ++i) {
        QLabel* caption = NewLabel(QStringLiteral("Label8(%1)").arg(i));
        at(caption, 7560, 900 + 600 * i, 1300, 540);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QLineEdit* t = NewBox(QStringLiteral("Text1(%1)").arg(i));
        // Read-only, because Init fills the boxes from the screen's entries and an edit here would
        // not reach them.
        t->setReadOnly(true);
        at(t, 8900, 870 + 600 * i, 700, 300);
    }
    for (int i = 0; i < 3; ++i)
        at(NewLabel(QStringLiteral("Label9(%1)").arg(i)), 7560, 2100 + 240 * i, 2700, 240);
    // Marker panel.
    static const int headX[] = {7560, 8650, 7560, 7560};
    static const int headY[] = {2880, 2880, 4140, 5100};
    // The headings of the value rows span the panel: room for their texts.
    static const int headW[] = {1100, 1100, 2400, 2400};
    for (int i = 0; i < 4; ++i)
        at(NewLabel(QStringLiteral("Label5(%1)").arg(i)), headX[i], headY[i], headW[i], 240);
    for (int i = 0; i < 4; ++i) {
        // Label6 carries the first marker and Label7 the second: index 0 is the caption, 1 the
        // unit, 2 the gain value and 3 the phase value.
        Label6[size_t(i)] = NewLabel(QStringLiteral("Label6(%1)").arg(i));
        Label7[size_t(i)] = NewLabel(QStringLiteral("Label7(%1)").arg(i));
    }
    at(Label6[0], 7560, 3300, 1100, 240);
    at(Label7[0], 7560, 3720, 1100, 240);
    Label25 = NewLabel(QStringLiteral("Label25"));
    Label24 = NewLabel(QStringLiteral("Label24"));
    at(Label25, 8650, 3300, 600, 240);
    at(Label24, 8650, 3720, 600, 240);
    // The unit is written here because Init does not copy index 1 from the screen.
    Label6[1]->setText(QStringLiteral("Hz"));
    Label7[1]->setText(QStringLiteral("Hz"));
    at(Label6[1], 9250, 3300, 300, 240);
    at(Label7[1], 9250, 3720, 300, 240);
    at(Label6[2], 7560, 4440, 1300, 240);
    at(Label6[3], 8900, 4440, 1300, 240);
    at(Label7[2], 7560, 4740, 1300, 240);
    at(Label7[3], 8900, 4740, 1300, 240);
    // The printout carries no load-inertia ratio: its empty box stays
    // hidden, not over the frequency heading.
    QLabel* l14 = NewLabel(QStringLiteral("Label14"));
    at(l14, 9000, 2880, 1000, 240);
    l14->hide();
    // Legend.
    at(NewLabel(QStringLiteral("Label10")), 7320, 6060, 1700, 240);
    at(NewLabel(QStringLiteral("Label19")), 7320, 6420, 1700, 240);
    QLabel* line1 = NewLabel(QStringLiteral("Line1"));
    QLabel* line2 = NewLabel(QStringLiteral("Line2"));
    at(line1, 9060, 6150, 645, 30);
    at(line2, 9060, 6525, 660, 30);
    // The legend lines are empty labels whose top border is the line. Their height of 30 twips
    // makes 2 pixels, just the width of the border.
    line1->setStyleSheet(QStringLiteral("border-top: 2px solid black"));
    line2->setStyleSheet(QStringLiteral("border-top: 2px dotted black"));
}

// A failed text load returns false first and leaves the bare layout. Otherwise the titles, the
// screen's texts and the two plots follow, and the plot calls also hand back the marker texts.
bool prtmacana_frm::Form_Load() {
    if (!LoadTexts("8601", "87"))
        return false;
    L(QStringLiteral("Label17"))->setText(T(1));
    L(QStringLiteral("Label20"))->setText(T(2));
    L(QStringLiteral("Label10"))->setText(T(3));
    L(QStringLiteral("Label19"))->setText(T(4));
    sslink::SetFormFont(this, 9);
    // One background for the whole sheet.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The borders and the bold type set on single labels in the constructor survive this, because
    // Qt merges style sheets and a widget's own rules win over those of its parent.
    setStyleSheet(QStringLiteral("QLabel, QLineEdit { background: white; color: black; }"));
    Init();
    AnaScaleState& sc = AnaScale();
    MarkerTexts t, t2;
    // The grid is painted before the curve, since later painting covers what is already in the
    // image.
    GainGridPrint(Pic1);
    GainPlotPrint(Pic1, sc.AnaGainZero, sc.AnaGainDiv, t);
    PhaseGridPrint(Pic2);
    PhasePlotPrint(Pic2, Pic1, sc.AnaPhaseZero, sc.AnaPhaseDiv, t2);
    // fromImage copies the image as it is at this moment. Both conversions therefore wait until
    // the drawing is done, including PhasePlotPrint, which is handed Pic1 too.
    Picture1->setPixmap(QPixmap::fromImage(Pic1.Image()));
    Picture2->setPixmap(QPixmap::fromImage(Pic2.Image()));
    // The frequencies come from the gain pass alone; of the phase pass only the two values are
    // used.
    Label25->setText(t.Freq1);
    Label24->setText(t.Freq2);
    Label6[2]->setText(t.Value1);
    Label7[2]->setText(t.Value2);
    Label6[3]->setText(t2.Value1);
    Label7[3]->setText(t2.Value2);
    return true;
}

// Without the screen there is nothing to copy, and the early return also skips the 2kHz labels and
// the texts per division.
void prtmacana_frm::Init() {
    macana_frm* s = Screen();
    if (!s)
        return;
    // A name missing on either form is passed over, and the label here then keeps its text.
    auto copy = [&](const QString& name) {
        QLabel* from = s->L(name);
        QLabel* to = L(name);
        if (from && to)
            to->setText(from->text());
    };
    Label11->setText(s->Label11->text());
    // isVisible is true only while the screen window itself is shown, so a hidden screen also
    // hides this label on the printout.
    Label11->setVisible(s->Label11->isVisible());
    for (int i = 0; i < 5; ++i) {
        copy(QStringLiteral("Label3(%1)").arg(i));
        copy(QStringLiteral("Label4(%1)").arg(i));
    }
    // Index 5 is not copied but written here, to match the 2000 that ends the constructor's
    // frequency table.
    L(QStringLiteral("Label3(5)"))->setText(QStringLiteral("2kHz"));
    L(QStringLiteral("Label4(5)"))->setText(QStringLiteral("2kHz"));
    for (int i = 0; i < 7; ++i) {
        copy(QStringLiteral("Label15(%1)").arg(i));
        copy(QStringLiteral("Label16(%1)").arg(i));
    }
    // Read from the same state that Form_Load passes to the plot calls, so that the printed scale
    // fits the curve. A division of 20 reads "20 dB/div".
    Label22->setText(QString::number(AnaScale().AnaGainDiv) + QStringLiteral(" dB/div"));
    Label23->setText(QString::number(AnaScale().AnaPhaseDiv) + QStringLiteral(" deg/div"));
    for (const char* n : {"Label6(0)", "Label7(0)", "Label5(0)", "Label5(1)", "Label5(2)", "Label12",
                          "Label13", "Label1(0)", "Label2(0)", "Label1(1)", "Label2(1)", "Label8(0)",
                          "Label8(1)", "Label9(0)", "Label9(1)", "Label9(2)"})
        copy(QLatin1String(n));
    for (int i = 0; i < 2; ++i)
        C<QLineEdit>(QStringLiteral("Text1(%1)").arg(i))->setText(s->Text1[size_t(i)]->text());
    // The screen shows the amplitude's caption in two labels, the second
    // ("(torque)") beneath the first: the printout carries it whole.
    const QLabel* torque = s->L(QStringLiteral("Label22"));
    // Label22 on the screen is this caption line, while Label22 on the printout shows the gain per
    // division. The name must stay out of the list copied above, or the caption would land in the
    // wrong place.
    const QString more = torque ? torque->text() : QString();
    if (!more.isEmpty()) {
        QLabel* amplitude = L(QStringLiteral("Label8(0)"));
        // Must come after the copy of Label8(0), which would wipe the added line. As that copy
        // resets the caption, a second Init does not append the line twice.
        amplitude->setText(amplitude->text() + u'\n' + more);
    }
}

void RegisterAnalyserForms() {
    sslink::FormFileOps ops;
    // The static_cast is unchecked and holds because these operations are registered with
    // macana_frm alone. The file name argument is ignored.
    ops.Open = [](QWidget* w, const QString&) { return HgfFileOpen(static_cast<macana_frm*>(w)); };
    ops.Save = [](QWidget* w, const QString&) { return HgfFileSave(static_cast<macana_frm*>(w)); };
    sslink::FormTableRegister<macana_frm>(QStringLiteral("macana_frm"), ops);
    sslink::FormTableRegister<manaope_frm>(QStringLiteral("manaope_frm"));
    sslink::FormTableRegister<manamsg_frm>(QStringLiteral("manamsg_frm"));
    sslink::FormTableRegister<manadat_frm>(QStringLiteral("manadat_frm"));
    sslink::FormTableRegister<prtmacana_frm>(QStringLiteral("prtmacana_frm"));
}

} // namespace analyser
