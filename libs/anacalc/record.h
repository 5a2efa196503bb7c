#pragma once
// The flat array record shared by every routine of the library, and the
// record operations the routines build on. Nothing here is exported.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace anacalc {

// A record never holds more doubles than this, header included.
constexpr int64_t kMaxRecord = 32768;

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadToDeg = 57.29577951308232;

// Status codes (0 = success).
enum Status : int32_t {
    kOk = 0,
    kBadHeader = 1,
    kNotSquare = 2,
    kNotVector = 4,
    kDimMismatch = 8,
    kSingular = 16,
    kFewCoeffs = 32,
    kFewPoints = 64,
    kBadArgs = 100,
    kArxBadY = 101,
    kTooManyPoints = 101,
    kArxBadU = 102,
    kPzclPoles = 102,
    kNoMem103 = 103,
    kZfzArgs = 111,
    kArxLength = 128,
    kZfzRoots = 201,
    kZfzMap = 202,
    kComplex = 256,
    kBodeTooMany = 498,
    kBodeGrid = 499,
    kBodeScratch = 500,
    kTooLarge = 512,
    kNoMemory = 1024,
    kMagnitude = 1536,
    kAboveNyquist = 2048,
};

// Header value truncated toward zero to 32 bits. Values beyond the 32-bit
// range saturate (and then fail every size check); NaN reads as 0.
int32_t hdr(double v);

// Shape reported by statecheck: magnitudes of the dimensions and the kind
// (1 real, -1 complex).
struct Shape {
    int32_t rows = 0;
    int32_t cols = 0;
    int32_t kind = 1;
    int64_t count() const { return int64_t(rows) * cols; }
    bool complex() const { return kind < 0; }
};

// Doubles a record of this kind and size occupies, header included.
inline int64_t recordSize(int64_t rows, int64_t cols, int kind) {
    return 2 + (kind < 0 ? 2 : 1) * rows * cols;
}

int32_t errorarray(double* rec, int32_t code);
int32_t statecheck(const double* rec, int32_t* rows, int32_t* cols, int32_t* kind);
// statecheck for routines that go on to use the shape: a record whose header
// reads [0, 0] (an "error record" with code 0) carries no shape, so it is
// refused as an invalid header instead of passing as success.
int32_t validate(const double* rec, Shape& s);
int32_t zeros(double* rec, int32_t rows, int32_t cols);
void clear_data(double* rec);
int32_t vectorcheck(double* rec, Shape& s);
int32_t polycheck(double* rec, Shape& s);

// Defined here so that the loops of the frequency responses take them in
// without a call per point.
inline double chypot(double a, double b) {
    if (b == 0.0)
        return std::fabs(a);
    const double fa = std::fabs(a), fb = std::fabs(b);
    if (fa > fb) {
        const double q = fb / fa;
        return fa * std::sqrt(1.0 + q * q);
    }
    const double q = fa / fb;
    return fb * std::sqrt(1.0 + q * q);
}

inline double cangle(double a, double b) {
    if (a == 0.0 && b == 0.0)
        return 0.0;
    if (std::fabs(b) <= std::fabs(a)) {
        const double t = std::atan(b / a);
        if (a > 0.0)
            return t;
        // The negative real axis is +pi, whatever the sign of a zero b.
        return std::signbit(b) && b != 0.0 ? t - kPi : t + kPi;
    }
    const double t = std::atan(a / b);
    return b > 0.0 ? kHalfPi - t : -kHalfPi - t;
}

// (a + jb) / (c + jd) by Smith's method; false when the divisor is 0.
inline bool cdivide(double a, double b, double c, double d, double& re, double& im) {
    if (std::fabs(c) >= std::fabs(d)) {
        if (c == 0.0)
            return false;
        const double r = d / c;
        const double t = c + r * d;
        re = (a + r * b) / t;
        im = (b - r * a) / t;
    } else {
        const double r = c / d;
        const double t = d + r * c;
        re = (r * a + b) / t;
        im = (r * b - a) / t;
    }
    return true;
}

// Allocator that leaves doubles uninitialised unless a value is given: the
// routines fill their scratch records themselves, and clearing every scratch
// first would double the memory traffic of the long frequency responses.
template <class T> struct DefaultInitAlloc : std::allocator<T> {
    template <class U> struct rebind {
        using other = DefaultInitAlloc<U>;
    };
    DefaultInitAlloc() = default;
    template <class U> DefaultInitAlloc(const DefaultInitAlloc<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A> void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

// Heap records of the internal operations; an empty vector means "none".
using Record = std::vector<double, DefaultInitAlloc<double>>;
Record new_cscalar(double re, double im);
Record absarray(const double* rec);
Record anglearray(const double* rec);
Record colmajor(const double* rec, int32_t rows, int32_t cols);
Record colmajor_cplx(const double* rec, int32_t rows, int32_t cols);
Record fillarray(int32_t rows, int32_t cols, double re, double im);
Record eyearray(int32_t rows, int32_t cols, double re, double im);

// Scratch record able to hold `size` doubles (header included). Its header
// reads [0, 0] (an empty record); the rest is not initialised: every user
// writes a whole record into it before reading it.
inline Record scratch(int64_t size) {
    Record r(size_t(size < 2 ? 2 : size));
    r[0] = 0.0;
    r[1] = 0.0;
    return r;
}

// True when none of the n doubles is NaN or infinite. The LAPACK routines are
// only given finite matrices: with NaN they may report through their error
// handler (which prints) or return NaN results as a success.
bool allFinite(const double* d, int64_t n);

// Real/imaginary access to element i of a record's data (row-major index).
inline double* re(double* rec) { return rec + 2; }
inline double* im(double* rec, const Shape& s) { return rec + 2 + s.count(); }

} // namespace anacalc
