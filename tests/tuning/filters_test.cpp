// The filter pages through their windows: the resonance filter words
// unpacked into the lists and packed again on OK, the notch frequencies
// against an independent reference, the enable rules as the pages load, the
// writes only while continuous writing is on, and words the lists cannot
// show.
#include "tunfixture.h"

#include "analyser/anawin.h"
#include "link/runerror.h"
#include "mainwin/version.h"
#include "tuning/filterword.h"
#include "tuning/fltpages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>

using namespace tuning;
using sslink::Sys;

namespace {

class Filters : public tuntest::TunFixture {
  public:
    // The filter settings page from manual page 1's filter button, on the
    // cache the page read from the amplifier holding the words given in
    // entries 9 to 11 (the page open already reads again).
    fltset_frm* OpenFltset(const char* e9, const char* e10, const char* e11) {
        SetHex(9, QByteArray(e9).toUInt(nullptr, 16));
        SetHex(10, QByteArray(e10).toUInt(nullptr, 16));
        SetHex(11, QByteArray(e11).toUInt(nullptr, 16));
        return Fltset();
    }
    fltset_frm* Fltset() {
        QWidget* page = platform::WindowFind(QStringLiteral("tunman1_frm"));
        if (page)
            PageButton(page, "Command1(0)", "");
        else
            page = ManualPage(1);
        return Via<fltset_frm>(page, "Command15", "fltset_frm");
    }
    // The resonance-filter page from the filter button of the analyser
    // screen, opened from its menu item; its activation reads the amplifier.
    nfset_frm* OpenNfset(quint32 f1, quint32 f2, quint32 adapt) {
        SetHex(9, f1); // the analyser table's entries 4, 5 and 3 are the
        SetHex(10, f2); // same parameters as the tuning table's 9, 10, 11
        SetHex(11, adapt);
        analyser::RegisterAnalyserForms();
        QWidget* screen = platform::WindowFind(QStringLiteral("macana_frm"));
        if (!screen && testsupport::ChooseMenuItem(8, 0))
            screen = platform::WindowFind(QStringLiteral("macana_frm"));
        if (!screen) {
            ADD_FAILURE() << "the analyser's menu item opened no screen";
            return nullptr;
        }
        Amp().ClearLog();
        return qobject_cast<nfset_frm*>(PageButton(screen, "Command7", "nfset_frm"));
    }
    static void Ok(QWidget* w) { Press(w, "Command1(0)"); }
    static void Tick(QWidget* w, const char* box) {
        auto* b = w->findChild<QCheckBox*>(QLatin1String(box));
        ASSERT_TRUE(b && b->isEnabled() && b->isVisible()) << box;
        b->click();
    }
};

TEST(NotchTexts, MatchTheReferenceInEveryLocale) {
    QFile ref(QStringLiteral(TUNING_TEST_DIR "/notch_reference.txt"));
    ASSERT_TRUE(ref.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(ref.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kNotchCodes);
    for (const char* locale : {"C", "de_DE"}) {
        QLocale::setDefault(QLocale(QLatin1String(locale)));
        const QStringList list = NotchFreqList();
        for (const QString& l : lines) {
            const int n = l.section(' ', 0, 0).toInt();
            QString want = l.section(' ', 1, 1);
            if (QLatin1String(locale) == QLatin1String("de_DE"))
                want.replace('.', ',');
            EXPECT_EQ(list[n - 1], want) << n << " " << locale;
        }
    }
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(NotchDepthList(), QStringList({"-40", "-14", "- 8", "- 4"}));
}

TEST(FilterWords, UnpackAndPack) {
    const NotchWord w = NotchUnpack(QStringLiteral("0207"));
    EXPECT_TRUE(w.On());
    EXPECT_EQ(w.code, 7);
    EXPECT_EQ(w.depth, 2);
    EXPECT_EQ(NotchPack(u'0', 1, 5), QStringLiteral("0105"));
    EXPECT_EQ(NotchPack(u'0', 0, 31), QStringLiteral("001F"));
    EXPECT_EQ(NotchPack(u'1', 2, 3), QStringLiteral("1203"));
    // Codes the lists do not hold, and words that are none.
    for (const char* bad : {"0020", "0400", "FFFF", "", "207", "0G07"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(NotchUnpack(QLatin1String(bad)), sslink::RunError);
    }
    EXPECT_THROW(AdaptUnpack(QStringLiteral("2100")), sslink::RunError);
}

TEST_F(Filters, SettingsPageUnpacksTheCacheAndPacksItOnOk) {
    Start(10);
    struct Case {
        const char *e9, *e10, *e11;
        // Clicks on the page before OK, then the words OK builds.
        std::vector<const char*> clicks;
        int freq1, depth1; // list items picked for filter 1 (-1: leave)
        const char *w9, *w10, *w11;
    } cases[] = {
        // Filter 1 on at 900 Hz (code 5) with "-14".
        {"0000", "0000", "0010", {"Check2"}, 4, 1, "0105", "0000", "0010"},
        // 145.2 Hz (code 31) with "-40".
        {"0000", "0000", "0010", {"Check2"}, 30, 0, "001F", "0000", "0010"},
        // Every box off: the filters "0000", suppression digit 2 "0", low-pass off.
        {"0207", "021C", "1200", {"Check4", "Check3", "Check1(0)"}, -1, -1, "0000", "0000", "1010"},
        // Adaptive suppression with the hold, low-pass on.
        {"0000", "0000", "0015", {"Check4", "Check5", "Check1(0)"}, -1, -1, "0000", "0000", "0205"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.e9 << " " << c.e10 << " " << c.e11);
        fltset_frm* w = OpenFltset(c.e9, c.e10, c.e11);
        ASSERT_NE(w, nullptr);
        for (const char* n : c.clicks)
            Tick(w, n);
        if (c.freq1 >= 0)
            Choose(w->Combo3, c.freq1);
        if (c.depth1 >= 0)
            Choose(w->Combo4, c.depth1);
        if (c.clicks.size() > 1 && QLatin1String(c.clicks[1]) == QLatin1String("Check5"))
            Choose(w->Combo2, 0);
        Amp().ClearLog();
        Ok(w);
        EXPECT_EQ(Sys().TunVal[9], QLatin1String(c.w9));
        EXPECT_EQ(Sys().TunVal[10], QLatin1String(c.w10));
        EXPECT_EQ(Sys().TunVal[11], QLatin1String(c.w11));
        // Continuous writing is off: only the cache changes.
        EXPECT_TRUE(Writes().isEmpty());
        EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("fltset_frm")));
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
    }
}

TEST_F(Filters, SettingsPageShowsTheWordsAsTheListsHoldThem) {
    Start(10);
    fltset_frm* w = OpenFltset("0207", "0000", "0010");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Check2->isChecked());
    EXPECT_EQ(w->Combo3->currentIndex(), 6);
    EXPECT_EQ(w->Combo3->currentText(), QStringLiteral("642.9"));
    EXPECT_EQ(w->Combo4->currentText(), QStringLiteral("- 8"));
    // Filter 2 off: nothing picked, depth "-40", its lists disabled.
    EXPECT_FALSE(w->Check3->isChecked());
    EXPECT_EQ(w->Combo5->currentIndex(), -1);
    EXPECT_EQ(w->Combo6->currentText(), QStringLiteral("-40"));
    EXPECT_FALSE(w->Combo5->isEnabled());
    EXPECT_FALSE(w->Combo6->isEnabled());
    EXPECT_FALSE(w->Check4->isChecked());
    EXPECT_FALSE(w->Check5->isChecked());
    EXPECT_EQ(w->Combo2->currentIndex(), 0);
    EXPECT_FALSE(w->Combo2->isEnabled());
    EXPECT_FALSE(w->findChild<QCheckBox*>("Check1(0)")->isChecked()); // digit 3 "1": off
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Filters, TheRulesDecideWhatALoadedPageShowsByType) {
    // Filter 1, filter 2 and adaptive suppression all on in the amplifier.
    struct Case {
        int type;
        bool f1, f2, adapt;
        bool f2Shown;
    } cases[] = {
        {10, false, true, true, true}, // filter 1 and suppression exclude each other
        {14, false, true, true, true},
        {11, true, false, true, false}, // filter 2 and suppression, and filter 2 is hidden
        {13, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        fltset_frm* w = OpenFltset("0207", "0105", "1210");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Check2->isChecked(), c.f1);
        EXPECT_EQ(w->Check3->isChecked(), c.f2);
        EXPECT_EQ(w->Check4->isChecked(), c.adapt);
        EXPECT_EQ(!w->Combo6->isHidden(), c.f2Shown);
        // The frequency stays picked, disabled.
        EXPECT_EQ(w->Combo3->currentIndex(), 6);
        EXPECT_EQ(w->Combo3->isEnabled(), c.f1);
        // The hidden filter 2 is rebuilt all the same.
        Ok(w);
        EXPECT_EQ(Sys().TunVal[10], QLatin1String(c.f2 ? "0105" : "0000"));
        TearDown();
    }
}

