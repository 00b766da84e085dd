// bytes_fast.cpp - the vector loops of the byte helpers on hosted systems (see bytes_fast.h).
#include "bytes_fast.h"

#include <stdint.h>

#if defined(BYTES_X86_VECTORS)

#include <immintrin.h>

// The loops of two bytes stop at the first block that holds one, or where less than a block is left.
__attribute__((target("avx2"))) unsigned either_avx2(const unsigned char *s, unsigned n,
                                                     unsigned char x, unsigned char y)
{
    const __m256i vx = _mm256_set1_epi8(static_cast<char>(x));
    const __m256i vy = _mm256_set1_epi8(static_cast<char>(y));
    unsigned i = 0;
    // Only whole blocks are read, so nothing at or past s + n is touched. An n below 64 gives 0 at
    // once.
    for (; i + 64 <= n; i += 64) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i + 32));
        // The four comparisons are folded into one vector, which loses the position: byte 3 of any
        // may stand for s[i + 3] or s[i + 35]. It tells only whether the block holds x or y.
        __m256i any =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, vx), _mm256_cmpeq_epi8(a, vy)),
                            _mm256_or_si256(_mm256_cmpeq_epi8(b, vx), _mm256_cmpeq_epi8(b, vy)));
        if (!_mm256_testz_si256(any, any))
            break;
    }
    // After a break, i is the start of the block with the hit, not the hit: with the first x at 70
    // the result is 64. Either way s[0..i) holds neither byte.
    return i;
}

// Works as either_avx2 does, in blocks of 32, so the result can be up to 31 bytes before the first
// hit when it stops at one.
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
        // The movemask takes the top bit of each byte; a comparison leaves bytes of all ones or
        // all zeros, so nonzero means at least one match.
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
    return i;
}

namespace {

// Asked once; 0 until then, 1 without AVX2, 2 with. (The tools run one thread.)
int avx2_known;

// The answer "no" is kept as 1 rather than 0, so that it too is remembered and the processor is
// not asked again.
bool has_avx2()
{
    if (avx2_known == 0)
        avx2_known = __builtin_cpu_supports("avx2") ? 2 : 1;
    return avx2_known == 2;
}

} // namespace

// The loops skip whole blocks that hold neither byte; the plain loop finds the
// byte in the block where they stopped.
unsigned either_prefix(const unsigned char *s, unsigned char x, unsigned char y, unsigned n)
{
    return has_avx2() ? either_avx2(s, n, x, y) : either_sse2(s, n, x, y);
}

#else

unsigned either_prefix(const unsigned char *, unsigned char, unsigned char, unsigned)
{
    return 0;
}

#endif
