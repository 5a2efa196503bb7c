#pragma once
// Which window of the palette / pin assignment pair is closing, so that the
// other one neither asks again nor closes it a second time.
namespace devassign {
struct PairClosing {
    bool palette = false;
    bool pinWindow = false;
};
PairClosing& Closing();
} // namespace devassign
