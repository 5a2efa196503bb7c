// What the program remembers for one amplifier kind meets a change of the
// settings as a user makes it (Setup > System Setting, a kind chosen, Save):
// the high-speed monitor's chosen items stay for the same type and variant
// and are gone for another, where they would name the wrong items.
#include "programrun.h"

#include "mainwin/sysset.h"
#include "monitor/highmoni_frm.h"
#include "ondialog.h"
#include "platform/windows.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using apptest::ProgramRun;

monitor::highmoni_frm* OpenHighSpeed(ProgramRun& run) {
    const auto opened = run.Open({3, 1, {}});
    return opened.isEmpty() ? nullptr : qobject_cast<monitor::highmoni_frm*>(opened[0].data());
}

QStringList Names(const monitor::highmoni_frm& w) {
    QStringList n;
    for (QLabel* l : w.Label2)
        n << l->text();
    return n;
}

// The system setting window: the kind entry `kind` chosen with the keys
// of its focused list, then Save.
void SaveSettings(ProgramRun& run, const QString& kind) {
    const auto opened = run.Open({2, 0, {}});
    ASSERT_EQ(opened.size(), 1);
    auto* w = qobject_cast<mainwin::sysset_frm*>(opened[0].data());
    ASSERT_TRUE(w);
    QComboBox* kinds = w->Combo1[0];
    const int want = kinds->findText(kind);
    ASSERT_GE(want, 0) << kind.toStdString();
    kinds->setFocus();
    while (kinds->currentIndex() != want) {
        const int before = kinds->currentIndex();
        QTest::keyClick(kinds, before < want ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_NE(kinds->currentIndex(), before);
    }
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);
    ProgramRun::Settle();
    ASSERT_FALSE(platform::WindowLoaded(QStringLiteral("sysset_frm")));
}

TEST(KindChange, HighSpeedChoiceStaysForTheSameKindOnly) {
    ProgramRun run({1});
    QString why;
    ASSERT_TRUE(run.Start(&why)) << why.toStdString();
    monitor::highmoni_frm* page = OpenHighSpeed(run);
    ASSERT_TRUE(page);
    testsupport::OnDialog<monitor::highsel_frm>(
        QStringLiteral("highsel_frm"), [](monitor::highsel_frm* d) {
            d->List1->item(0)->setSelected(true);
            d->List1->item(2)->setSelected(true);
            QTest::mouseClick(d->Command1[0], Qt::LeftButton);
        });
    QTest::mouseClick(page->Command1[0], Qt::LeftButton);
    ProgramRun::Settle();
    const QStringList chosen = Names(*page);
    ASSERT_FALSE(chosen[0].isEmpty());
    ASSERT_FALSE(chosen[1].isEmpty());
    QTest::mouseClick(page->Command1[2], Qt::LeftButton);
    ProgramRun::Settle();

    // Saved again for the same type and variant: the choice is still there.
    SaveSettings(run, QStringLiteral("DV1 Basic"));
    page = OpenHighSpeed(run);
    ASSERT_TRUE(page);
    EXPECT_EQ(Names(*page), chosen);
    QTest::mouseClick(page->Command1[2], Qt::LeftButton);
    ProgramRun::Settle();

    // Another type that shares the monitor's slot: nothing of type 1's
    // items is shown over type 5's values, nothing is polled.
    SaveSettings(run, QStringLiteral("DV3 Linear"));
    page = OpenHighSpeed(run);
    ASSERT_TRUE(page);
    EXPECT_EQ(Names(*page), QStringList(4, QString()));
    EXPECT_FALSE(page->Timer1->isActive());
    EXPECT_FALSE(page->Command1[1]->isEnabled());
}

} // namespace
