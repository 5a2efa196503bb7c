#pragma once
// What the parameter-set dialog needs of the multi-station parameter window:
// it saves station columns of that window's grid to parameter files and
// reads parameter files into them. The window implements StaSetHost; the
// dialog finds it as the loaded window "parasta_frm".
#include "files/parafile.h"
#include "link/globals.h"
#include "link/paradef.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

class QTableWidget;
class QWidget;

namespace ssfiles {

// What the amplifier's own definitions say of one parameter, as the window
// shows it: its number, name, unit and range ("min-max", the locale's
// separator); all empty for a parameter they do not define. `Def` is the
// definition itself: it brings a file's value to the parameter's places,
// and its names are those a file's record of the parameter may carry.
struct StaDefText {
    QString Unit, Range;
    QString No, Name;
    std::optional<sslink::ParaDef> Def;
};

struct StaSetHost {
    virtual ~StaSetHost() = default;

    // The window itself: the owner of the grid, handed to ParaFileSave.
    virtual QWidget* StaForm() = 0;
    // The grid. Column 0 number, 1 name, 2 unit, 3 range, column k + 3 the
    // values of station column k (1..8); rows 0 and 1 headings (station
    // text, unit name); parameter rows from row 2. The dialog reads and
    // writes its cells, row count, current cell and heading colours directly.
    virtual QTableWidget& StaGrid() = 0;
    // Height of a parameter row in pixels (the grid's own unit): a read
    // gives it to every row it fills.
    virtual int StaRowHeight() const = 0;
    // Shows the file path of the grid's current station column
    // (StaFilePath) in the window's path label.
    virtual void StaGridLabel() = 0;
    // Shows (true) or hides the grid's selection highlight.
    virtual void StaHighlight(bool on) = 0;
    // Makes (row, col) the current cell with `row` as the top row, and
    // scrolls horizontally so that `leftCol` is the leftmost column right of
    // the frozen columns 0 to 3.
    virtual void StaScrollTo(int row, int col, int leftCol) = 0;
    // What the two printouts of the window read (grid, title, column titles);
    // the print-layout choice hands it to ParaStaPrint or ParaStaPrintAll.
    virtual StaPage StaPrintPage() = 0;
    // Each parameter (index: parameter number) as the amplifier's own
    // definitions give it: a file's records are placed by their numbers
    // against these, and a column read from a file shows these texts beside
    // its values, never the file's own. RunError when the definitions cannot
    // be read.
    virtual std::vector<StaDefText> StaDefTexts() = 0;

    // The file last saved or read for station column k (1..8), and the
    // number of parameter rows the column holds. Kept in the shared state
    // unless the window keeps them elsewhere.
    virtual QString& StaFilePath(int k) { return sslink::Sys().StaFilePath[std::size_t(k - 1)]; }
    virtual int& StaParaCount(int k) { return sslink::Sys().StaParaCount[std::size_t(k - 1)]; }
};

// The records of a parameter file's bytes for a station column, with the
// decimal points of value and range as the user's locale writes them.
// False (and no records) when the bytes are not whole 70-byte records
// ending CR LF.
bool StaRecordsRead(const QByteArray& data, std::vector<ParaFileRec>& recs);

// The loaded multi-station window as a host, or nullptr.
StaSetHost* StaSetHostFind();

// Enters the parameter-set dialog and the print-layout choice in the table
// of windows; the File menu opens them for the multi-station window.
void RegisterParaSetForms();

} // namespace ssfiles
