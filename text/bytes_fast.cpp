// bytes_fast.cpp - the byte helpers on hosted systems: the C library's, and vector searches.
#include "bytes.h"

#include <stdint.h>
#include <string.h>

// Every x86-64 processor has SSE2; the AVX2 loops, twice as wide, run where the
// processor has AVX2. Elsewhere the searches are plain loops.
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define X86_VECTORS 1
#include <immintrin.h>
#endif

unsigned str_len(const char *s)
{
    return static_cast<unsigned>(strlen(s));
}

void mem_copy(void *dst, const void *src, unsigned n)
{
    memcpy(dst, src, n);
}

const unsigned char *mem_find(const void *p, int c, unsigned n)
{
    return static_cast<const unsigned char *>(memchr(p, c, n));
}

const unsigned char *mem_find_last(const void *p, int c, unsigned n)
{
#if defined(__GLIBC__)
    return static_cast<const unsigned char *>(memrchr(p, c, n));
#else
    const unsigned char *s = static_cast<const unsigned char *>(p);
    unsigned char b = static_cast<unsigned char>(c);
    while (n > 0) {
        n--;
        if (s[n] == b)
            return s + n;
    }
    return nullptr;
#endif
}

namespace {

bool pair_passes(const unsigned char *s, const BytePair *pair)
{
    return (s[0] | pair->mask1) == pair->want1 && (s[pair->gap] | pair->mask2) == pair->want2;
}

// From i on, first-byte positions below last; the vector loops leave the rest to this.
const unsigned char *pair_tail(const unsigned char *s, unsigned i, unsigned last,
                               const BytePair *pair)
{
    for (; i < last; i++)
        if (pair_passes(s + i, pair))
            return s + i;
    return nullptr;
}

#if defined(X86_VECTORS)

__attribute__((target("avx2"))) const unsigned char *pair_avx2(const unsigned char *s,
                                                               unsigned last, const BytePair *pair)
{
    const __m256i w1 = _mm256_set1_epi8(static_cast<char>(pair->want1));
    const __m256i m1 = _mm256_set1_epi8(static_cast<char>(pair->mask1));
    const __m256i w2 = _mm256_set1_epi8(static_cast<char>(pair->want2));
    const __m256i m2 = _mm256_set1_epi8(static_cast<char>(pair->mask2));
    unsigned i = 0;
    for (; i + 64 <= last; i += 64) {
        const unsigned char *a = s + i;
        const unsigned char *b = s + i + pair->gap;
        __m256i h0 = _mm256_and_si256(
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a)), m1), w1),
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(b)), m2), w2));
        __m256i h1 = _mm256_and_si256(
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + 32)), m1),
                w1),
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + 32)), m2),
                w2));
        if (_mm256_testz_si256(_mm256_or_si256(h0, h1), _mm256_or_si256(h0, h1)))
            continue;
        uint64_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(h0)) |
                        static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(h1)))
                            << 32;
        return s + i + __builtin_ctzll(bits);
    }
    return pair_tail(s, i, last, pair);
}

const unsigned char *pair_sse2(const unsigned char *s, unsigned last, const BytePair *pair)
{
    const __m128i w1 = _mm_set1_epi8(static_cast<char>(pair->want1));
    const __m128i m1 = _mm_set1_epi8(static_cast<char>(pair->mask1));
    const __m128i w2 = _mm_set1_epi8(static_cast<char>(pair->want2));
    const __m128i m2 = _mm_set1_epi8(static_cast<char>(pair->mask2));
    unsigned i = 0;
    for (; i + 32 <= last; i += 32) {
        const __m128i *a = reinterpret_cast<const __m128i *>(s + i);
        const __m128i *b = reinterpret_cast<const __m128i *>(s + i + pair->gap);
        __m128i h0 = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(a), m1), w1),
                                   _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(b), m2), w2));
        __m128i h1 = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(a + 1), m1), w1),
                                   _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(b + 1), m2), w2));
        unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(h0)) |
                        static_cast<unsigned>(_mm_movemask_epi8(h1)) << 16;
        if (bits != 0)
            return s + i + __builtin_ctz(bits);
    }
    return pair_tail(s, i, last, pair);
}

__attribute__((target("avx2"))) unsigned either_avx2(const unsigned char *s, unsigned n,
                                                     unsigned char x, unsigned char y)
{
    const __m256i vx = _mm256_set1_epi8(static_cast<char>(x));
    const __m256i vy = _mm256_set1_epi8(static_cast<char>(y));
    unsigned i = 0;
    for (; i + 64 <= n; i += 64) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i + 32));
        __m256i any =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, vx), _mm256_cmpeq_epi8(a, vy)),
                            _mm256_or_si256(_mm256_cmpeq_epi8(b, vx), _mm256_cmpeq_epi8(b, vy)));
        if (!_mm256_testz_si256(any, any))
            break;
    }
    return i;
}

unsigned either_sse2(const unsigned char *s, unsigned n, unsigned char x, unsigned char y)
{
    const __m128i vx = _mm_set1_epi8(static_cast<char>(x));
    const __m128i vy = _mm_set1_epi8(static_cast<char>(y));
    unsigned i = 0;
    for (; i + 32 <= n; i += 32) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 16));
        __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, vx), _mm_cmpeq_epi8(a, vy)),
                                   _mm_or_si128(_mm_cmpeq_epi8(b, vx), _mm_cmpeq_epi8(b, vy)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
    return i;
}

