#pragma once
// The messages of an interference session, and the person who answers the
// questions: No where a box offers it, else OK (Cancel when asked to), the
// way a person goes on with the work. With `onScreen` the box is shown for
// real and answered with one key or one click delivered through the
// application from within the box's own event loop, preferably while a poll
// waits behind it; it must go within two poll ticks. The program's own modal
// windows are answered with Escape (or their frame's close) likewise.
#include "interference_observe.h"

#include "platform/msgbox.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace itest {

struct Shown {
    QString number;
    By by = By::Nobody;
};

class Boxes : public QObject, public platform::MessagePresenter {
  public:
    Boxes();
    ~Boxes() override;
    int Present(const platform::MessageRequest& m) override;
    void Note(const platform::MessageRequest& m) override;
    // A modal window shown: the person looks at it until it has gone.
    bool eventFilter(QObject* o, QEvent* e) override;

    QStringList Numbers(bool driverOnly) const;
    void Clear();

    Observer* observer = nullptr; // the session's
    bool cancel = false;   // Cancel where a box offers it
    bool onScreen = false; // real boxes, answered by the person
    bool preferTick = false; // answer while a poll waits, where one comes
    std::function<QString()> watched;
    std::vector<Shown> shown;
    std::map<int, int> notesAtWait; // busy notes by the wait they came in
    QStringList afterGone, errors, notes;
    std::vector<std::string> problems;

  private:
    struct Asked {
        QString number;
        int answer;
        QPointer<QWidget> box;
        int tries = 0;
        int answeredTick = -1;
        int sinceAnswer = 0;
        bool reported = false;
    };
    int Choice(const platform::MessageRequest& m) const;
    void Tick();
    bool MayAnswerNow(Asked& a);
    void Answer(Asked& a);
    void Follow(Asked& a);

    std::vector<std::unique_ptr<Asked>> asked_; // boxes up, innermost last
    Asked dialog_;                             // the program's modal window up
    QTimer timer_; // runs while a modal window is up
    int keyTurn_ = 0;
};

} // namespace itest
