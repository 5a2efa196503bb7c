/*
 * Lets the user pick the current station from a list and stores the choice. Form_Load reads the
 * saved line and fills the list; Command1_Click guards Confirm, which closes the old station's
 * windows, writes the new line to file and then updates the shared state and the caption. CapHold
 * in the shared state marks a confirmation in progress and has to be cleared on each way out. An
 * entry's position in StaEntries is its station line number, so the order of the entries matters.
 */
#include "mainwin/staset.h"

#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "link/settings.h"
#include "mainwin/caption.h"
#include "mainwin/mdimain.h"
#include "mainwin/splash.h"
#include "mainwin/stachange.h"
#include "mainwin/syssave.h"
#include "platform/caught.h"
#include "platform/waitrule.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

namespace mainwin {

namespace {

const QString kStasetName = QStringLiteral("staset_frm");
constexpr int kStasetTextCount = 3;
constexpr int kType13Stations = 9;
constexpr int kEntryWidth = 5;

void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
}

// These are the types for which StaChgCase can give a case other than 0; for the others Confirm
// skips the closing step.
bool HasStationRule(int t) {
    return t == 10 || (t >= 12 && t <= 15);
}

} // namespace

staset_frm::staset_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setFixedSize(Twips(5475), Twips(2220));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Place(Label1, 720, 480, 2415, 375);
    Combo1[1] = new QComboBox(this);
    Combo1[1]->setObjectName(QStringLiteral("Combo1(1)"));
    Place(Combo1[1], 3240, 480, 1500, 300);
    for (int i = 0; i < 2; ++i) {
        Command1[i] = new QPushButton(this);
        Command1[i]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        Place(Command1[i], i == 0 ? 600 : 3120, 1200, 1695, 495);
        connect(Command1[i], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
    }
}

// Returns false only when the window texts cannot be loaded. A RunError is shown and still gives
// true, with LoadFailed set, and Form_Activate then unloads the window.
bool staset_frm::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    const QString& sysPath = sslink::Link().SysPath;
    LoadFailed = 0;
    try {
        sslink::SetFormFont(this, -1);
        // The list takes the scroll-bar colour, whatever the form font set.
        QPalette pal = Combo1[1]->palette();
        pal.setColor(QPalette::Base, palette().color(QPalette::Button));
        Combo1[1]->setPalette(pal);

        QFile f(sysPath + QStringLiteral("stafix.dat"));
        sslink::OpenForRead(f);
        s.StafixLine = sslink::NextLineOrFail(f);
        f.close();
        const int col = sslink::StafixColumn(s.AmpType);
        // The column counts from 1 and mid from 0, hence the minus one. The two characters there
        // are the line number: "03" selects entry 3, the fourth in the list.
        const int current = sslink::RoundInt(sslink::Val(s.StafixLine.mid(col - 1, 2)));

        texts.clear();
        for (int i = 0; i <= kStasetTextCount; ++i)
            texts.append(QString());
        if (!sslink::DispTextLoad(texts, QStringLiteral("4401"), QStringLiteral("45")))
            return false;
        setWindowTitle(texts[1]);
        Label1->setText(texts[2]);
        Command1[0]->setText(texts[3]);
        Command1[1]->setText(s.BtnText[3]);

        QStringList stations = sslink::ReadStationTexts(sysPath);
        if (s.AmpType == 13 && stations.size() > kType13Stations)
            stations = stations.mid(0, kType13Stations);
        StaEntries.clear();
        Combo1[1]->clear();
        for (const QString& t : stations) {
            // Each text is padded or cut to exactly five characters, and the same string goes to
            // both lists, because SelectedLine finds the line by comparing text.
            StaEntries << t.leftJustified(kEntryWidth, QLatin1Char(' '), true);
            Combo1[1]->addItem(StaEntries.last());
        }
        // The number comes from a file and may not fit the station list, so it is checked before
        // it is used as an index. An empty list fails here too.
        if (current < 0 || current >= StaEntries.size())
            throw sslink::RunError(sslink::ErrSubscript,
                                   QStringLiteral("No station line %1").arg(current));
        Combo1[1]->setCurrentIndex(Combo1[1]->findText(StaEntries[current]));
        s.CapHold = false;
    } catch (const sslink::RunError& e) {
        SettingsErrorShow(e);
        LoadFailed = 1;
    }
    return true;
}

