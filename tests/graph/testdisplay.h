#pragma once
// A bare display for the graph model: the plot, the scale strip, the scale
// labels and ticks, the sampling label and the two scale boxes.
#include "graph/clsgraph2.h"
#include "graph/picturebox.h"

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <array>

class TestDisplay : public QWidget, public graph::GraphDisplay {
  public:
    explicit TestDisplay(int w = 500, int h = 300) {
        pic = new graph::PictureBox(this);
        pic->setGeometry(124, 76, w, h);
        scale = new graph::PictureBox(this);
        scale->setGeometry(0, 66, 121, h + 20);
        scale->lines.resize(24);
        trig = new QLabel(QStringLiteral("T"), this);
        trig->setGeometry(0, 0, 8, 11);
        sampling = new QLabel(this);
        for (int ch = 0; ch < 2; ++ch) {
            cmb[size_t(ch)] = new QComboBox(this);
            cmb[size_t(ch)]->setEditable(true);
            for (int d = 0; d <= 10; ++d)
                zero[size_t(ch)][size_t(d)] = new QLabel(scale);
        }
    }
    graph::PictureBox* PicGraph() override { return pic; }
    graph::PictureBox* PicScale() override { return scale; }
    QLabel* lblSampling(int i) override { return i == 2 ? sampling : nullptr; }
    QComboBox* CmbYDiv(int ch) override { return cmb[size_t(ch)]; }
    QLabel* lblChZero(int ch, int d) override { return zero[size_t(ch)][size_t(d)]; }
    void SetTickColor(int ch, int tick, QColor c) override {
        scale->lines[size_t(ch * 12 + tick)].color = c;
    }
    QLabel* lblTriggrPos() override { return trig; }
    void CursorRecalc(int) override { ++recalcs; }
    // What a graph file of mode 1 carries of the window: the two channel
    // names and the scale captions.
    QLabel* ScaleCaption(int ch) override { return caption[size_t(ch)]; }
    void FileTextsGet(graph::GraphFileTexts& t) override { t.chName = names; }
    void FileTextsPut(const graph::GraphFileTexts& t) override { names = t.chName; }
    std::array<QLabel*, 2> caption{new QLabel(this), new QLabel(this)};
    std::array<QString, 2> names;

    graph::PictureBox* pic;
    graph::PictureBox* scale;
    QLabel* trig;
    QLabel* sampling;
    std::array<QComboBox*, 2> cmb{};
    std::array<std::array<QLabel*, 11>, 2> zero{};
    int recalcs = 0;
};
