// scan_kernels_avx2.cpp - the scan kernels 32 bytes at a time, built for AVX2.
#include "scan_kernels_sets.h"

namespace {

constexpr unsigned W = 32;
typedef unsigned char Bytes __attribute__((vector_size(32)));
typedef char Chars __attribute__((vector_size(32)));

inline unsigned long long lane_bits(Bytes v)
{
    return static_cast<unsigned>(__builtin_ia32_pmovmskb256((Chars)v));
}

} // namespace

#include "scan_kernels_vector.h"

const ScanKernels AVX2_SCAN_KERNELS = {
    "AVX2",          vector_find_pair, vector_span_bits, vector_flag_blocks, vector_flagged_bits,
    vector_find_stop};
