// scan_output.h - what the block scan prints: runs of the list's own bytes, handed on whole.
#pragma once

#include "scan_state.h"

// Hands the run before to standard output and begins one of buf[from..to).
void start_run(Scan *s, unsigned from, unsigned to);

// Adds buf[from..to) to what is printed, joining it to the run before when they
// touch.
void print_bytes(Scan *s, unsigned from, unsigned to);

// print_bytes inline, for the span walk, where it is most of the work of a
// line. The searches call the one out of line: inline there too, it made the
// texts with little output 2 to 6 % slower (bench/README.md).
inline void print_in_run(Scan *s, unsigned from, unsigned to)
{
    if (from != s->run_end || s->run_end == s->run_start) {
        start_run(s, from, to);
        return;
    }
    s->run_end = to;
}

// Prints the piece buf[start..lf], which ends with the LF at lf, with a CR put
// before the LF where the list has none.
void print_to_line_end(Scan *s, unsigned start, unsigned lf);

// Hands what is printed to standard output; sets stopped when that fails.
void flush_run(Scan *s);
