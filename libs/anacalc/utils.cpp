// Cutting, joining and splitting records; differences, signs and the plain
// real product. These read headers directly and report their own few faults:
// 100 with the failure output [0, 0], or 4 with nothing written. A header
// that would make a record larger than the record limit counts as a bad
// argument as well: the caller's array cannot hold it.
#include "internal.h"

#include <cstring>

namespace anacalc {

namespace {

int32_t badArgs(double* out) {
    out[0] = 0.0;
    out[1] = 0.0;
    return kBadArgs;
}

// The 64-bit parameters keep the product of two header values from overflowing. A negative
// dimension can pass, so callers check signs themselves.
inline bool fits(int64_t rows, int64_t cols) { return 2 + rows * cols <= kMaxRecord; }

} // namespace

int32_t copy(double* dst, double* src) {
    // Multiplying as doubles and testing before the integer conversion keeps huge header values
    // from overflowing it.
    const double prod = src[0] * src[1];
    if (prod >= double(kMaxRecord - 1))
        return kTooLarge;  // the source cannot be a record: copy nothing
    // A NaN product copies nothing yet returns success; a zero product copies just the two header
    // elements.
    const int64_t n = (prod != prod) ? 0 : int64_t(prod) + 2;
    if (n > 0)
        std::memmove(dst, src, sizeof(double) * size_t(n));
    return kOk;
}

// Appends rows start to end of b, counted from 1 and inclusive, below a. With a 2 x 3, b 4 x 3 and
// rows 2 to 3, six values are kept and six are copied from offset 3 of b's data. An a with no rows
// is accepted if its column count matches. out may be a, but not b, whose data a's rows would
// overwrite first.
int32_t apndRow(double* out, double* a, double* b, int32_t start, int32_t end) {
    const int32_t ra = hdr(a[0]), ca = hdr(a[1]), rb = hdr(b[0]), cb = hdr(b[1]);
    if (cb != ca || cb <= 0 || ra < 0 || start < 1 || end < start || end > rb)
        return badArgs(out);
    const int64_t add = int64_t(end) - start + 1;
    if (!fits(ra + add, cb) || !fits(rb, cb))
        return badArgs(out);
    const int64_t na = int64_t(ra) * ca;
    out[0] = double(ra + add);
    out[1] = double(cb);
    if (out != a)
        std::memmove(out + 2, a + 2, sizeof(double) * size_t(na));
    std::memmove(out + 2 + na, b + 2 + int64_t(start - 1) * cb, sizeof(double) * size_t(add * cb));
    return kOk;
}

// Each row grows from ca to c values, so out must not be a when there are several rows: the
// columns added to the first row would land on a's second row before it is read.
int32_t apndColumn(double* out, double* a, double* b, int32_t start, int32_t end) {
    const int32_t ra = hdr(a[0]), ca = hdr(a[1]), rb = hdr(b[0]), cb = hdr(b[1]);
    if (rb != ra || rb <= 0 || ca < 0 || start < 1 || end < start || end > cb)
        return badArgs(out);
    const int64_t add = int64_t(end) - start + 1, c = ca + add;
    if (!fits(ra, c) || !fits(rb, cb))
        return badArgs(out);
    out[0] = double(ra);
    out[1] = double(c);
    for (int32_t r = 0; r < ra; ++r) {
        double* o = out + 2 + r * c;
        for (int32_t j = 0; j < ca; ++j)
            o[j] = a[2 + int64_t(r) * ca + j];
        for (int64_t j = 0; j < add; ++j)
            o[ca + j] = b[2 + int64_t(r) * cb + (start - 1) + j];
    }
    return kOk;
}

// The chosen rows are contiguous, so one memmove does it, and out may be a itself because the
// header was read beforehand.
int32_t getRow(double* out, double* a, int32_t start, int32_t end) {
    const int32_t r = hdr(a[0]), c = hdr(a[1]);
    if (c <= 0 || start < 1 || end < start || end > r || !fits(r, c))
        return badArgs(out);
    const int64_t cnt = int64_t(end) - start + 1;
    out[0] = double(cnt);
    out[1] = double(c);
    std::memmove(out + 2, a + 2 + int64_t(start - 1) * c, sizeof(double) * size_t(cnt * c));
    return kOk;
}

int32_t getColumn(double* out, double* a, int32_t start, int32_t end) {
    const int32_t r = hdr(a[0]), c = hdr(a[1]);
    if (r <= 0 || start < 1 || end < start || end > c || !fits(r, c))
        return badArgs(out);
    const int64_t cnt = int64_t(end) - start + 1;
    out[0] = double(r);
    out[1] = double(cnt);
    // Ascending order also works in place, since no value moves to a higher index. Columns 2 to 3
    // of a 2 x 3 record move data elements 1, 2, 4, 5 to 0, 1, 2, 3.
    for (int32_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < cnt; ++j)
            out[2 + i * cnt + j] = a[2 + int64_t(i) * c + (start - 1) + j];
    return kOk;
}

// Subtracts from each column the one k places to its left, and the first column where there is
// none. The row {1, 4, 9, 16} with k = 2 gives {0, 3, 8, 12}. out must not be a, as later columns
// need the original values of earlier ones.
int32_t Mdiff(double* out, double* a, int32_t k) {
    const int32_t r = hdr(a[0]), c = hdr(a[1]);
    if (k < 1 || r <= 0 || k > c || !fits(r, c))
        return badArgs(out);
    out[0] = double(r);
    out[1] = double(c);
    for (int32_t i = 0; i < r; ++i) {
        const double* row = a + 2 + int64_t(i) * c;
        double* o = out + 2 + int64_t(i) * c;
        for (int32_t j = 0; j < c; ++j)
            o[j] = row[j] - row[j >= k ? j - k : 0];
    }
    return kOk;
}

int32_t Msign(double* out, double* a) {
    const int64_t n = int64_t(hdr(a[0])) * hdr(a[1]);
    if (n + 2 > kMaxRecord)
        return kTooLarge;
    for (int64_t i = 0; i < n; ++i) {
        const double v = a[2 + i];
        // NaN fails both comparisons and yields 0.
        out[2 + i] = v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0;
    }
    out[0] = a[0];
    out[1] = a[1];
    return kOk;
}

// Computes y times x, with y on the left: y of 2 x 3 and x of 3 x 1 give 2 x 1. A 1 x 1 operand
// scales the other one instead, and is tested first because it would often fail the dimension
// check.
int32_t mulr(double* out, double* x, double* y) {
    const int32_t rx = hdr(x[0]), cx = hdr(x[1]), ry = hdr(y[0]), cy = hdr(y[1]);
    if (rx <= 0 || cx <= 0 || ry <= 0 || cy <= 0 || !fits(rx, cx) || !fits(ry, cy))
        return badArgs(out);
    if (ry == 1 && cy == 1) {
        const double v = y[2];
        const int64_t n = int64_t(rx) * cx;
        out[0] = double(rx);
        out[1] = double(cx);
        for (int64_t i = 0; i < n; ++i)
            out[2 + i] = x[2 + i] * v;
        return kOk;
    }
    if (rx == 1 && cx == 1) {
        const double v = x[2];
        const int64_t n = int64_t(ry) * cy;
        out[0] = double(ry);
        out[1] = double(cy);
        for (int64_t i = 0; i < n; ++i)
            out[2 + i] = y[2 + i] * v;
        return kOk;
    }
    // Two operands that fit can still give a product that does not: 200 x 1 times 1 x 200 needs
    // 40000 values. From here on out must be separate from x and y, which are read repeatedly
    // while it is filled.
    if (cy != rx || !fits(ry, cx))
        return badArgs(out);
    out[0] = double(ry);
    out[1] = double(cx);
    for (int32_t r = 0; r < ry; ++r)
        for (int32_t j = 0; j < cx; ++j) {
            double s = 0.0;
            for (int32_t m = 0; m < cy; ++m)
                s += y[2 + int64_t(r) * cy + m] * x[2 + int64_t(m) * cx + j];
            out[2 + int64_t(r) * cx + j] = s;
        }
    return kOk;
}

// Takes the data as n groups of four, n being the column count in the header. For n = 2, out3
// receives elements 0 and 4, out2 elements 2 and 6, and out1 elements 3 and 7; the second of each
// group is skipped.
int32_t divide_array(double* src, double* out1, double* out2, double* out3) {
    clear_data(out1);
    clear_data(out2);
    clear_data(out3);
    const int32_t n = hdr(src[1]);
    if (4 * int64_t(n) + 2 > kMaxRecord)
        return kTooLarge;
    for (double* o : {out1, out2, out3}) {
        o[0] = 1.0;
        o[1] = double(n);
    }
    for (int32_t k = 0; k < n; ++k) {
        out3[2 + k] = src[2 + 4 * k];
        out2[2 + k] = src[4 + 4 * k];
        out1[2 + k] = src[5 + 4 * k];
    }
    return kOk;
}

namespace {

// Rows of a real record as 1 x n records. The source must hold at least the
// rows asked for: a shorter one would be read past its end.
int32_t splitRows(double* src, double* const* outs, int32_t count) {
    // Rows beyond count are ignored, and on refusal no output is touched.
    const int32_t r = hdr(src[0]), c = hdr(src[1]);
    if (r < count || c <= 0 || !fits(r, c))
        return kNotVector;
    for (int32_t k = 0; k < count; ++k) {
        outs[k][0] = 1.0;
        outs[k][1] = src[1];
        std::memmove(outs[k] + 2, src + 2 + int64_t(k) * c, sizeof(double) * size_t(c));
    }
    return kOk;
}

} // namespace

int32_t divide_tf(double* src, double* num, double* den) {
    double* outs[] = {num, den};
    return splitRows(src, outs, 2);
}

// The rows come in the order in which the frequency responses lay out their records: gain, phase,
// frequency.
int32_t divide_freq(double* src, double* gain, double* phase, double* w) {
    double* outs[] = {gain, phase, w};
    return splitRows(src, outs, 3);
}

} // namespace anacalc
