#pragma once
// The control loop of a manual tuning page drawn as a block diagram: the
// forward path from the command through the command filter, the position
// and speed controllers and the filter to the load, one row of widgets laid
// out left to right, with the arrows between them, the summing points and
// the two feedback lines painted underneath.
#include <QFrame>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;

namespace tuning {

// A summing point of the loop: a circle with "+" at its input and "-" at
// its feedback.
class SumPoint : public QWidget {
    Q_OBJECT
  public:
    explicit SumPoint(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* e) override;
};

// A block of the diagram: a framed grid in which each gain takes two rows,
// its name above its short name, box, up/down and unit.
class LoopBlock : public QFrame {
    Q_OBJECT
  public:
    explicit LoopBlock(QWidget* parent = nullptr);
    // Adds one gain; `upDown` may be null (the load inertia ratio has none).
    void AddGain(QLabel* name, QLabel* shortName, QWidget* box, QWidget* upDown, QLabel* unit);

  private:
    QGridLayout* grid_;
    int rows_ = 0;
};

class LoopDiagram : public QWidget {
    Q_OBJECT
  public:
    explicit LoopDiagram(QWidget* parent = nullptr);
    // Appends the next widget of the forward path (it becomes a child).
    void Add(QWidget* w);
    // The two summing points the speed and the position feedback enter.
    void SetFeedback(SumPoint* speedSum, SumPoint* positionSum);

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    std::vector<QWidget*> chain_;
    SumPoint* speedSum_ = nullptr;
    SumPoint* positionSum_ = nullptr;
};

} // namespace tuning
