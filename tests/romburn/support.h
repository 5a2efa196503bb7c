#pragma once
// Shared pieces of the firmware-tool tests: a temporary working folder with
// the fixture files, a scripted message-box presenter and S-record helpers.
#include "tools/romburn/common.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <string>
#include <vector>

namespace rbtest {

QString DataDir();
QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

// A record with its count and sum: kind '0'..'9', address, data.
QString Rec(char kind, uint32_t addr, const QByteArray& data);

// Image made by srec_cat from an S-record file (fill 0xFF from `from`).
QByteArray SrecCatImage(const QString& source, uint32_t from = 0);

struct ShownBox {
    QString body, title;
    romburn::MsgIcon icon;
    romburn::MsgButtons buttons;
};

// Answers boxes from a script; every box shown is recorded.
class ScriptedPresenter : public romburn::MsgPresenter {
public:
    ScriptedPresenter() { romburn::SetPresenter(this); }
    ~ScriptedPresenter() override { romburn::SetPresenter(nullptr); }
    romburn::MsgResult Show(const QString& body, const QString& title, romburn::MsgIcon icon,
                            romburn::MsgButtons buttons) override;
    void Answer(romburn::MsgResult r) { script.push_back(r); }
    // Text of the boxes shown, one per entry, for failure output.
    std::string Dump() const;

    std::deque<romburn::MsgResult> script;
    std::vector<ShownBox> shown;
};

// A fresh working folder holding copies of the fixtures, and module state
// reset; settings go to a file inside it.
struct Workspace {
    Workspace();
    ~Workspace();
    QString Path(const QString& name) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
};

// The simulated target's flash as bytes, for comparing with an image.
inline QByteArray Bytes(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

} // namespace rbtest
