// Every tuning page and dialog opened as the program opens it: the tuning
// item of the parameter menu picks the page by the amplifier's tuning mode
// on types 10 to 15, and each page's buttons open their dialogs (the
// variable-gain ones on the unit types behind the hidden key).
#include "tunfixture.h"

#include "mainwin/version.h"

#include "tuning/tunman.h"
#include "tuning/tunreal.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>

using namespace tuning;
using sslink::Sys;

namespace {

class TuningMenu : public tuntest::TunFixture {
  public:
    // Clicks `button` of `page` and returns the tuning windows it opened.
    QStringList Press(QWidget* page, const char* button) {
        const QStringList before = Opened();
        page->findChild<QPushButton*>(QLatin1String(button))->click();
        QStringList added;
        for (const QString& n : Opened())
            if (!before.contains(n))
                added << n;
        return added;
    }
};

TEST_F(TuningMenu, EveryPageAndDialogOpensFromTheProgramsMenu) {
    struct Page {
        const char* page;
        quint32 tenWord, unitWord; // tuning-mode words on types 10/12/14/15 and 11/13
    } pages[] = {{"tunreal_frm", 0x010C, 0x0001},
                 {"tunman1_frm", 0x030C, 0x0004},
                 {"tunman2_frm", 0x040C, 0x0002}};
    for (int type = 10; type <= 15; ++type) {
        const bool unit = type == 11 || type == 13;
        const bool cmdFilter = type == 10 || type == 12 || type == 15;
        for (const Page& pg : pages) {
            SCOPED_TRACE(testing::Message() << "type " << type << " " << pg.page);
            Start(type);
            SetHex(24, 0x0000); // position control: the position command filter
            QWidget* page = OpenTuningPage(unit ? pg.unitWord : pg.tenWord);
            ASSERT_NE(page, nullptr);
            ASSERT_EQ(platform::WindowName(page), QLatin1String(pg.page));
            const bool auto2 = QLatin1String(pg.page) == QLatin1String("tunreal_frm");
            const char* writePage = auto2                                              ? "ampprwrtrl2_frm"
                                    : QLatin1String(pg.page) == QLatin1String("tunman1_frm") ? "ampprwrtmn12_frm"
                                                                                             : "ampprwrtmn22_frm";
            EXPECT_EQ(Press(page, "Command8"), QStringList({writePage}));
            EXPECT_EQ(Press(page, "Command11"), QStringList({"ampprmoni2_frm"}));
            EXPECT_EQ(Press(page, "Command15"), QStringList({"fltset_frm"}));
            EXPECT_EQ(page->findChild<QPushButton*>("Command14")->isEnabled(), cmdFilter);
            if (cmdFilter) {
                EXPECT_EQ(Press(page, "Command14"), QStringList({"comflt1_frm"}));
            }
            if (auto2) {
                EXPECT_EQ(Press(page, "Command6"), QStringList({"tungain_frm"}));
            } else {
                // The unit types offer the variable gain behind the hidden key.
                if (unit) {
                    const QKeyCombination k = sslink::HiddenKey();
                    KeyAt(page, k); // the page sees keys first
                }
                auto* check = page->findChild<QCheckBox*>("Check1");
                ASSERT_FALSE(check->isHidden());
                check->click();
                const char* varWrite = QLatin1String(pg.page) == QLatin1String("tunman1_frm")
                                           ? "ampprwrtmn11_frm"
                                           : "ampprwrtmn21_frm";
                EXPECT_EQ(Press(page, "Command8"), QStringList({varWrite}));
                EXPECT_EQ(Press(page, "Command11"), QStringList({"ampprmoni1_frm"}));
                EXPECT_EQ(Press(page, "Command2"), QStringList({"chggainset_frm"}));
            }
            // A verify that finds a difference lists it.
            Sys().TunVal[9] = QStringLiteral("0105");
            EXPECT_EQ(Press(page, "Command10"), QStringList({"fuicchi_frm"}));
            TearDown();
        }
    }
}

TEST_F(TuningMenu, TheAnalysersResonancePageIsInTheTableOfWindows) {
    Start(12);
    QWidget* w = sslink::FormShow(QStringLiteral("nfset_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Resonance Filter"));
    EXPECT_EQ(Reads().size(), 3); // its activation reads the three words
}

} // namespace
