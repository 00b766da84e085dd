// dos_strings.cpp - memcpy, memset, memchr and strlen with the 386's repeated string instructions.
#include <stddef.h>

// A repeated string instruction moves, stores or compares a byte in 4 to 8 clocks
// on a 386, where a loop of single instructions takes about 20. Code of the .COM
// programs runs in 16-bit mode, so the instructions count in CX and address
// through SI and DI: every buffer lies within the program's 64 KiB segment, and
// start-up has cleared the direction flag.

extern "C" void *memcpy(void *dst, const void *src, size_t n)
{
    void *d = dst;
    asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
    return dst;
}

extern "C" void *memset(void *dst, int byte, size_t n)
{
    void *d = dst;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(byte) : "memory");
    return dst;
}

extern "C" void *memchr(const void *p, int c, size_t n)
{
    if (n == 0)
        return nullptr;
    const unsigned char *s = static_cast<const unsigned char *>(p);
    bool found;
    // Stops behind the first byte equal to AL, with ZF set, or after n bytes.
    asm("repne scasb" : "+D"(s), "+c"(n), "=@ccz"(found) : "a"(c) : "memory");
    return found ? const_cast<unsigned char *>(s - 1) : nullptr;
}

extern "C" size_t strlen(const char *s)
{
    const char *p = s;
    size_t left = 0xFFFF;
    asm("repne scasb" : "+D"(p), "+c"(left) : "a"(0) : "memory");
    return static_cast<size_t>(p - s) - 1;
}
