// The records of a parameter definition file and the one choice among the
// alternative records of types 1, 2, 3 and 8, which the parameter pages and
// the ranges of ParaDefGet share.
#include "link/paradef.h"

#include <gtest/gtest.h>

namespace {

using namespace sslink;

TEST(ParaDefChoice, RecordsServeTheirClassAndMode) {
    EXPECT_TRUE(DefQualifies(1, "5N", "N", ""));
    EXPECT_FALSE(DefQualifies(1, "5S", "N", ""));
    EXPECT_TRUE(DefQualifies(3, "5NP", "N", "P"));
    EXPECT_FALSE(DefQualifies(3, "5NR", "N", "P"));
    EXPECT_TRUE(DefQualifies(8, "5SR", "N", "R"));
    EXPECT_TRUE(DefQualifies(10, "5", "N", "P"));
}

ParaDefRec Def(const char* no, const char* range) {
    return {QString::fromLatin1(no).leftJustified(6), QStringLiteral("name"), QString(),
            QString::fromLatin1(range).leftJustified(13), QStringLiteral("0")};
}

// One entry per parameter whatever class or mode is known: the record shown
// serves them, a value must meet every record that may be the one. Before,
// the lists passed over a limited number of records one by one, so a class
// no record named, or none known, gave parameter 6 the second record of 5.
TEST(ParaDefChoice, AlternativesGiveOneDefinitionPerParameter) {
    const std::vector<ParaDefRec> type3 = {
        Def("3NSPR", "1-2000"), Def("4NP", "1-1000"), Def("4NR", "0-100"),
        Def("4SP", "1-500"),    Def("4SR", "0-50"),   Def("5NPR", "20-50000"),
        Def("5SPR", "20-8000"), Def("6NSPR", "20-20000"),
    };
    struct Case {
        int type;
        const char *cls, *mode;
        const char* shown4; // number field of parameter 4's record
        QStringList ranges4;
        const char* range5;
    } cases[] = {
        {3, "N", "P", "4NP", {"1-1000"}, "20-50000"},
        {3, "S", "R", "4SR", {"0-50"}, "20-8000"},
        {3, "S", "", "4SP", {"1-500", "0-50"}, "20-8000"},     // mode not known
        {3, "", "P", "4NP", {"1-1000", "1-500"}, "20-50000"}, // no class
        {3, "X", "P", "4NP", {"1-1000", "0-100", "1-500", "0-50"}, "20-50000"}, // none serves
        {8, "N", "R", "4NR", {"0-100", "0-50"}, "20-50000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " class " + c.cls +
                     " mode " + c.mode);
        const std::vector<ParaDef> d = ParaDefChoose(c.type, type3, c.cls, c.mode);
        ASSERT_EQ(d.size(), 4u) << "parameters 3 to 6";
        EXPECT_EQ(d[1].Rec.DefNo.trimmed(), c.shown4);
        EXPECT_EQ(d[1].Ranges, c.ranges4);
        EXPECT_EQ(d[2].Rec.DefRange.trimmed(), c.range5);
        EXPECT_EQ(d[3].Rec.DefNo.trimmed(), "6NSPR");
        EXPECT_EQ(ParaDefOf(d, 3, 6), &d[3]);
        EXPECT_EQ(ParaDefOf(d, 3, 7), nullptr);
        EXPECT_EQ(ParaDefOf(d, 3, 2), nullptr);
    }
    // The newer types have no alternatives: every record is a parameter.
    EXPECT_EQ(ParaDefChoose(14, type3, "N", "P").size(), type3.size());
}

} // namespace
