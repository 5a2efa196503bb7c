#include "devassign/assignsheet.h"

#include "devassign/autosheet.h"

#include "devassign/devtables.h"
#include "devassign/pinwin.h"
#include "link/formtable.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/printjob.h"
#include "link/runerror.h"
#include "platform/printer.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QRadioButton>

#include <memory>

namespace devassign {

namespace {

constexpr int kStyleExcl = 48;

int Tw(int twips) {
    return twips / 15;
}

// A bordered box of the sheet (row cells and column heads) in the system's
// window colours; header items are plain white text.
QLabel* Box(QWidget* parent, int left, int top, int width, int height, Qt::Alignment align,
            bool bordered) {
    auto* l = new QLabel(parent);
    l->setGeometry(Tw(left), Tw(top), Tw(width), Tw(height));
    l->setAlignment(align | Qt::AlignVCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    const QPalette sys = QApplication::palette();
    p.setColor(QPalette::Window, bordered ? sys.color(QPalette::Base) : QColor(Qt::white));
    p.setColor(QPalette::WindowText, bordered ? sys.color(QPalette::Text) : QColor(Qt::black));
    l->setPalette(p);
    if (bordered) {
        l->setFrameShape(QFrame::Box);
        l->setFrameShadow(QFrame::Plain);
        l->setLineWidth(1);
        l->setIndent(Tw(45));
    }
    return l;
}

QString DualPin() {
    return QStringLiteral("CN1A-19");
}

// The device name as the blank-pin test sees it: leading blanks removed and
// cut at its first carriage return.
QString BlankKey(const QString& name) {
    int i = 0;
    while (i < name.size() && name[i] == u' ')
        ++i;
    QString s = name.mid(i);
    const int cr = s.indexOf(u'\r');
    return cr < 0 ? s : s.left(cr);
}

} // namespace

// ---- the layout --------------------------------------------------------------

funcdevprint_FRM::funcdevprint_FRM() {
    setObjectName(QStringLiteral("funcdevprint_FRM"));
    setFixedSize(Tw(SheetTwipsWide), Tw(SheetTwipsHigh));
    const Qt::Alignment left = Qt::AlignLeft, centre = Qt::AlignHCenter;
    Label15 = Box(this, 1440, 240, 1455, 255, left, false);
    Label18 = Box(this, 3120, 240, 1455, 255, Qt::AlignRight, false);
    Label17 = Box(this, 4680, 270, 1455, 255, left, false);
    Label19 = Box(this, 10200, 0, 600, 255, Qt::AlignRight, false);
    Label8[0] = Box(this, 1560, 600, 3135, 255, centre, false);
    Label8[1] = Box(this, 7080, 600, 3015, 255, centre, false);
    const int headLeft[9] = {20, 810, 1570, 3445, 4245, 5010, 7080, 8085, 8850};
    const int headWidth[9] = {795, 765, 1875, 795, 765, 1875, 1005, 765, 1875};
    for (size_t i = 0; i < 9; ++i)
        Label7[i] = Box(this, headLeft[i], 960, headWidth[i], 255, centre, true);
    for (size_t k = 0; k < Label1.size(); ++k) {
        const int top = 1200 + 240 * int(k % 20);
        const bool right = k >= 20;
        Label1[k] = Box(this, right ? 3445 : 20, top, 795, 240, centre, true);
        Label2[k] = Box(this, right ? 4245 : 810, top, 765, 240, centre, true);
        Label3[k] = Box(this, right ? 5010 : 1570, top, 1875, 240, left, true);
    }
    for (size_t k = 0; k < Label4.size(); ++k) {
        const int top = 1200 + 240 * int(k);
        Label4[k] = Box(this, 7080, top, 1005, 240, centre, true);
        Label5[k] = Box(this, 8085, top, 765, 240, centre, true);
        Label6[k] = Box(this, 8850, top, 1875, 240, left, true);
        // Rows beyond the sixteenth are part of the design but never print.
        if (k >= 16) {
            Label4[k]->hide();
            Label5[k]->hide();
            Label6[k]->hide();
        }
    }
    Frame1 = new QGroupBox(this);
    Frame1->setGeometry(Tw(7800), Tw(3600), Tw(2175), Tw(1335));
    for (size_t i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(Frame1);
        // Wider than designed (975): room for the option's text in the frame.
        Option1[i]->setGeometry(Tw(240), Tw(i == 0 ? 360 : 840), Tw(1800), Tw(255));
    }
}

funcdevprint_FRM::~funcdevprint_FRM() {
    sslink::FormHook(this);
}

bool funcdevprint_FRM::Form_Load() {
    sslink::SetFormFont(this, -1);
    setFixedSize(Tw(SheetTwipsWide), Tw(SheetTwipsHigh));
    ensurePolished();
    return true;
}

void funcdevprint_FRM::SetFileName(const QString& text) {
    const int room = width() - Label17->x() - Tw(60);
    const QFontMetrics fm(Label17->font());
    const QString shown = fm.elidedText(text, Qt::ElideLeft, room);
    Label17->setText(shown);
    Label17->resize(std::min(room, fm.horizontalAdvance(shown) + Tw(60)), Label17->height());
}

void funcdevprint_FRM::SetPrintTime(const QString& text) {
    const QFontMetrics fm(Label19->font());
    const int w = fm.horizontalAdvance(text) + Tw(60);
    // Sized to its text, it would run past the page from its designed left
    // edge: it keeps that edge only while the whole text fits.
    const int x = std::min(Tw(10200), width() - Tw(45) - w);
    Label19->setText(text);
    Label19->setGeometry(x, Label19->y(), w, Label19->height());
}

// ---- filling -----------------------------------------------------------------

namespace {

// One row by the blank-pin rule: a pin without a device prints the blank
// text and no slot.
void FillRow(QLabel* pin, QLabel* slot, QLabel* dev, const DevPinRec& rec) {
    const DevState& d = Dev();
    pin->setText(rec.PinName);
    if (BlankKey(rec.DevName) == d.DevBlankText[1]) {
        dev->setText(d.DevBlankText[0]);
        if (slot)
            slot->setText(QStringLiteral("-"));
    } else {
        dev->setText(rec.DevName);
        if (slot)
            slot->setText(rec.SlotText);
    }
}

void ShowRow(std::initializer_list<QLabel*> cells, bool on) {
    for (QLabel* c : cells)
        c->setVisible(on);
}

// A text wider than its box is set smaller until it fits (down to 6
// points), so that no device name or slot group loses its end on paper.
void FitText(QLabel* l) {
    if (l->text().isEmpty())
        return;
    const int room = l->contentsRect().width() - 2 * l->margin() -
                     (l->alignment() & Qt::AlignLeft ? std::max(l->indent(), 0) : 0) - 2;
    QFont f = l->font();
    while (QFontMetrics(f).horizontalAdvance(l->text()) > room && f.pointSizeF() > 6.0)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    l->setFont(f);
}

// Last row of a unit's parameter range, within the layout's rows.
int LastRow(int firstEntry, int rows) {
    return std::min(FuncDevNo(firstEntry + 1) - FuncDevNo(firstEntry), rows - 1);
}

void PinSheetFillBoxes(funcdevprint_FRM& f, const FUNCDEV2_frm& w, int sheet) {
    const DevState& d = Dev();
    const bool t14 = sslink::Sys().AmpType == 14;
    f.Label15->setText(t14 ? QString() : d.DevSheetText[sheet == 0 ? 10 : 11]);
    f.Label18->setText(w.Label18->text());
    f.SetFileName(w.Label17->text());
    for (size_t i = 0; i < 2; ++i) {
        f.Label8[i]->show();
        f.Label8[i]->setText(w.Label8[i]->text());
    }
    for (size_t i = 0; i < 9; ++i) {
        f.Label7[i]->show();
        f.Label7[i]->setText(w.Label7[i]->text());
    }

    if (!t14) {
        f.Frame1->hide();
        const bool ext = sheet == 1;
        const int inLast = ext ? LastRow(7, DiExtRows) : LastRow(1, DiIfuRows);
        const int outLast = ext ? LastRow(9, DoExtRows) : LastRow(3, DoIfuRows);
        for (int k = 0; k < int(f.Label1.size()); ++k) {
            const size_t r = size_t(k);
            if (k <= inLast) {
                ShowRow({f.Label1[r], f.Label2[r], f.Label3[r]}, true);
                FillRow(f.Label1[r], f.Label2[r], f.Label3[r],
                        ext ? d.DiPinExt[r] : d.DiPinIfu[r]);
            } else if (ext) {
                ShowRow({f.Label1[r], f.Label2[r], f.Label3[r]}, false);
            }
        }
        for (int k = 0; k < int(f.Label4.size()); ++k) {
            const size_t r = size_t(k);
            if (k <= outLast) {
                ShowRow({f.Label4[r], f.Label5[r], f.Label6[r]}, true);
                FillRow(f.Label4[r], f.Label5[r], f.Label6[r],
                        ext ? d.DoPinExt[r] : d.DoPinIfu[r]);
            } else if (ext) {
                ShowRow({f.Label4[r], f.Label5[r], f.Label6[r]}, false);
            }
        }
        return;
    }

    // Type 14: pin and device columns only, the pin boxes over the slot
    // column; the dual-use pin prints on the side it serves.
    f.Label7[0]->resize(Tw(1560), f.Label7[0]->height());
    f.Label7[6]->resize(Tw(1770), f.Label7[6]->height());
    f.Label8[0]->move(Tw(360), f.Label8[0]->y());
    f.Frame1->setTitle(w.Frame1->title());
    for (size_t i = 0; i < 2; ++i)
        f.Option1[i]->setText(w.Option1[i]->text());
    for (int i : {1, 3, 4, 5, 7})
        f.Label7[size_t(i)]->hide();
    auto side = [](const auto& table, auto& pin, auto& slot, auto& dev, int pinWidth) {
        for (size_t r = 0; r < table.size(); ++r) {
            slot[r]->hide();
            const bool on = !table[r].PinName.isEmpty();
            pin[r]->setVisible(on);
            dev[r]->setVisible(on);
            if (!on)
                continue;
            FillRow(pin[r], nullptr, dev[r], table[r]);
            pin[r]->resize(Tw(pinWidth), pin[r]->height());
        }
    };
    side(d.DiPinIfu, f.Label1, f.Label2, f.Label3, 1560);
    side(d.DoPinIfu, f.Label4, f.Label5, f.Label6, 1770);
    const bool dualIn = w.Option1[0]->isChecked();
    auto empty = [](auto& pin, auto& dev, size_t rows) {
        for (size_t r = 0; r < rows; ++r)
            if (pin[r]->text() == DualPin()) {
                pin[r]->clear();
                dev[r]->clear();
                return;
            }
    };
    if (dualIn)
        empty(f.Label4, f.Label6, DoIfuRows);
    else
        empty(f.Label1, f.Label3, DiIfuRows);
    f.Option1[dualIn ? 0 : 1]->setChecked(true);
}

} // namespace

void PinSheetFill(funcdevprint_FRM& f, const FUNCDEV2_frm& w, int sheet) {
    PinSheetFillBoxes(f, w, sheet);
    for (QLabel* l : f.findChildren<QLabel*>())
        if (l != f.Label17 && l != f.Label19)
            FitText(l);
}

// ---- printing ----------------------------------------------------------------

// The pages of one print: the printer is opened at the first page, each
// later sheet starts a new page, and the pages printed so far go out even
// when a later sheet fails.
class SheetJob {
  public:
    explicit SheetJob(QWidget* owner) : owner_(owner), printer_(QPrinter::HighResolution) {}
    ~SheetJob() {
        if (painter_.isActive())
            painter_.end();
    }

