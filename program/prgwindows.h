#pragma once
// What the language and the store need of the program windows: the 17
// editors (programs 1 to 16 and the read-only view, index 16) with their
// error lists and check buttons, and the program data window's step counts
// and file label. The windows implement it; without windows an in-memory
// host keeps the same state, so the store works (and is tested) headless.
#include <QString>
#include <QStringList>

#include <array>

namespace ssprog {

constexpr int PrgEditCount = 17;

class PrgWinHost {
  public:
    virtual ~PrgWinHost() = default;
    virtual bool IsOpen(int p) const = 0;
    // Opens editor p; it shows the committed text of its program.
    virtual void Open(int p) = 0;
    virtual void ErrListClear(int p) = 0;
    virtual void ErrListAdd(int p, const QString& entry) = 0;
    // The editor's check button: enabled while its text holds unchecked changes.
    virtual bool CheckEnabled(int p) const = 0;
    virtual void SetCheckEnabled(int p, bool on) = 0;
    virtual QString Text(int p) const = 0;
    virtual void SetText(int p, const QString& text) = 0;
    // Shows the error list with the caret on the first error line.
    virtual void ErrListShow(int p) = 0;
    virtual void LineNoShow(int p) = 0;
    // The program data window shows its used and free step counts again.
    virtual void StepCountsShow() = 0;
    // Caption of the program data window's file label.
    virtual QString FileLabel() const = 0;
};

// Editors and labels kept in memory.
class PrgWinMemory : public PrgWinHost {
  public:
    struct Editor {
        bool open = false;
        QString text;
        bool checkOn = false;
        QStringList errList;
        int errShown = 0; // times the error list was shown
    };
    std::array<Editor, PrgEditCount> ed{};
    int stepShows = 0;
    QString fileLabel;

    bool IsOpen(int p) const override;
    void Open(int p) override;
    void ErrListClear(int p) override;
    void ErrListAdd(int p, const QString& entry) override;
    bool CheckEnabled(int p) const override;
    void SetCheckEnabled(int p, bool on) override;
    QString Text(int p) const override;
    void SetText(int p, const QString& text) override;
    void ErrListShow(int p) override;
    void LineNoShow(int) override {}
    void StepCountsShow() override { ++stepShows; }
    QString FileLabel() const override { return fileLabel; }

  private:
    bool Valid(int p) const { return p >= 0 && p < PrgEditCount; }
};

// The host in use (an in-memory one until the windows install theirs).
PrgWinHost& PrgWin();
// Installs `h` (nullptr restores the in-memory host). Not owned.
void SetPrgWin(PrgWinHost* h);
// The installed host, or nullptr while the in-memory one serves.
PrgWinHost* PrgWinInstalled();

} // namespace ssprog
