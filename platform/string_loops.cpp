// string_loops.cpp - memcpy, memset, memchr and strlen as plain loops, for the Windows builds.
#include <stddef.h>

extern "C" void *memcpy(void *dst, const void *src, size_t n)
{
    unsigned char *d = static_cast<unsigned char *>(dst);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    while (n-- != 0)
        *d++ = *s++;
    return dst;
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
    for (; n != 0; --n, ++s)
        if (*s == static_cast<unsigned char>(c))
            return const_cast<unsigned char *>(s);
    return nullptr;
}

extern "C" size_t strlen(const char *s)
{
    size_t n = 0;
    while (s[n] != 0)
        n++;
    return n;
}
