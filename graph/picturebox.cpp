/*
 * Keeps the drawing in an off-screen image, copies it to the widget at each paint and strokes the
 * visible line controls on top, so those stay out of the image. Cls and a resize to a non-empty
 * size bring the image to the widget's size.
 */
#include "graph/picturebox.h"

#include "platform/caught.h"
#include "platform/controls.h"

#include <QPainter>

namespace graph {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    platform::SetControlKind(this, platform::ControlKind::Picture);
    Cls();
}

void PictureBox::Cls() {
    // An empty widget still gets a 1 by 1 image, because QPainter cannot paint on a null QImage.
    const QSize s = size().expandedTo(QSize(1, 1));
    if (image_.size() != s)
        image_ = QImage(s, QImage::Format_RGB32);
    image_.fill(back_);
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    platform::Caught([&] {
        QPainter p(this);
        p.drawImage(0, 0, image_);
        for (const LineCtl& l : lines) {
            if (!l.visible)
                continue;
            p.setPen(l.color);
            p.drawLine(l.line);
        }
    });
}

void PictureBox::resizeEvent(QResizeEvent*) {
    platform::Caught([&] {
        // Keep what was drawn until the owner redraws.
        if (image_.size() != size() && !size().isEmpty()) {
            QImage n(size(), QImage::Format_RGB32);
            n.fill(back_);
            QPainter p(&n);
            p.drawImage(0, 0, image_);
            image_ = n;
        }
    });
}

} // namespace graph
