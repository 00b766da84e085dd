// string_loops.cpp - memcpy, memset, memchr and strlen for the Windows builds.
//
// The byte helpers of text/ copy each printed run and search each line for its
// end through memcpy and memchr (bytes_fast.h): with SSE2, 16 bytes a step. A
// list that prints many lines took 7 to 12 % less time so than with plain loops
// (bench/README.md). Every 64-bit processor has SSE2; on 32-bit Windows the
// processor is asked once, and one without it takes the plain loops.
#include <stddef.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <emmintrin.h>
#define STRING_LOOPS_SSE2 1
#endif

namespace {

void *copy_plain(unsigned char *d, const unsigned char *s, size_t n)
{
    void *dst = d;
    while (n-- != 0)
        *d++ = *s++;
    return dst;
}

void *find_plain(const unsigned char *s, unsigned char b, size_t n)
{
    for (; n != 0; --n, ++s)
        if (*s == b)
            return const_cast<unsigned char *>(s);
    return nullptr;
}

#ifdef STRING_LOOPS_SSE2

bool sse2()
{
#ifdef __x86_64__
    return true;
#else
    static int known = -1; // -1: not asked yet
    if (known < 0) {
        unsigned a, b, c, d;
        known = __get_cpuid(1, &a, &b, &c, &d) != 0 && (d & bit_SSE2) != 0 ? 1 : 0;
    }
    return known != 0;
#endif
}

// Unaligned loads and stores; the last 16 bytes again, from the end, in place
// of a loop over the rest. No byte outside the two ranges is touched, so that a
// copy out of a view never reads past its end.
[[gnu::target("sse2")]] void *copy_sse2(unsigned char *d, const unsigned char *s, size_t n)
{
    for (size_t i = 0; i + 16 <= n; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + n - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + n - 16)));
    return d;
}

// 16 bytes a step within s[0..n), the rest byte by byte: a search that runs to
// the end of a view reads nothing past it.
[[gnu::target("sse2")]] void *find_sse2(const unsigned char *s, unsigned char b, size_t n)
{
    const __m128i want = _mm_set1_epi8(static_cast<char>(b));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, want)));
        if (hits != 0)
            return const_cast<unsigned char *>(s + i + __builtin_ctz(hits));
    }
    return find_plain(s + i, b, n - i);
}

#endif

} // namespace

extern "C" void *memcpy(void *dst, const void *src, size_t n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
#ifdef STRING_LOOPS_SSE2
    if (n >= 16 && sse2())
        return copy_sse2(d, s, n);
#endif
    return copy_plain(d, s, n);
}

extern "C" void *memset(void *dst, int byte, size_t n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    while (n-- != 0)
        *d++ = static_cast<unsigned char>(byte);
    return dst;
}

extern "C" void *memchr(const void *p, int c, size_t n)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    unsigned char b = static_cast<unsigned char>(c);
#ifdef STRING_LOOPS_SSE2
    if (n >= 16 && sse2())
        return find_sse2(s, b, n);
#endif
    return find_plain(s, b, n);
}

extern "C" size_t strlen(const char *s)
{
    size_t n = 0;
    while (s[n] != 0)
        n++;
    return n;
}
