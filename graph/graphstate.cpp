/*
 * Keeps the one shared state and the one hook set, each created on first call.
 */
#include "graph/graphstate.h"

namespace graph {

GraphShared& Graph() {
    static GraphShared s;
    return s;
}

GraphHooks& Hooks() {
    static GraphHooks h;
    return h;
}

void GraphSetTblReset() {
    for (GraphSetRec& r : Graph().GraphSetTbl)
        r = GraphSetRec();
}

} // namespace graph