int staset_frm::SelectedLine() const {
    if (Combo1[1]->currentIndex() < 0)
        return -1;
    // Gives the first entry with this text, so two stations whose first five characters agree both
    // yield the earlier line.
    return StaEntries.indexOf(Combo1[1]->currentText());
}

void staset_frm::Command1_Click(int index) {
    if (index == 1) {
        platform::WindowUnload(this);
        // After the unload only the shared state is touched, not a member of this window.
        sslink::Sys().CapHold = false;
        return;
    }
    sslink::SysState& s = sslink::Sys();
    // Confirm lets events run, so a second press can arrive while the first is still being
    // handled.
    if (s.CapHold)
        return; // a confirmation is already running
    s.CapHold = true;
    try {
        Confirm();
    } catch (const sslink::RunError& e) {
        s.CapHold = false;
        SettingsErrorShow(e);
        platform::WindowUnload(this);
        return;
    }
    s.CapHold = false;
}

// Carries out the change in a fixed order: close the old windows, run events, write the file,
// update the shared state. A return before the write leaves the current station as it was.
void staset_frm::Confirm() {
    sslink::SysState& s = sslink::Sys();
    int p = SelectedLine();
    if (p < 0) {
        sslink::MsgShow("9617", QString(), 48);
        return;
    }
    const QString newStation = QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'));
    if (HasStationRule(s.AmpType)) {
        // The old station's windows go while it is still current; a window
        // that stays open cancels the change.
        const QString old = QString::fromLatin1(sslink::Link().StaChar);
        // Requires both the zero return and the flag before going on.
        if (StaChgClose(old, newStation) != 0 || !s.StaChgDone)
            return;
    }
    // Events run here as after a reply, under the same rule: a press is
    // refused, a poll skips its turn (the station is changing).
    platform::RunEventsAsWait();

    // The selection may have changed while the windows closed.
    p = SelectedLine();
    if (p < 0) {
        sslink::MsgShow("9617", QString(), 48);
        return;
    }
    // Builds the new line from the stored one, so Form_Load must have read that line first.
    const QByteArray line =
        StafixLineWith(s.StafixLine, s.AmpType, QByteArray::number(p).rightJustified(2, '0'));
    // The file is written before the state: if this raises RunError, StaLineNo and StafixLine keep
    // their old values and Command1_Click shows the error.
    WriteValues(QStringLiteral("stafix.dat"), 0, line, sslink::StafixLine1Len);
    s.StaLineNo = p;
    s.StafixLine = line;
    // The index is checked at both ends because it may be negative or beyond the list; in that
    // case no alarm mark is cleared.
    if (s.StaIndex >= 0 && s.StaIndex < int(s.AlarmSeen.size()))
        s.AlarmSeen[s.StaIndex] = false;
    MainCaptionSet();
}

void staset_frm::Form_Activate() {
    // The unload waits for the event loop, so the window is not removed while its activation is
    // still being handled.
    if (LoadFailed == 1)
        QTimer::singleShot(0, this, platform::Slot([this] { platform::WindowUnload(this); }));
}

void staset_frm::Form_Unload() {
    sslink::FormHook(this);
}

void staset_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        e->accept();
        Form_Unload();
    });
}

void OpenStaset() {
    QWidget* w = sslink::OpenChild(
        kStasetName, [] { return new staset_frm; },
        [](QWidget* form) { return static_cast<staset_frm*>(form)->Form_Load(); });
    // Without a window there is nothing to give a border or the focus.
    if (!w)
        return;
    SetFixedBorder(w);
    w->setFocus();
}

} // namespace mainwin
