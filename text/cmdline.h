// cmdline.h - splits a command line handed over as one text into arguments.
#pragma once

// Splits line (it ends at its first CR or zero byte) by the DOS rules: blanks and
// tabs separate; a double quote switches quoting and is left out; n backslashes
// before a quote give n/2 backslashes and, when n is odd, a literal quote.
// The texts go into buf, zero-terminated, and argv[0..count-1] point at them.
// buf needs the line's length plus one byte. Returns the argument count, or -1
// when buf or max_args is too small.
int split_command_line(const char *line, char *buf, unsigned buf_size, char **argv, int max_args);
