/*
 * Checks, builds and converts matrices kept as flat arrays of doubles: a header of rows and
 * columns, then the data row by row. Two negative dimensions mark a complex matrix, whose
 * imaginary parts follow all the real ones, and a row count of 0 marks an error with its code in
 * the column slot. The checks build on each other, from statecheck through validate and
 * vectorcheck to polycheck, and the last two rewrite the record in place. The array builders
 * return an empty Record for bad or oversized input, while the column-major converters take the
 * caller's dimensions unchecked.
 */
#include "record.h"

#include <cmath>
#include <cstring>

namespace anacalc {

// Converting an out-of-range double to int32_t is undefined, so values are clamped. The lower
// limit is -2147483647, not the type's minimum, so that callers can negate the result without
// overflow. Fractions are cut towards zero: 2.9 gives 2.
int32_t hdr(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483647.0)
        return -2147483647;
    return int32_t(v);
}

int32_t errorarray(double* rec, int32_t code) {
    rec[0] = 0.0;
    rec[1] = double(code);
    return code;
}

int32_t statecheck(const double* rec, int32_t* rows, int32_t* cols, int32_t* kind) {
    const int32_t r = hdr(rec[0]);
    const int32_t c = hdr(rec[1]);
    if (r == 0)
        return c;
    // Catches zero columns and headers of mixed sign; the product needs 64 bits.
    if (int64_t(r) * c <= 0)
        return kBadHeader;
    int32_t k = 1, rr = r, cc = c;
    if (r < 0) {
        rr = -r;
        cc = -c;
        k = -1;
    }
    if (rows)
        *rows = rr;
    if (cols)
        *cols = cc;
    if (kind)
        *kind = k;
    if (recordSize(rr, cc, k) > kMaxRecord)
        return kTooLarge;
    return kOk;
}

int32_t validate(const double* rec, Shape& s) {
    if (hdr(rec[0]) == 0) {
        const int32_t code = hdr(rec[1]);
        // statecheck would hand back the 0 of a [0, 0] header as its result; here that header is
        // reported as an error.
        return code != 0 ? code : kBadHeader;
    }
    return statecheck(rec, &s.rows, &s.cols, &s.kind);
}

int32_t zeros(double* rec, int32_t rows, int32_t cols) {
    rec[0] = double(rows);
    rec[1] = double(cols);
    Shape s;
    const int32_t st = statecheck(rec, &s.rows, &s.cols, &s.kind);
    if (st != kOk)
        return errorarray(rec, st);
    if (rows == 0)
        return kOk;  // [0, 0]: nothing behind the header
    std::memset(rec + 2, 0, sizeof(double) * size_t(recordSize(s.rows, s.cols, s.kind) - 2));
    return kOk;
}

void clear_data(double* rec) {
    // header and as many data elements as the incoming header counts (an
    // error record: its header); never past a whole record.
    const double prod = rec[0] * rec[1];
    if (std::isnan(prod))
        return;
    // A header of [1, 4] clears 6 doubles, the header among them, so callers must read what they
    // need from it first. The limit is compared as a double, before the cast could overflow.
    const int64_t n = prod >= double(kMaxRecord) ? kMaxRecord : int64_t(std::trunc(prod)) + 2;
    if (n <= 0)
        return;
    std::memset(rec, 0, sizeof(double) * size_t(n > kMaxRecord ? kMaxRecord : n));
}

int32_t vectorcheck(double* rec, Shape& s) {
    const int32_t st = validate(rec, s);
    if (st != kOk)
        return st;
    if (s.rows != 1 && s.cols != 1)
        return kNotVector;
    const int32_t n = s.rows * s.cols;
    s.rows = 1;
    s.cols = n;
    // A vector's data lie in the same order either way, so only the header changes: a complex [-3,
    // -1] becomes [-1, -3].
    rec[0] = double(s.kind);
    rec[1] = double(s.kind * n);
    return kOk;
}

int32_t polycheck(double* rec, Shape& s) {
    const int32_t st = vectorcheck(rec, s);
    if (st != kOk)
        return st;
    const int32_t n = s.cols;
    double* r = rec + 2;
    double* i = rec + 2 + n;
    int32_t lead = 0;
    // Stops before the last coefficient, so an all-zero polynomial keeps one. [1, 4, 0, 0, 2, 5]
    // ends as [1, 2, 2, 5].
    while (lead < n - 1 && r[lead] == 0.0 && (!s.complex() || i[lead] == 0.0))
        ++lead;
    if (lead == 0)
        return kOk;
    const int32_t m = n - lead;
    // The real part must move first, since the imaginary part's new place can overlap the real
    // part's old one.
    std::memmove(r, r + lead, sizeof(double) * size_t(m));
    if (s.complex())
        std::memmove(rec + 2 + m, i + lead, sizeof(double) * size_t(m));
    s.cols = m;
    rec[0] = double(s.kind);
    rec[1] = double(s.kind * m);
    return kOk;
}

