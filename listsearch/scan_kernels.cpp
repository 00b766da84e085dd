// scan_kernels.cpp - the choice of the scan kernels by the processor that runs the program.
//
// The processor tells its instruction sets through cpuid. AVX2 also needs the
// system to keep the wide registers across task switches, which it says in the
// register that xgetbv reads (its bits 1 and 2: the SSE and AVX state).
#include "scan_kernels_sets.h"

#if defined(SCAN_X86_VECTORS)
#include <cpuid.h>
#endif

namespace {

#if defined(SCAN_X86_VECTORS)

bool has_sse2()
{
    unsigned a, b, c, d;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (d & bit_SSE2) != 0;
}

bool has_avx2()
{
    unsigned a, b, c, d;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0)
        return false;
    unsigned lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6) != 6)
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_AVX2) != 0;
}

#endif

} // namespace

const ScanKernels *choose_scan_kernels()
{
#if defined(SCAN_X86_VECTORS)
    if (has_avx2())
        return &AVX2_SCAN_KERNELS;
    if (has_sse2())
        return &SSE2_SCAN_KERNELS;
#endif
    return &PLAIN_SCAN_KERNELS;
}

unsigned usable_scan_kernels(const ScanKernels **sets, unsigned max)
{
    unsigned n = 0;
    if (n < max)
        sets[n++] = &PLAIN_SCAN_KERNELS;
#if defined(SCAN_X86_VECTORS)
    if (n < max && has_sse2())
        sets[n++] = &SSE2_SCAN_KERNELS;
    if (n < max && has_avx2())
        sets[n++] = &AVX2_SCAN_KERNELS;
#endif
    return n;
}