// Both loops below make the bits of one 64-byte word per step.
__attribute__((target("avx2"))) void span_avx2(const unsigned char *l, unsigned char c,
                                               const unsigned char *f, const BytePair *pair,
                                               unsigned words, unsigned long long *c_bits,
                                               unsigned long long *pair_bits)
{
    const __m256i vc = _mm256_set1_epi8(static_cast<char>(c));
    const __m256i w1 = _mm256_set1_epi8(static_cast<char>(pair->want1));
    const __m256i m1 = _mm256_set1_epi8(static_cast<char>(pair->mask1));
    const __m256i w2 = _mm256_set1_epi8(static_cast<char>(pair->want2));
    const __m256i m2 = _mm256_set1_epi8(static_cast<char>(pair->mask2));
    const unsigned char *g = f + pair->gap;
    for (unsigned k = 0; k < words; k++, l += 64, f += 64, g += 64) {
        unsigned long long cs = 0;
        unsigned long long ps = 0;
        for (unsigned i = 0; i < 64; i += 32) {
            __m256i lv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(l + i));
            __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(f + i));
            __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(g + i));
            __m256i h = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, m1), w1),
                                         _mm256_cmpeq_epi8(_mm256_or_si256(b, m2), w2));
            cs |= static_cast<unsigned long long>(
                      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lv, vc))))
                  << i;
            ps |= static_cast<unsigned long long>(static_cast<uint32_t>(_mm256_movemask_epi8(h)))
                  << i;
        }
        c_bits[k] = cs;
        pair_bits[k] = ps;
    }
}

void span_sse2(const unsigned char *l, unsigned char c, const unsigned char *f,
               const BytePair *pair, unsigned words, unsigned long long *c_bits,
               unsigned long long *pair_bits)
{
    const __m128i vc = _mm_set1_epi8(static_cast<char>(c));
    const __m128i w1 = _mm_set1_epi8(static_cast<char>(pair->want1));
    const __m128i m1 = _mm_set1_epi8(static_cast<char>(pair->mask1));
    const __m128i w2 = _mm_set1_epi8(static_cast<char>(pair->want2));
    const __m128i m2 = _mm_set1_epi8(static_cast<char>(pair->mask2));
    const unsigned char *g = f + pair->gap;
    for (unsigned k = 0; k < words; k++, l += 64, f += 64, g += 64) {
        unsigned long long cs = 0;
        unsigned long long ps = 0;
        for (unsigned i = 0; i < 64; i += 16) {
            __m128i lv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(l + i));
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(f + i));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(g + i));
            __m128i h = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, m1), w1),
                                      _mm_cmpeq_epi8(_mm_or_si128(b, m2), w2));
            cs |= static_cast<unsigned long long>(
                      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lv, vc))))
                  << i;
            ps |= static_cast<unsigned long long>(static_cast<unsigned>(_mm_movemask_epi8(h))) << i;
        }
        c_bits[k] = cs;
        pair_bits[k] = ps;
    }
}

// Asked once; 0 until then, 1 without AVX2, 2 with. (The tools run one thread.)
int avx2_known;

bool has_avx2()
{
    if (avx2_known == 0)
        avx2_known = __builtin_cpu_supports("avx2") ? 2 : 1;
    return avx2_known == 2;
}
#endif

} // namespace

// Each step tests a vector of first bytes and the vector gap bytes behind it at
// once, so that only positions where both pass cost more than a few instructions.
const unsigned char *mem_find_pair(const void *p, unsigned n, const BytePair *pair)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    if (n <= pair->gap)
        return nullptr;
    unsigned last = n - pair->gap; // first-byte positions are 0 .. last - 1
#if defined(X86_VECTORS)
    return has_avx2() ? pair_avx2(s, last, pair) : pair_sse2(s, last, pair);
#else
    return pair_tail(s, 0, last, pair);
#endif
}

// The vector loops skip whole blocks that hold neither byte; the loop below
// finds the byte in the block where they stopped.
const unsigned char *mem_find_either(const void *p, int c, int d, unsigned n)
{
    const unsigned char *s = static_cast<const unsigned char *>(p);
    unsigned char x = static_cast<unsigned char>(c);
    unsigned char y = static_cast<unsigned char>(d);
    unsigned i = 0;
#if defined(X86_VECTORS)
    i = has_avx2() ? either_avx2(s, n, x, y) : either_sse2(s, n, x, y);
#endif
    for (; i < n; i++)
        if (s[i] == x || s[i] == y)
            return s + i;
    return nullptr;
}

void mem_span_bits(const void *lines, int c, const void *firsts, const BytePair *pair,
                   unsigned words, unsigned long long *c_bits, unsigned long long *pair_bits)
{
    const unsigned char *l = static_cast<const unsigned char *>(lines);
    const unsigned char *f = static_cast<const unsigned char *>(firsts);
    unsigned char b = static_cast<unsigned char>(c);
#if defined(X86_VECTORS)
    if (has_avx2())
        span_avx2(l, b, f, pair, words, c_bits, pair_bits);
    else
        span_sse2(l, b, f, pair, words, c_bits, pair_bits);
#else
    for (unsigned k = 0; k < words; k++, l += 64, f += 64) {
        unsigned long long cs = 0;
        unsigned long long ps = 0;
        for (unsigned i = 0; i < 64; i++) {
            if (l[i] == b)
                cs |= 1ull << i;
            if ((f[i] | pair->mask1) == pair->want1 &&
                (f[i + pair->gap] | pair->mask2) == pair->want2)
                ps |= 1ull << i;
        }
        c_bits[k] = cs;
        pair_bits[k] = ps;
    }
#endif
}