TEST_F(Filters, SettingsPageRefusesMissingChoicesAndWritesOnlyOnline) {
    Start(10);
    fltset_frm* w = OpenFltset("0000", "0000", "0000");
    ASSERT_NE(w, nullptr);
    // The lists of a filter switched on have nothing chosen; the depth
    // lists and the sensitivity always show one, so their own refusals
    // ("0105", "0107", "0108") cannot be reached from the page.
    Tick(w, "Check2");
    Ok(w);
    EXPECT_EQ(boxes.Numbers(), QStringList({"0104"}));
    EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("fltset_frm")));
    Choose(w->Combo3, 0);
    Choose(w->Combo4, 3);
    Tick(w, "Check3");
    Ok(w);
    EXPECT_EQ(boxes.Numbers().last(), QStringLiteral("0106"));
    EXPECT_EQ(Sys().TunVal[9], QStringLiteral("0301")); // kept from the failed OK
    EXPECT_TRUE(Writes().isEmpty());
    Tick(w, "Check3");
    Tick(w, "Check2");
    Tick(w, "Check4");
    Press(w, "Command1(1)");

    // Online: the three words go at once, in order, and the page closes.
    Online(true);
    w = Fltset();
    ASSERT_NE(w, nullptr);
    Tick(w, "Check4");
    Choose(w->Combo2, 1);
    Amp().ClearLog();
    Ok(w);
    EXPECT_EQ(Writes(), Dns({9, 10, 11}));
    EXPECT_EQ(Param(11).raw, 0x1100u);
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("fltset_frm")));
}

