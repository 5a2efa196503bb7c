// The File items save and print follow a grid's first data cell: off when
// it is empty or missing, and never switched on by the grid.
#include "link/forms.h"
#include "link/stations.h"

#include <QAction>
#include <QTableWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(FileMenuByGrid, DisablesSaveAndPrintOnlyForAnEmptyGrid) {
    struct Case {
        const char* name;
        int rows, cols;
        const char* cell; // row 2, column 1; nullptr: no item there
        bool before;      // save and print enabled before
        bool after;
    } cases[] = {
        {"filled grid leaves them on", 5, 4, "100", true, true},
        {"filled grid does not switch them on", 5, 4, "100", false, false},
        {"empty cell", 5, 4, "", true, false},
        {"cell without an item", 5, 4, nullptr, true, false},
        {"grid too small to have the cell", 2, 4, nullptr, true, false},
        {"grid without column 1", 5, 1, nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction items[3];
        sslink::MainMenus().Reset();
        for (size_t i = 0; i < 3; ++i) {
            items[i].setEnabled(i == 0 || c.before);
            sslink::MainMenus().FileItem[i] = &items[i];
        }
        QWidget form;
        QTableWidget grid(c.rows, c.cols, &form);
        // A grid without the cell does not take the item: it stays ours.
        auto put = [&grid](int row, int col, const QString& text) {
            auto item = std::make_unique<QTableWidgetItem>(text);
            grid.setItem(row, col, item.get());
            if (grid.item(row, col) == item.get())
                item.release();
        };
        put(2, 0, QStringLiteral("P001"));
        if (c.cell)
            put(2, 1, QString::fromLatin1(c.cell));
        sslink::FileMenuByGrid(&form, grid);
        EXPECT_TRUE(items[0].isEnabled()) << "open is never touched";
        EXPECT_EQ(items[1].isEnabled(), c.after);
        EXPECT_EQ(items[2].isEnabled(), c.after);
    }
    sslink::MainMenus().Reset();
}

} // namespace
