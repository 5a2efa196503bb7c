#pragma once
// Where a poll's pass stands. A pass that gives way to what a person does
// ends after the reply under way (the wait throws past the window's
// handler); its next pass takes up the item whose reading was cut, not the
// first, so that every item keeps its turn however often a person presses.
#include <algorithm>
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

// The words a signal display reads of its inputs or of its outputs.
struct WordRange {
    int first = 1, last = 0;
    size_t Count() const { return size_t(std::max(0, last - first + 1)); }
};

// One pass of a signal display over the words of its inputs, then of its
// outputs, through `read(output, w, show)`: true once word `w` is read
// (and shown where `show`), false to end the pass. The first pass after
// opening only primes: the first word of each, nothing shown (`primed` is
// set once an output word was read). True when the pass went through.
template <typename Read>
bool SignalPass(PassCursor& cursor, bool& primed, WordRange in, WordRange out, Read&& read) {
    if (!primed) {
        if (in.Count() > 0 && !read(false, in.first, false))
            return false;
        if (out.Count() == 0)
            return true;
        if (!read(true, out.first, false))
            return false;
        primed = true;
        return true;
    }
    // The inputs' words, then the outputs', from where the last pass stopped.
    const size_t ins = in.Count();
    return cursor.Pass(ins + out.Count(), [&](size_t i) {
        const bool output = i >= ins;
        return read(output, (output ? out : in).first + int(output ? i - ins : i), true);
    });
}

} // namespace monitor
