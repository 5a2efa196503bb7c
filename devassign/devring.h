#pragma once
// The red ring that marks a device delivered to a slot (or, on type 14, to
// a pin): a circle with a red border two pixels wide and no fill, laid over
// the middle of its cell. It takes no clicks, so the cell below it does.
#include "platform/caught.h"
#include <QPainter>
#include <QWidget>

namespace devassign {

class DevRing : public QWidget {
  public:
    explicit DevRing(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        platform::Caught([&] {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(255, 0, 0), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        });
    }
};

} // namespace devassign
