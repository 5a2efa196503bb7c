#pragma once
// An animation control: plays a silent clip from a file (open, play, stop,
// close) in a label-like area. It plays the clips a plain animation control
// plays: AVI files of uncompressed 24-bit frames, looped.
#include <QImage>
#include <QLabel>
#include <QString>

#include <vector>

class QTimer;

namespace platform {

// The frames of an uncompressed 24-bit AVI, top row first. False (and
// `error` says why) for a file that is missing, damaged or of another kind;
// `frames` is then left empty.
bool ReadAviFrames(const QString& path, std::vector<QImage>& frames, int& frameMs,
                   QString* error = nullptr);

class Animation : public QLabel {
    Q_OBJECT
  public:
    explicit Animation(QWidget* parent = nullptr);

    // Loads the clip; false (and the control shows nothing) when it cannot.
    bool Open(const QString& path, QString* error = nullptr);
    void Play();
    void Stop();  // holds the frame shown
    void Close(); // shows nothing
    bool IsOpen() const { return !frames_.empty(); }
    bool IsPlaying() const;
    int Frame() const { return frame_; }
    int FrameCount() const { return int(frames_.size()); }

  private:
    void Show(int frame);
    std::vector<QImage> frames_;
    int frame_ = 0;
    int frameMs_ = 100;
    QTimer* timer_;
};

} // namespace platform
