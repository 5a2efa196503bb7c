#pragma once
// LAPACK routines the library calls (Fortran calling convention: every
// argument by address, matrices column-major).
#include <complex>

extern "C" {
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
            double* wr, double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr,
            double* work, const int* lwork, int* info, size_t jobvl_len, size_t jobvr_len);
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
            const int* ldb, int* info);
void zgesv_(const int* n, const int* nrhs, std::complex<double>* a, const int* lda, int* ipiv,
            std::complex<double>* b, const int* ldb, int* info);
}

namespace anacalc {

// Before the first LAPACK call: the library's LAPACK calls are small (at
// most 181 rows). A threaded BLAS gains nothing there and costs much: its
// threads spin while they wait for work, and on a busy machine each call
// waits for the slowest of them. So a threaded OpenBLAS is set to one
// thread, once, for the process (the library's own helper threads, share.h,
// take the large responses instead).
void LapackOneThread();

} // namespace anacalc
