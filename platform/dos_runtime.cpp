// dos_runtime.cpp - the few C library functions the compiler itself calls, for the DOS build.
#include <stddef.h>

extern "C" {

// Copies upward from the first byte, so ranges that overlap with dst above src need memmove.
void *memcpy(void *dst, const void *src, size_t n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    while (n-- > 0)
        *d++ = *s++;
    return dst;
}

void *memmove(void *dst, const void *src, size_t n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    // Going up, each source byte is read before the copy reaches and overwrites it.
    if (d < s) {
        while (n-- > 0)
            *d++ = *s++;
    } else {
        // Going down protects an overlapping tail. The test lowers n first, so n = 3 moves d[2],
        // d[1], d[0].
        while (n-- > 0)
            d[n] = s[n];
    }
    return dst;
}

void *memset(void *dst, int c, size_t n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    while (n-- > 0)
        *d++ = static_cast<unsigned char>(c);
    return dst;
}

int memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *x = static_cast<const unsigned char *>(a);
    const unsigned char *y = static_cast<const unsigned char *>(b);
    for (; n > 0; --n, ++x, ++y) {
        // Bytes compare unsigned: 0x80 ranks above 0x7F.
        if (*x != *y)
            return *x - *y;
    }
    return 0;
}

} // extern "C"
