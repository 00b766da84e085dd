// bytes.h - string and byte helpers for code that cannot use the C library.
#pragma once

unsigned str_len(const char *s);
void mem_copy(void *dst, const void *src, unsigned n);
// The first byte equal to c in p[0..n-1], or nullptr.
const unsigned char *mem_find(const void *p, int c, unsigned n);
// The last byte equal to c in p[0..n-1], or nullptr.
const unsigned char *mem_find_last(const void *p, int c, unsigned n);
