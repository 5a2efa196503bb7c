// Damaged records: every export is called with headers from the awkward end
// (zero, negative, mixed signs, fractions, NaN, at and past the limit) and
// random data. Nothing may crash or write past the record limit (the spectrum
// writes its documented 2 + 5N), whatever the status.
#include "anacalc.h"
#include "testutil.h"

#include <cmath>
#include <functional>
#include <random>

using namespace actest;

namespace {

// The large values surround the capacity of a record of 32768 doubles, which leaves 32766 for
// data. 181 squared is 32761 and fits, 182 squared is 33124 and does not. A complex row of 16383
// takes exactly 32766 values, and a real row of 32767 is one too long.
const double kHeaders[] = {0, 1, -1, 2, -2, 3, -3, 5, 2.5, -0.5, 181, 182, 200, 1000, -1000,
                           16383, -16383, 16384, 32766, 32767, 1e9, -1e9, NAN, INFINITY};

// Makes the arguments for the calls and owns their memory. The fixed seed makes a run repeatable
// on the same build. The generator is not reset between exports, so adding or moving an entry in
// the table changes the inputs of the entries after it.
struct Inputs {
    std::mt19937 rng{1234};
    std::vector<Buf> bufs;
    double header() {
        return kHeaders[std::uniform_int_distribution<size_t>(0, std::size(kHeaders) - 1)(rng)];
    }
    // A record of 32768 doubles with a damaged or plausible header.
    double* rec(size_t size = 32768) {
        // The record lives in bufs, so the returned pointer is valid until bufs is cleared. The
        // size differs from the default for fft, whose output has 2 + 5 * 16384 = 81922 values,
        // and for the 202 values of step and impulse.
        bufs.emplace_back(size, 0.0);
        Buf& b = bufs.back();
        std::normal_distribution<double> g;
        // Random data fills the record up to index 599 and the rest stays zero. The minimum keeps
        // the loop inside a shorter record such as the 202 values of step.
        for (size_t i = 2; i < std::min<size_t>(size, 600); ++i)
            b[i] = g(rng);
        b[0] = header();
        b[1] = header();
        // About one record in four gets a small header instead, so that calls also get past the
        // header checks. The column count takes the sign of the row count, as in -3, -5 for a
        // complex 3 by 5 matrix. A row count of 0 is possible and gives an empty record.
        if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {  // a plausible small record
            b[0] = std::uniform_int_distribution<int>(-3, 4)(rng);
            b[1] = b[0] < 0 ? -std::uniform_int_distribution<int>(1, 6)(rng)
                            : std::uniform_int_distribution<int>(1, 6)(rng);
        }
        return b.p();
    }
    int i() { return int(header() == header() && std::abs(header()) < 1e6 ? header() : 3); }
    // Spans -3 to 5, which as an exponent of ten means 0.001 to 100000. Callers that add 3 get a
    // value from 0 to 8, never a negative one.
    double d() { return std::uniform_real_distribution<double>(-3, 5)(rng); }
};

// Runs an entry of the table for 12 rounds with fresh arguments. A crash ends the program, and an
// overrun is found afterwards by checking the arrays; returned statuses are dropped.
TEST(Robustness, DamagedRecordsNeitherCrashNorOverrun) {
    using Call = std::function<void(Inputs&)>;
    // An entry wraps one export in a lambda that draws its own arguments. Output arrays come from
    // rec() as well, so they too start with odd headers and leftover data rather than zeros.
    const std::pair<const char*, Call> calls[] = {
        {"statecheck", [](Inputs& in) { int32_t r, c, k; statecheck(in.rec(), &r, &c, &k); }},
        {"zeros", [](Inputs& in) { zeros(in.rec(), in.i(), in.i()); }},
        {"polyval", [](Inputs& in) { polyval(in.rec(), in.rec(), in.rec()); }},
        {"rationalval", [](Inputs& in) { rationalval(in.rec(), in.rec(), in.rec(), in.rec()); }},
        {"transpose", [](Inputs& in) { transpose(in.rec(), in.rec()); }},
        {"add", [](Inputs& in) { add(in.rec(), in.rec(), in.rec()); }},
        {"sub", [](Inputs& in) { sub(in.rec(), in.rec(), in.rec()); }},
        {"mult", [](Inputs& in) { mult(in.rec(), in.rec(), in.rec()); }},
        {"arx", [](Inputs& in) { arx(in.rec(), in.rec(), in.rec(), in.i(), in.i()); }},
        {"logspace", [](Inputs& in) { logspace(in.rec(), in.d(), in.d(), in.i()); }},
        {"bode", [](Inputs& in) { bode(in.rec(), in.rec(), in.rec(), in.d(), in.d(), in.i()); }},
        {"bode2", [](Inputs& in) { bode2(in.rec(), in.rec(), in.rec(), in.rec(), in.i()); }},
        {"dbode", [](Inputs& in) { dbode(in.rec(), in.rec(), in.rec(), in.d(), in.d(), in.i(), 0.001); }},
        {"dbode2", [](Inputs& in) { dbode2(in.rec(), in.rec(), in.rec(), in.rec(), in.i(), 0.001); }},
        {"eig", [](Inputs& in) { eig(in.rec(), in.rec()); }},
        {"roots", [](Inputs& in) { roots(in.rec(), in.rec()); }},
        {"copy", [](Inputs& in) { copy(in.rec(), in.rec()); }},
        {"apndRow", [](Inputs& in) { apndRow(in.rec(), in.rec(), in.rec(), in.i(), in.i()); }},
        {"apndColumn", [](Inputs& in) { apndColumn(in.rec(), in.rec(), in.rec(), in.i(), in.i()); }},
        {"getRow", [](Inputs& in) { getRow(in.rec(), in.rec(), in.i(), in.i()); }},
        {"getColumn", [](Inputs& in) { getColumn(in.rec(), in.rec(), in.i(), in.i()); }},
        {"Mdiff", [](Inputs& in) { Mdiff(in.rec(), in.rec(), in.i()); }},
        {"Msign", [](Inputs& in) { Msign(in.rec(), in.rec()); }},
        {"mulr", [](Inputs& in) { mulr(in.rec(), in.rec(), in.rec()); }},
        {"divide_array", [](Inputs& in) { divide_array(in.rec(), in.rec(), in.rec(), in.rec()); }},
        {"divide_tf", [](Inputs& in) { divide_tf(in.rec(), in.rec(), in.rec()); }},
        {"divide_freq", [](Inputs& in) { divide_freq(in.rec(), in.rec(), in.rec(), in.rec()); }},
        {"cf_sort", [](Inputs& in) { cf_sort(in.rec(), in.rec()); }},
        {"z2s", [](Inputs& in) { z2s(in.rec(), in.rec(), in.rec(), in.rec(), 0.001); }},
        {"poly", [](Inputs& in) { poly(in.rec(), in.rec()); }},
        {"conv", [](Inputs& in) { conv(in.rec(), in.rec(), in.rec()); }},
        {"polmult", [](Inputs& in) { polmult(in.rec(), in.rec(), in.i()); }},
        {"d2c", [](Inputs& in) { d2c(in.rec(), in.rec(), 0.001, in.rec(), in.rec()); }},
        {"c2d", [](Inputs& in) { c2d(in.rec(), in.rec(), 0.001, in.rec(), in.rec()); }},
        {"tfc_elem", [](Inputs& in) {
             tfc_elem(in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec());
         }},
        {"tfd_elem", [](Inputs& in) {
             tfd_elem(in.rec(), in.rec(), 0.001, in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec());
         }},
        {"eig_cancel", [](Inputs& in) {
             eig_cancel(in.rec(), in.rec(), 0.05, 0.05, in.rec(), in.rec(), in.rec(), in.rec());
         }},
        {"mfilter", [](Inputs& in) { mfilter(in.d(), in.i() % 50, in.i() % 50, in.rec(), in.rec()); }},
        {"m_chara", [](Inputs& in) {
             // The mask reduces the integer to 0 or 1, also when it is negative.
             m_chara(in.rec(), in.rec(), 0.001, 0.3, 0.05, 10, in.i() & 1, in.rec());
         }},
        {"make_L", [](Inputs& in) { make_L(in.rec(), in.rec(), 8, 0.045, 0.15, in.rec(), in.rec()); }},
        {"make_M", [](Inputs& in) {
             make_M(in.rec(), in.rec(), 8, 100, 0.045, 0.15, in.rec(), in.rec());
         }},
        {"make_H", [](Inputs& in) { make_H(in.rec(), in.rec(), 80, 0.045, 0.15, in.rec(), in.rec()); }},
        {"GetHz", [](Inputs& in) { GetHz(in.rec(), in.rec(), in.rec(), in.rec()); }},
        {"adjust_LM", [](Inputs& in) {
             adjust_LM(in.rec(), in.rec(), in.rec(), in.rec(), 0.045, 0.15, 0.045, 0.15, in.d() + 3,
                       in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec());
         }},
        {"reduce_LM", [](Inputs& in) {
             reduce_LM(in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec());
         }},
        {"adjust_LMH", [](Inputs& in) {
             adjust_LMH(in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(),
                        0.045, 0.15, in.d() + 3, in.rec(), in.rec(), in.rec(), in.rec());
         }},
        {"mch_anlz1", [](Inputs& in) {
             // The first two counts are fixed at 1 and 3 and the other three are drawn at random,
             // so the export sees unusual sizes behind a normal start. The other mch_anlz calls
             // and dbode_cmp use the same pattern.
             int32_t n[5] = {1, 3, in.i(), in.i(), in.i()};
             double g;
             mch_anlz1(in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(),
                       10, n, 300, &g, in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(),
                       in.rec(), in.rec());
         }},
        {"mch_anlz2", [](Inputs& in) {
             int32_t n[5] = {1, 3, in.i(), in.i(), in.i()};
             mch_anlz2(in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(),
                       in.rec(), in.rec(), n, in.rec(), in.rec());
         }},
        {"mch_anlz3", [](Inputs& in) {
             int32_t n[5] = {1, 3, in.i(), in.i(), in.i()};
             // Scalar results go to locals. These are not part of bufs, so the check after the
             // call does not cover them.
             double ts, wp, wz, je, wm;
             mch_anlz3(in.rec(), in.rec(), in.rec(), in.rec(), 10, n, 300, in.d(), in.rec(), in.rec(),
                       &ts, in.rec(), in.rec(), in.rec(), &wp, &wz, &je, &wm);
         }},
        {"mch_anlz", [](Inputs& in) {
             int32_t n[5] = {1, 3, in.i(), in.i(), in.i()};
             double ts, wp, wz, je, wm;
             mch_anlz(in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(),
                      10, n, 300, in.rec(), in.rec(), &ts, in.rec(), in.rec(), in.rec(), &wp, &wz,
                      &je, &wm);
         }},
        {"dbode_cmp", [](Inputs& in) {
             int32_t n[5] = {1, 3, in.i(), in.i(), in.i()};
             dbode_cmp(in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), in.rec(), n, in.i(),
                       in.rec(), in.rec(), in.rec());
         }},
        {"inv", [](Inputs& in) { inv(in.rec(), in.rec()); }},
        {"jcff", [](Inputs& in) { jcff(in.rec(), in.rec(), in.rec()); }},
        {"ztos", [](Inputs& in) { ztos(in.rec(), in.rec(), 0.001); }},
        {"zfz", [](Inputs& in) { zfz(in.rec(), in.rec(), 0.001, in.i() % 4); }},
        {"pzcl", [](Inputs& in) { pzcl(in.rec(), in.rec(), in.rec(), in.rec(), 0.001); }},
        {"fft", [](Inputs& in) { fft(in.rec(2 + 5 * 16384), in.rec(), 0.001); }},
        {"ifft", [](Inputs& in) {
             // The input is drawn in its own statement because its header has to be inspected
             // before the call. A column count of 16383 or infinity becomes 700, while 1000 stays.
             // NaN stays too, since its comparison is false.
             double* x = in.rec();
             if (std::abs(x[1]) > 2000)
                 x[1] = 700;  // the inverse transform is quadratic: keep it short
             ifft(in.rec(), x);
         }},
        {"correl", [](Inputs& in) { correl(in.rec(), in.rec(), in.rec()); }},
        {"margin", [](Inputs& in) {
             double pm[2], gm[2];
             margin(pm, gm, in.rec(), in.rec(), 0.001, in.d(), in.d(), in.i());
         }},
        {"step", [](Inputs& in) {
             // The output has the 202 values that the step test against the reference also
             // provides, which is far less than a full record.
             double iae, iae2;
             step(in.rec(202), &iae, &iae2, in.rec(), in.rec(), 0.01, in.d() + 3);
         }},
        {"impulse", [](Inputs& in) {
             double iae, iae2;
             impulse(in.rec(202), &iae, &iae2, in.rec(), in.rec(), 0.01, in.d() + 3);
         }},
    };
    Inputs in;
    for (const auto& [name, call] : calls) {
        for (int round = 0; round < 12; ++round) {
            // Clearing releases the arrays of the previous round, so the check below sees those of
            // the current call alone.
            in.bufs.clear();
            // Growing the vector would move the Buf objects while a call is still collecting
            // pointers from them. The largest call, mch_anlz1, draws exactly 16 records; an export
            // that needs more must raise this number.
            in.bufs.reserve(16);
            call(in);
            // Inputs are checked as well as outputs. The index k follows the order in which the
            // records were drawn. C++ leaves the evaluation order of arguments open, so array 0
            // need not be the first parameter.
            for (size_t k = 0; k < in.bufs.size(); ++k)
                ASSERT_TRUE(in.bufs[k].intact()) << name << " round " << round << ": array " << k
                                                 << " written past its end";
        }
    }
}

} // namespace
