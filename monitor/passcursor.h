#pragma once
// Where a poll's pass stands. A pass that gives way to what a person does
// ends after the reply under way (the wait throws past the window's
// handler); its next pass takes up the item whose reading was cut, not the
// first, so that every item keeps its turn however often a person presses.
#include <cstddef>

namespace monitor {

class PassCursor {
  public:
    // One pass over `count` items, from the item where the last pass
    // stopped, through `read(item)`: true once the item is read and shown
    // and the pass goes on, false to end the pass there (that item is read
    // first next time). A `read` that returns true leaves the window in
    // place. True when every item was read.
    template <typename Read> bool Pass(size_t count, Read&& read) {
        if (count == 0)
            return true;
        const size_t first = next_ % count;
        for (size_t k = 0; k < count; ++k) {
            const size_t item = (first + k) % count;
            if (!read(item))
                return false;
            next_ = (item + 1) % count;
        }
        return true;
    }
    // The items changed: the next pass begins with the first.
    void Restart() { next_ = 0; }

  private:
    size_t next_ = 0;
};

} // namespace monitor
