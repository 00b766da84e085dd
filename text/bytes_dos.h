// bytes_dos.h - the byte helpers' prefixes on MS-DOS: copy and search by the 386's string instructions.
// (Internal to bytes.cpp; the other helpers keep the plain loops of bytes_plain.h.)
//
// On a 386, rep movsb moves a byte in 4 clocks and repne scasb compares one in
// 8; bytes.cpp's loops take about 20 clocks a byte. (DOSBox counts a repeated
// string instruction as one, so it shows more gain than a 386 has.) Offsets in
// the one segment fit 16 bits, so the 16-bit forms of the instructions serve,
// and the start-up has ES = DS and the direction flag clear.
#pragma once

// bytes_plain.h's prefixes, with its copy and search renamed out of the way.
#define copy_prefix plain_copy_prefix
#define find_prefix plain_find_prefix
#include "bytes_plain.h"
#undef copy_prefix
#undef find_prefix

inline unsigned copy_prefix(unsigned char *dst, const unsigned char *src, unsigned n)
{
    unsigned words = n / 4;
    unsigned rest = n % 4;
    asm volatile("rep movsl\n\t"
                 "movl %[rest], %%ecx\n\t"
                 "rep movsb"
                 : "+D"(dst), "+S"(src), "+c"(words)
                 : [rest] "r"(rest)
                 : "memory");
    return n;
}

inline unsigned find_prefix(const unsigned char *s, unsigned char b, unsigned n)
{
    if (n == 0)
        return 0;
    const unsigned char *p = s;
    unsigned count = n;
    asm volatile("repne scasb" : "+D"(p), "+c"(count) : "a"(b) : "cc", "memory");
    // p is behind the last byte compared: the hit, or the last of the n.
    return static_cast<unsigned>(p - s) - 1;
}
