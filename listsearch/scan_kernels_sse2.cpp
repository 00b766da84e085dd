// scan_kernels_sse2.cpp - the scan kernels 16 bytes at a time, built for SSE2.
#include "scan_kernels_sets.h"

namespace {

constexpr unsigned W = 16;
typedef unsigned char Bytes __attribute__((vector_size(16)));
typedef char Chars __attribute__((vector_size(16)));

inline unsigned long long lane_bits(Bytes v)
{
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128((Chars)v));
}

} // namespace

#include "scan_kernels_vector.h"

const ScanKernels SSE2_SCAN_KERNELS = {
    "SSE2",          vector_find_pair, vector_span_bits, vector_flag_blocks, vector_flagged_bits,
    vector_find_stop};
