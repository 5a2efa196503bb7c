/*
 * Keeps one waveform record in memory and answers for its samples, colours, scroll range and
 * cursor statistics. SetBuffSize sizes the arrays and has to come before samples are written,
 * because SetACh does not grow them. Two more records stand beside the live one: a store that
 * GrpDtStre fills channel by channel and GrpDtRet copies back, and a snapshot that BefDataStr
 * takes and BefDataSet restores. The statistics routine sits in one static object, so its loaded
 * state is shared by all models.
 */
#include "graph/clsgraph2.h"

#include "filtcalc.h"
#include "graph/graphstate.h"
#include "graph/picturebox.h"
#include "link/forms.h"
#include "platform/sharedlib.h"

#include <QAction>

#include <cmath>
#include <stdexcept>

namespace graph {

namespace {

const GraphColor ColorTbl[10] = {
    {"Blue", 0, 0, 255},          {"Green", 0, 255, 0},    {"Red", 255, 0, 0},
    {"Magenta", 255, 0, 255},     {"Yellow", 255, 255, 0}, {"Cyan", 0, 255, 255},
    {"Orange", 255, 200, 0},      {"pink", 255, 175, 175}, {"White", 255, 255, 255},
    {"LightGray", 192, 192, 192},
};

// The statistics routine, loaded at its first call.
struct CursorLib {
    QString name = QStringLiteral("filtcalc.dll");
    platform::SharedLib lib;
    filtcalc::CursorDataFn fn = nullptr;
    bool tried = false;
};
CursorLib& Lib() {
    static CursorLib l;
    return l;
}

} // namespace

double Nearest(double v) {
    return std::nearbyint(v); // the default rounding mode: halves to even
}

// Clearing `tried` makes the next ReCalc load again. The function pointer belongs to the old
// library, so it is dropped before that library is replaced.
void SetCursorLibName(const QString& dllName) {
    CursorLib& l = Lib();
    l.fn = nullptr;
    l.tried = false;
    l.lib = platform::SharedLib();
    l.name = dllName;
}

clsGraph2::clsGraph2(int ampType) : ampType_(ampType) {}

void clsGraph2::Init(GraphDisplay* disp, const QString& fileId, int mode) {
    disp_ = disp;
    fileId_ = fileId;
    mode_ = mode;
    if (disp_ && disp_->PicGraph()) {
        const QWidget* pg = disp_->PicGraph();
        const double w = pg->frameGeometry().width(), h = pg->frameGeometry().height();
        // The cursors start at one third and two thirds of the plot: a width of 900 gives 300 and
        // 600.
        CursorPosH = {int(Nearest(w / 3)), int(Nearest(2 * (w / 3)))};
        CursorPosV = {int(Nearest(h / 3)), int(Nearest(2 * (h / 3)))};
    }
    AChColor[0] = 8;
    if (mode == 0) {
        AChColor[1] = 1;
        DChColor = {2, 3, 4, 5};
    } else {
        AChColor[1] = 4;
    }
}

double clsGraph2::ACh(int ch, double n) const {
    const auto& a = a_[ch == 0 ? 0 : 1];
    const double i = Nearest(n);
    if (i < 0 || a.empty())
        throw std::out_of_range("analog sample index");
    // Reading past the end repeats the last element, and the array is 1000 longer than the count:
    // with a count of 3000, index 5000 reads element 3999.
    if (i > double(a.size() - 1))
        return a.back();
    return a[size_t(i)];
}

void clsGraph2::SetACh(int ch, double n, double v) {
    auto& a = a_[ch == 0 ? 0 : 1];
    // Unlike ACh, writing past the end throws. The size becomes a double before the subtraction,
    // so an empty array gives -1 and rejects index 0 too.
    const double i = Nearest(n);
    if (i < 0 || i > double(a.size()) - 1)
        throw std::out_of_range("analog sample index");
    a[size_t(i)] = v;
}

void clsGraph2::Size(Record& r, int v) const {
    for (auto& a : r.a)
        a.assign(size_t(v) + 1000, 0.0);
    for (auto& d : r.d)
        d.assign(size_t(v), 0);
    r.t.assign(size_t(v), 0.0);
    r.buffSize = v;
}

void clsGraph2::SetBuffSize(int v) {
    buffSize_ = v;
    if (v < 0)
        return;
    for (auto& a : a_)
        a.assign(size_t(v) + 1000, 0.0);
    for (auto& d : d_)
        d.assign(size_t(v), 0);
    t_.assign(size_t(v), 0.0);
    // The snapshot is blanked here just once, at the first valid count; later counts leave it
    // alone, so it can outlive a change of size.
    if (befUndim_) {
        Size(bef_, v);
        befUndim_ = false;
    }
}

int clsGraph2::GraphYDiv(int ch) const {
    return int(Nearest(YDiv.at(size_t(ch))));
}

// A number outside the table (a damaged stored setting) is black, unnamed.
QString clsGraph2::ColorName(int n) {
    if (n < 0 || n >= ColorMAX)
        return QString();
    return QString::fromLatin1(ColorTbl[n].name);
}
int clsGraph2::ColorRGB(int n) {
    if (n < 0 || n >= ColorMAX)
        return 0;
    // Red is the lowest byte: Orange gives 255 + 256 * 200 + 0 = 51455.
    return ColorTbl[n].r + 256 * ColorTbl[n].g + 65536 * ColorTbl[n].b;
}
QColor clsGraph2::ColorOf(int n) {
    if (n < 0 || n >= ColorMAX)
        return Qt::black;
    return QColor(ColorTbl[n].r, ColorTbl[n].g, ColorTbl[n].b);
}

void clsGraph2::MenuSetting() const {
    const bool on[3] = {LoadMenu, SaveMenu, PrintMenu};
    for (int i = 0; i < 3; ++i)
        if (QAction* a = sslink::MainMenus().FileItem[size_t(i)])
            a->setEnabled(on[i]);
}

int clsGraph2::HScrollMax() const {
    if (buffSize_ < 1 || t_.empty())
        return 0;
    // Ten divisions are in view at once. A last time of 2500 at 100 per division gives 25 + 1 - 10
    // = 16.
    return int(std::trunc(t_[size_t(buffSize_ - 1)] / TimeDev)) + 1 - 10;
}

void clsGraph2::ReCalc(int ch, int lFirst, int lLast, double& DtMax, double& DtMin,
                       double& DtMean) const {
    CursorLib& l = Lib();
    if (!l.tried) {
        // Set before the load, so a missing library is tried once and later calls go straight to
        // the zero results.
        l.tried = true;
        if (l.lib.load(l.name))
            l.fn = l.lib.resolve<filtcalc::CursorDataFn>("CursorData");
    }
    const auto& a = a_[ch == 0 ? 0 : 1];
    if (!l.fn || a.empty() || lFirst < 0) {
        DtMax = DtMin = DtMean = 0;
        return;
    }
    l.fn(a.data(), lFirst, lLast, int32_t(a.size() - 1), &DtMax, &DtMin, &DtMean);
}

void clsGraph2::GrpDtStre(int JkNum) {
    // The store follows the current count (a file of another count may have
    // been loaded since it was first made).
    if (grp_.buffSize != buffSize_ || grp_.a[0].size() != a_[0].size())
        Size(grp_, std::max(buffSize_, 0));
    const GraphShared& g = Graph();
    for (int ch = 0; ch < 2; ++ch) {
        const int st = g.AChStaSel[size_t(ch)][0];
        // Station -1 matches any JkNum. Channels of other stations keep what earlier calls
        // gathered, unless the resize above has blanked the store.
        if (st == JkNum || st == -1)
            grp_.a[size_t(ch)] = a_[size_t(ch)];
    }
    for (int i = 0; i < 4; ++i) {
        const int st = g.DChStaSel[size_t(i)][0];
        if (st == JkNum || st == -1)
            grp_.d[size_t(i)] = d_[size_t(i)];
    }
}

void clsGraph2::GrpDtRet() {
    if (grp_.a[0].size() != a_[0].size())
        return; // nothing gathered for this record
    a_ = grp_.a;
    d_ = grp_.d;
}

void clsGraph2::BefDataStr() {
    bef_.a = a_;
    bef_.d = d_;
    bef_.t = t_;
    bef_.buffSize = buffSize_;
    bef_.trigPos = GraphTrigPos;
    // Stops a later SetBuffSize from blanking the snapshot just taken.
    befUndim_ = false;
}

void clsGraph2::BefDataSet() {
    // The count, times and trigger position travel with the arrays, so that
    // the record put back is whole even when the count changed meanwhile.
    a_ = bef_.a;
    d_ = bef_.d;
    t_ = bef_.t;
    buffSize_ = bef_.buffSize;
    GraphTrigPos = bef_.trigPos;
}

} // namespace graph
