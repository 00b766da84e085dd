// floor_windows.cpp - the memory floor of a list scan on Windows: the list mapped in views
// of 64 MiB, as LINEPICK maps it, and every byte looked at once with SSE2.
//
//   floor_windows FILE   maps FILE and searches it for a byte it does not hold; prints
//                        how many views held it
//
// No scan can look at the list's bytes in less time. Built with mingw-w64 for 64- and
// 32-bit Windows (-msse2); the C runtime's memchr is a plain loop there, four times slower.
#include <emmintrin.h>
#include <stdio.h>
#include <windows.h>

namespace {

const unsigned long long VIEW = 64ull << 20;

// Whether b is in s[0..n), 64 bytes a step from s (aligned: a view begins on a page);
// the tail byte by byte.
bool holds(const unsigned char *s, size_t n, unsigned char b)
{
    const __m128i want = _mm_set1_epi8(static_cast<char>(b));
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m128i *v = reinterpret_cast<const __m128i *>(s + i);
        __m128i h0 = _mm_cmpeq_epi8(_mm_load_si128(v), want);
        __m128i h1 = _mm_cmpeq_epi8(_mm_load_si128(v + 1), want);
        __m128i h2 = _mm_cmpeq_epi8(_mm_load_si128(v + 2), want);
        __m128i h3 = _mm_cmpeq_epi8(_mm_load_si128(v + 3), want);
        __m128i hit = _mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3));
        if (_mm_movemask_epi8(hit) != 0)
            return true;
    }
    for (; i < n; i++)
        if (s[i] == b)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: floor_windows FILE\n");
        return 2;
    }
    HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size;
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) {
        fprintf(stderr, "%s: cannot open\n", argv[1]);
        return 1;
    }
    unsigned long long total = static_cast<unsigned long long>(size.QuadPart);
    unsigned found = 0;
    // An empty file cannot be mapped: its run is the start-up alone.
    HANDLE mapping = nullptr;
    if (total > 0) {
        mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping == nullptr) {
            fprintf(stderr, "CreateFileMapping failed: %lu\n", GetLastError());
            return 1;
        }
    }
    for (unsigned long long off = 0; off < total; off += VIEW) {
        size_t n = static_cast<size_t>(total - off < VIEW ? total - off : VIEW);
        const void *view = MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(off >> 32),
                                         static_cast<DWORD>(off), n);
        if (view == nullptr) {
            fprintf(stderr, "MapViewOfFile failed: %lu\n", GetLastError());
            return 1;
        }
        if (holds(static_cast<const unsigned char *>(view), n, 0x01))
            found++;
        UnmapViewOfFile(view);
    }
    if (mapping != nullptr)
        CloseHandle(mapping);
    CloseHandle(file);
    printf("%u\n", found);
    return 0;
}