TEST_F(Filters, WordsTheListsCannotShowGive0039) {
    Start(10);
    for (const char* e9 : {"0020", "0400", ""}) {
        SCOPED_TRACE(e9);
        boxes.shown.clear();
        fltset_frm* w = nullptr;
        if (*e9) {
            w = OpenFltset(e9, "0000", "0000");
        } else {
            // Entry 9 never read: the page's read fails there, after the
            // four values, the control mode and the position filters.
            Amp().PushFault({sim::FaultKind::None}, 7);
            Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
            PageButton(ManualPage(1), "Command1(0)", "");
            ASSERT_EQ(boxes.Numbers(), QStringList({"0002"}));
            ASSERT_TRUE(Sys().TunVal[9].isEmpty());
            boxes.shown.clear();
            w = Via<fltset_frm>(ManualPage(1), "Command15", "fltset_frm");
        }
        ASSERT_NE(w, nullptr); // it stays as far as it got
        EXPECT_EQ(boxes.Numbers(), QStringList({"0039"}));
        testsupport::CloseBox(w);
        QApplication::processEvents();
        ASSERT_FALSE(platform::WindowLoaded(QStringLiteral("fltset_frm")));
    }
    // The resonance-filter page meets such a word in the amplifier.
    boxes.shown.clear();
    nfset_frm* n = OpenNfset(0x0001, 0x0022, 0x0000);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(boxes.Numbers(), QStringList({"0039"}));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("0022")));
}