    // The client area of `layout` as one page, at its designed size unless
    // the page is smaller. False when the print dialog was cancelled: no
    // page at all.
    bool Page(QWidget& layout) {
        if (!painter_.isActive()) {
            if (!sslink::PrintTarget(printer_, owner_))
                return false;
            sslink::PrintBegin(painter_, printer_);
        } else {
            sslink::PrintNewPage(printer_);
        }
        sslink::PrintWidget(painter_, printer_, layout);
        return true;
    }
    void End() { sslink::PrintEnd(painter_); }

  private:
    QWidget* owner_;
    QPrinter printer_;
    QPainter painter_;
};

namespace {

// A layout window of the table, made and loaded for one page and never
// shown; null while the program has no such window. A load that could not
// read its texts still leaves the designed layout, which prints.
std::unique_ptr<QWidget> MakeLayout(const QString& name) {
    const sslink::FormEntry* e = sslink::FormTableFind(name);
    if (!e || !e->Make)
        return nullptr;
    std::unique_ptr<QWidget> w(e->Make());
    if (w && e->Load)
        e->Load(w.get());
    return w;
}

} // namespace

bool FUNCDEV2_frm::Print_Dev(int sheet, SheetJob& out) {
    if (sheet == 0 || sheet == 1) {
        std::unique_ptr<QWidget> w = MakeLayout(QStringLiteral("funcdevprint_FRM"));
        auto* f = qobject_cast<funcdevprint_FRM*>(w.get());
        if (!f)
            return true;
        PinSheetFill(*f, *this, sheet);
        f->SetPrintTime(platform::GeneralDate(QDateTime::currentDateTime()));
        return out.Page(*f);
    }
    if (sheet == 2) {
        // The automatic-ON check sheet, filled from the same tables.
        std::unique_ptr<QWidget> w = MakeLayout(QStringLiteral("devchkprint_frm"));
        auto* f = dynamic_cast<devchkprint_frm*>(w.get());
        if (!f)
            return true;
        PrtDevChk(this, *f);
        QLabel* date = f->Label31[4];
        date->setText(platform::GeneralDate(QDateTime::currentDateTime()));
        date->adjustSize();
        if (date->geometry().right() >= f->width())
            date->move(f->width() - date->width() - Tw(45), date->y());
        return out.Page(*f);
    }
    return true;
}

void FUNCDEV2_frm::devPrint() {
    const int type = sslink::Sys().AmpType;
    if (type != 12 && type != 14)
        return;
    const std::vector<int> sheets = type == 12 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2};
    SheetJob job(this);
    for (int sheet : sheets) {
        try {
            if (!Print_Dev(sheet, job))
                return; // the print dialog was cancelled
        } catch (const sslink::RunError& e) {
            // The printer's own failure is the File menu's to report; any
            // other failure of a sheet is reported here, by number, rather
            // than ending the print without a word. Either way the sheets
            // after it are not printed.
            if (e.number() == sslink::ErrPrinter)
                throw;
            sslink::MsgShow("0039", QStringLiteral(" %1\r\n").arg(e.number()) +
                                        QString::fromStdString(e.what()),
                            kStyleExcl);
            return;
        }
    }
    job.End();
}

void RegisterSheetForms() {
    sslink::FormTableRegister<funcdevprint_FRM>(QStringLiteral("funcdevprint_FRM"));
    // The check sheet lays itself out when made; it is filled per print.
    sslink::FormTableSet(QStringLiteral("devchkprint_frm"),
                         sslink::FormEntry{[] { return static_cast<QWidget*>(new devchkprint_frm); },
                                           {}, {}, {}});
}

} // namespace devassign
