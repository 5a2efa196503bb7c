// The main window's caption on the types whose frames carry a station, after
// the start and again after the multi-station parameters (which address every
// station in turn) have closed: each station field once, the unit's field
// with the unit's station and the axis field with the station in use.
#include "programrun.h"

#include "mainwin/mdimain.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

using apptest::Kind;
using apptest::ProgramRun;

TEST(StationCaption, EachStationFieldOnceWithTheStationItShows) {
    const struct {
        Kind kind;
        const char* ending; // after the title
        int fields;
    } cases[] = {
        {Kind{7, 0}, "    [00Sta]", 1},
        {Kind{12, 0}, "    Unit[00Sta]    Axis[00Sta]", 2},
        // The program at station 1, the unit at station 0.
        {Kind{12, 0, true}, "    Unit[00Sta]    Axis[01Sta]", 2},
        {Kind{13, 0, true}, "    Unit[00Sta]    Axis[01Sta]", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.Name().toStdString());
        ProgramRun run(c.kind);
        QString why;
        ASSERT_TRUE(run.Start(&why)) << why.toStdString();
        const auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            const std::string title = run.Main()->windowTitle().toStdString();
            EXPECT_TRUE(title.ends_with(c.ending)) << title;
            EXPECT_EQ(run.Main()->windowTitle().count(QLatin1String("Sta]")), c.fields) << title;
        };
        check("after the start");
        QAction* multi = run.Main()->Item(6, 5);
        ASSERT_TRUE(multi && multi->isEnabled()) << "Parameters > Multi-Station Parameters";
        ASSERT_FALSE(run.Open({6, 5, {}}).isEmpty());
        run.CloseChildren();
        check("after the multi-station parameters");
    }
}

} // namespace
