// runtime.cpp - memmove and memcmp for the builds without a C library.
#include <stddef.h>

// The compiler may call these even in freestanding code (DOS, Windows). GCC would
// turn their loops back into calls of themselves; the build tells it not to
// (platform/CMakeLists.txt). memcpy, memset, memchr and strlen, which the text
// streams call for every piece they write, are each system's own: dos_strings.cpp,
// string_loops.cpp.

extern "C" void *memmove(void *dst, const void *src, size_t n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    if (d < s) {
        while (n-- != 0)
            *d++ = *s++;
    } else {
        while (n-- != 0)
            d[n] = s[n];
    }
    return dst;
}

extern "C" int memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *x = static_cast<const unsigned char *>(a);
    const unsigned char *y = static_cast<const unsigned char *>(b);
    for (; n != 0; --n, ++x, ++y) {
        if (*x != *y)
            return *x - *y;
    }
    return 0;
}
