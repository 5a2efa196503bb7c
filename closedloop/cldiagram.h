#pragma once
// The drawing under a fully-closed page's controls: the blocks of the loop,
// the arrows between them, the summing and comparing points, and the two
// feedback paths, of which the page shows the one the amplifier has in
// force. Captions and values are the page's own labels and entries, placed
// over the blocks; this widget draws only lines and shapes.
#include <QLine>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace closedloop {

class ClosedDiagram : public QWidget {
    Q_OBJECT
  public:
    explicit ClosedDiagram(QWidget* parent);

    enum class Shape { Box, Circle, Load, Dot };
    // A block, a summing or comparing point (circle), the driven load
    // (hatched box) or a branch dot, by name; rectangles in the page's
    // coordinates (the diagram covers the page from its top left).
    void AddBlock(const QString& name, Shape shape, const QRect& r);
    QRect Block(const QString& name) const { return blocks_.value(name).rect; }
    QStringList BlockNames() const { return blocks_.keys(); }

    // A path of straight pieces through `points`, with an arrow head at its
    // end when `head`; `number` > 0 makes it a line the page switches.
    void AddPath(const QList<QPoint>& points, bool head, int number = 0);
    // The shaft between the motor and its load: two parallel lines.
    void AddShaft(const QPoint& from, const QPoint& to);

    // The straight pieces drawn now, in the page's coordinates.
    QList<QLine> Segments() const;

    void SetLineShown(int number, bool shown);
    bool LineShown(int number) const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    struct Item {
        Shape shape = Shape::Box;
        QRect rect;
    };
    struct Path {
        QList<QPoint> points;
        bool head = false;
        int number = 0;
        bool shown = true;
    };
    QMap<QString, Item> blocks_;
    QList<Path> paths_;
    QList<QLine> shafts_;
};

} // namespace closedloop
