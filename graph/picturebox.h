#pragma once
// A drawing surface with its own picture: drawing goes into the picture,
// which is shown at the next paint, so a redraw costs one repaint. Lines
// placed on it as controls (the scale ticks) are drawn over the picture.
#include <QColor>
#include <QImage>
#include <QLine>
#include <QWidget>

#include <vector>

namespace graph {

class PictureBox : public QWidget {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Clears the picture to the back colour (and sizes it to the widget).
    void Cls();
    QImage& Image() { return image_; }
    void SetBackColor(QColor c) { back_ = c; }
    QColor BackColor() const { return back_; }

    struct LineCtl {
        QLine line;
        QColor color = Qt::black;
        bool visible = true;
    };
    std::vector<LineCtl> lines; // line controls on this surface

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    QImage image_;
    QColor back_ = Qt::black;
};

} // namespace graph
