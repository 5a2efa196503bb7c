#pragma once
// Helpers of the anacalc tests: records with a guard zone behind them.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace actest {

// A value no routine computes; every guard double must still hold it after a
// call, or the routine wrote past the buffer it was given.
constexpr double kCanary = -8.125e-301;
constexpr size_t kGuard = 16;

// A caller's array of n doubles followed by the guard zone. The header starts
// as [0, 0] (routines clear as much as an incoming header describes), the
// data as `fill`.
class Buf {
public:
    explicit Buf(size_t n, double fill = -99.0) : v_(n, fill), n_(n) {
        v_.resize(n + kGuard, kCanary);
        for (size_t i = 0; i < 2 && i < n; ++i)
            v_[i] = 0.0;
    }
    // A record: header and data, with room for `n` doubles in all.
    Buf(size_t n, std::initializer_list<double> rec) : Buf(n < rec.size() ? rec.size() : n) {
        std::copy(rec.begin(), rec.end(), v_.begin());
    }
    Buf(std::initializer_list<double> rec) : Buf(rec.size(), rec) {}
    static Buf of(const std::vector<double>& rec, size_t n = 0) {
        Buf b(n < rec.size() ? rec.size() : n);
        std::copy(rec.begin(), rec.end(), b.v_.begin());
        return b;
    }
    double* p() { return v_.data(); }
    double operator[](size_t i) const { return v_[i]; }
    double& operator[](size_t i) { return v_[i]; }
    size_t size() const { return n_; }
    bool intact() const {
        for (size_t i = n_; i < v_.size(); ++i)
            if (std::memcmp(&v_[i], &kCanary, sizeof(double)) != 0)
                return false;
        return true;
    }
    std::vector<double> data(size_t from, size_t count) const {
        return std::vector<double>(v_.begin() + long(from), v_.begin() + long(from + count));
    }

private:
    std::vector<double> v_;
    size_t n_;
};

// Real record [rows, cols, values...].
inline std::vector<double> rec(int rows, int cols, std::initializer_list<double> d) {
    std::vector<double> r{double(rows), double(cols)};
    r.insert(r.end(), d);
    return r;
}

// Complex record [-rows, -cols, real block, imaginary block].
inline std::vector<double> crec(int rows, int cols, std::initializer_list<double> re,
                                std::initializer_list<double> im) {
    std::vector<double> r{-double(rows), -double(cols)};
    r.insert(r.end(), re);
    r.insert(r.end(), im);
    return r;
}

// Reference values written by the committed scripts: one "key v1 v2 ..." line
// per entry; "#" lines are comments. Empty when the file cannot be read.
inline std::map<std::string, std::vector<double>> LoadReference(const char* path) {
    std::map<std::string, std::vector<double>> d;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ss(line);
        std::string key, tok;
        ss >> key;
        std::vector<double> v;
        while (ss >> tok) {
            double x = 0;
            std::from_chars(tok.data(), tok.data() + tok.size(), x);
            v.push_back(x);
        }
        d[key] = std::move(v);
    }
    return d;
}

} // namespace actest

#define EXPECT_INTACT(buf) EXPECT_TRUE((buf).intact()) << #buf " was written past its end"
