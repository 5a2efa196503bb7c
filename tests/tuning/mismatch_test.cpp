// The verify's mismatch list through its window: opened by a tuning page's
// verify button, one row per differing parameter with its name, the
// amplifier's value read again and the PC's, by amplifier type.
#include "tunfixture.h"

#include "tuning/mismatch.h"
#include "tuning/tunman.h"
#include "tuning/tunreal.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace tuning;
using sslink::Sys;

namespace {

class Mismatch : public tuntest::TunFixture {
  public:
    static QStringList Rows(fuicchi_frm* w) {
        QStringList r;
        for (int i = 0; i < fuicchi_frm::kRows; ++i) {
            const QString name = w->L(QStringLiteral("Label7(%1)").arg(i))->text();
            const QString amp = w->L(QStringLiteral("Label8(%1)").arg(i))->text();
            const QString pc = w->L(QStringLiteral("Label9(%1)").arg(i))->text();
            r << (name + '|' + amp + '|' + pc);
        }
        while (!r.isEmpty() && r.last() == QLatin1String("||"))
            r.removeLast();
        return r;
    }
};

TEST_F(Mismatch, AVerifyListsWhatDiffersByType) {
    struct Case {
        int type;
        quint32 mode; // the tuning-mode word: manual mode 1 or auto tuning
        QStringList rows;
    } cases[] = {
        // Manual page of type 10: a gain and the position command filter.
        {10, 0x030C, {"No.3 Model loop gain|44|37", "No.7 Position command filter|5|0"}},
        // Auto page of type 13: the response setting (entry 25).
        {13, 0x0003, {"No.1 Response level setting|000A|000C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        QWidget* page = OpenTuningPage(c.mode);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(platform::WindowName(page),
                  QLatin1String(c.type == 10 ? "tunman1_frm" : "tunreal_frm"));
        if (c.type == 10) {
            SetDec(3, 0, 44);
            SetDec(19, 0, 5);
        } else {
            SetHex(25, 0x000A);
        }
        page->findChild<QPushButton*>("Command10")->click();
        auto* w = Find<fuicchi_frm>("fuicchi_frm");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Rows(w), c.rows);
        EXPECT_EQ(boxes.Numbers(), QStringList({"0098"})) << Opened().join(',').toStdString();
        TearDown();
    }
}

TEST_F(Mismatch, TwoEntriesOfOneNumberAreNamedByTheEarlier) {
    // A tuning table in which speed gain 1 carries position gain 2's
    // number: both rows of the verify read that one parameter, and each is
    // named by the entry that comes first in the list's order.
    {
        QFile f(folder.File("paratun.dat"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray table = f.readAll();
        const qsizetype at = table.indexOf("TUN05    5 ");
        ASSERT_GE(at, 0);
        table[at + 9] = '4';
        folder.Write("paratun.dat", table);
    }
    Start(10);
    ASSERT_EQ(No(5), No(4));
    QWidget* page = OpenTuningPage(ManualWord(2));
    ASSERT_NE(page, nullptr);
    SetDec(4, 0, 36); // the page read 35
    Amp().ClearLog();
    auto* w = qobject_cast<fuicchi_frm*>(PageButton(page, "Command10", "fuicchi_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Rows(w),
              QStringList({"No.4 Position loop gain|36|35", "No.4 Position loop gain|36|35"}));
    EXPECT_EQ(boxes.Numbers(), QStringList({"0098"}));
    // One read per listed row after the verify's own.
    const QList<QByteArray> reads = Reads();
    EXPECT_EQ(reads.mid(reads.size() - 2), Dns({4, 4}));
    w->findChild<QPushButton*>("Command1(0)")->click();
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("fuicchi_frm")));
}

} // namespace