bool allFinite(const double* d, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if (!std::isfinite(d[i]))
            return false;
    return true;
}

Record new_cscalar(double re, double im) {
    if (im == 0.0)
        return Record{1.0, 1.0, re};
    return Record{-1.0, -1.0, re, im};
}

Record absarray(const double* rec) {
    Shape s;
    if (validate(rec, s) != kOk || s.count() + 2 > kMaxRecord)
        return {};
    const int64_t n = s.count();
    Record out(size_t(n + 2));
    out[0] = s.rows;
    out[1] = s.cols;
    const double* r = rec + 2;
    if (s.complex()) {
        const double* i = rec + 2 + n;
        for (int64_t k = 0; k < n; ++k)
            out[size_t(k + 2)] = chypot(r[k], i[k]);
    } else {
        for (int64_t k = 0; k < n; ++k)
            out[size_t(k + 2)] = std::fabs(r[k]);
    }
    return out;
}

Record anglearray(const double* rec) {
    Shape s;
    if (validate(rec, s) != kOk || s.count() + 2 > kMaxRecord)
        return {};
    const int64_t n = s.count();
    Record out(size_t(n + 2));
    out[0] = s.rows;
    out[1] = s.cols;
    const double* r = rec + 2;
    const double* i = s.complex() ? rec + 2 + n : nullptr;
    for (int32_t row = 0; row < s.rows; ++row) {
        double* a = out.data() + 2 + int64_t(row) * s.cols;
        const int64_t base = int64_t(row) * s.cols;
        for (int32_t j = 0; j < s.cols; ++j) {
            a[j] = cangle(r[base + j], i ? i[base + j] : 0.0);
            if (j == 0)
                continue;
            // One adjustment per point against the adjusted previous point.
            if (a[j] - a[j - 1] > kPi)
                a[j] -= kTwoPi;
            // An angle of -3.0 after 3.0 differs by -6.0, so it becomes about 3.28 and the row
            // stays continuous.
            if (a[j] - a[j - 1] < -kPi)
                a[j] += kTwoPi;
        }
    }
    return out;
}

Record colmajor(const double* rec, int32_t rows, int32_t cols) {
    Record buf(size_t(int64_t(rows) * cols));
    const double* d = rec + 2;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < cols; ++j)
            buf[size_t(i + int64_t(j) * rows)] = d[int64_t(i) * cols + j];
    return buf;
}

Record colmajor_cplx(const double* rec, int32_t rows, int32_t cols) {
    const int64_t n = int64_t(rows) * cols;
    Record buf(size_t(2 * n));
    const double* r = rec + 2;
    const double* im = rec + 2 + n;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < cols; ++j) {
            // Real and imaginary parts are interleaved. In a 2 x 3 matrix, row 1, column 2 moves
            // from index 5 of each part to 10 and 11.
            const int64_t at = 2 * (i + int64_t(j) * rows);
            buf[size_t(at)] = r[int64_t(i) * cols + j];
            buf[size_t(at + 1)] = im[int64_t(i) * cols + j];
        }
    return buf;
}

static Record filled(int32_t rows, int32_t cols, double re, double im, bool diagonalOnly) {
    // The signs of the dimensions are dropped; im alone decides whether the record is complex.
    const int64_t r = std::abs(int64_t(rows)), c = std::abs(int64_t(cols));
    const bool cplx = im != 0.0;
    const int64_t n = r * c;
    if (r == 0 || c == 0 || recordSize(r, c, cplx ? -1 : 1) > kMaxRecord)
        return {};
    Record out(size_t(recordSize(r, c, cplx ? -1 : 1)), 0.0);
    out[0] = cplx ? -double(r) : double(r);
    out[1] = cplx ? -double(c) : double(c);
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) {
            // Skipped cells keep the 0.0 from the allocation; a 2 x 3 matrix gets its diagonal at
            // out[2] and out[6].
            if (diagonalOnly && i != j)
                continue;
            out[size_t(2 + i * c + j)] = re;
            if (cplx)
                out[size_t(2 + n + i * c + j)] = im;
        }
    return out;
}

Record fillarray(int32_t rows, int32_t cols, double re, double im) {
    return filled(rows, cols, re, im, false);
}

Record eyearray(int32_t rows, int32_t cols, double re, double im) {
    return filled(rows, cols, re, im, true);
}

} // namespace anacalc
