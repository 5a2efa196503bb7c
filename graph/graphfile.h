#pragma once
// The graph file ("*.gpf"): one record with the settings and texts it was
// taken under, as text lines. Mode 0 (the graph window, "GRAPH2_FILE") and
// mode 1 (the simulation's graph window, "MSIM_GRAPH_FILE"). These routines
// only turn a record into bytes and bytes into a record; the model commits a
// record read whole.
#include "graph/clsgraph2.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace graph {

struct GraphFileData {
    int ampType = 10;
    GraphFileTexts texts;
    bool trigUp = true, trigLev = false;
    int trigSrc = -1, trigPos = -1, graphTrigPos = -1;
    double trigLevVal = 0;
    std::array<int, 2> aSel{-1, -1};
    std::array<int, 4> dSel{-1, -1, -1, -1};
    std::array<QString, 2> sclCaption;   // LblChScl
    std::array<QStringList, 2> yDivList; // the entries of CmbYDiv
    std::vector<double> t;
    std::array<std::vector<double>, 2> a;
    std::array<std::vector<qint16>, 4> d;
    int Count() const { return int(t.size()); }
};

// The file's bytes (Latin-1, CR LF). Station lines are written for types 12
// and 13.
QByteArray GraphFileFormat(const GraphFileData& f, const QString& fileId, int mode);

enum class GraphFileStatus {
    Ok,
    NotThisKind, // another identifier: "0039" as a read error (`number`, `detail`)
    OtherType,   // saved for another amplifier type: "0120"
    ReadError,   // "0039" with the error number and the reason (`number`, `detail`)
};

// Reads a whole file. `ampType` is the program's type: a file of another
// type is refused, and it decides whether station lines are read. Nothing of
// `out` is to be used unless the status is Ok.
GraphFileStatus GraphFileParse(const QByteArray& bytes, const QString& fileId, int mode,
                               int ampType, GraphFileData& out, int& number, QString& detail);

// A real as the file writes it: "." as the decimal point, at most 15
// significant digits, exponent form (1.5E-07) for very large and very small
// magnitudes.
QByteArray FileReal(double v);

} // namespace graph