TEST_F(Filters, ResonancePageBuildsItsWordsFromWhatItRead) {
    struct Case {
        int type;
        quint32 f1, f2, adapt;
        std::vector<const char*> clicks;
        int freq1, depth1;
        QList<QByteArray> written; // the three words: filter 1, filter 2, adaptive
    } cases[] = {
        // Filter 1 off, switched on at 500 Hz (code 9) with "-14".
        {10, 0x0000, 0x0000, 0x0000, {"Check2"}, 8, 1, {"0109", "0000", "0000"}},
        // Read as 1203 and switched off: the first digit stays; filter 2 off is 0000.
        {12, 0x1203, 0x1203, 0x0000, {"Check2", "Check3"}, -1, -1, {"1000", "0000", "0000"}},
        // Adaptive suppression 1200 off: 1000.
        {15, 0x0000, 0x0000, 0x1200, {"Check4"}, -1, -1, {"0000", "0000", "1000"}},
        // Type 11: filter 2 hidden, read and written back from the hidden lists.
        {11, 0x0000, 0x0105, 0x0000, {}, -1, -1, {"0000", "0105", "0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        nfset_frm* w = OpenNfset(c.f1, c.f2, c.adapt);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Reads(), QList<QByteArray>({sslink::AnaNo(4), sslink::AnaNo(5), sslink::AnaNo(3)}));
        for (const char* n : c.clicks)
            Tick(w, n);
        if (c.freq1 >= 0)
            Choose(w->Combo3, c.freq1);
        if (c.depth1 >= 0)
            Choose(w->Combo4, c.depth1);
        Amp().ClearLog();
        Ok(w);
        QList<QByteArray> values;
        for (const QByteArray& f : WriteFields())
            values << f.right(4);
        EXPECT_EQ(Writes(), QList<QByteArray>({sslink::AnaNo(4), sslink::AnaNo(5), sslink::AnaNo(3)}));
        EXPECT_EQ(values, c.written);
        EXPECT_EQ(cautions, c.type == 11 ? 1 : 0);
        EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("nfset_frm")));
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
        TearDown();
    }
}

TEST_F(Filters, ResonancePageShowsTheAmplifierAgainOnEveryActivation) {
    Start(10);
    nfset_frm* w = OpenNfset(0x1203, 0x0000, 0x1200);
    ASSERT_NE(w, nullptr);
    // 1203: filter 1 on at 1500 Hz with "- 8"; 1200: suppression with the
    // hold at the second sensitivity, which turns filter 1 off again.
    EXPECT_EQ(w->Combo3->currentText(), QStringLiteral("1500"));
    EXPECT_EQ(w->Combo4->currentText(), QStringLiteral("- 8"));
    EXPECT_TRUE(w->Check4->isChecked());
    EXPECT_TRUE(w->Check5->isChecked());
    EXPECT_EQ(w->Combo2->currentIndex(), 1);
    EXPECT_FALSE(w->Check2->isChecked());
    // A change not confirmed is thrown away by the next activation.
    Tick(w, "Check4");
    EXPECT_FALSE(w->Check4->isChecked());
    Reactivate(w);
    EXPECT_TRUE(w->Check4->isChecked());
    // A missing choice stops OK after the earlier words were written: filter
    // 1 on again keeps its frequency; filter 2 switched on has none.
    Tick(w, "Check2");
    Tick(w, "Check3");
    SetHex(9, 0x0000);
    Amp().ClearLog();
    Ok(w);
    EXPECT_EQ(boxes.Numbers().last(), QStringLiteral("0106"));
    EXPECT_EQ(Writes(), QList<QByteArray>({sslink::AnaNo(4)}));
    EXPECT_EQ(Param(9).raw, 0x1203u);
    // A read that fails closes the page after the link's message.
    boxes.shown.clear();
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    Reactivate(w);
    EXPECT_EQ(boxes.Numbers(), QStringList({"0002"}));
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("nfset_frm")));
}

TEST_F(Filters, HiddenKeyShowsFilterTwoOnUnitTypesAfterTheBlockCheck) {
    struct Case {
        int type;
        quint32 block;
        QStringList msgs;
        bool shown;
    } cases[] = {{11, 0x000B, {"0118"}, true}, {13, 0x000C, {}, true}, {10, 0x0000, {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        fltset_frm* w = OpenFltset("0000", "0000", "0000");
        ASSERT_NE(w, nullptr);
        SetHex(1, c.block); // the block setting the key's check reads
        EXPECT_EQ(!w->Combo6->isHidden(), c.type == 10);
        const QKeyCombination k = sslink::HiddenKey();
        KeyAt(w, k); // the page sees keys first
        EXPECT_EQ(boxes.Numbers(), c.msgs);
        EXPECT_EQ(!w->Combo6->isHidden(), c.shown);
        EXPECT_EQ(!w->Picture5->isHidden(), c.shown);
        TearDown();
    }
}

} // namespace
