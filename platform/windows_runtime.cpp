// windows_runtime.cpp - memcpy, memmove, memset and memcmp, which GCC may call even in freestanding code.
#include <stddef.h>

// Keeps the compiler from turning these loops back into calls of themselves.
#define RUNTIME_FUNCTION extern "C" __attribute__((optimize("no-tree-loop-distribute-patterns")))

RUNTIME_FUNCTION void *memcpy(void *dst, const void *src, size_t n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    while (n-- != 0)
        *d++ = *s++;
    return dst;
}

RUNTIME_FUNCTION void *memmove(void *dst, const void *src, size_t n)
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

RUNTIME_FUNCTION void *memset(void *dst, int byte, size_t n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    while (n-- != 0)
        *d++ = static_cast<unsigned char>(byte);
    return dst;
}

RUNTIME_FUNCTION int memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *x = static_cast<const unsigned char *>(a);
    const unsigned char *y = static_cast<const unsigned char *>(b);
    for (; n != 0; --n, ++x, ++y) {
        if (*x != *y)
            return *x - *y;
    }
    return 0;
}
