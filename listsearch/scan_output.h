// scan_output.h - what the block scan prints: runs of the list's own bytes, handed on whole.
#pragma once

#include "scan_state.h"

// Adds buf[from..to) to what is printed, joining it to the run before when they touch.
void print_bytes(Scan *s, unsigned from, unsigned to);

// Prints the piece buf[start..lf], which ends with the LF at lf, with a CR put
// before the LF where the list has none.
void print_to_line_end(Scan *s, unsigned start, unsigned lf);

// Hands what is printed to standard output; sets stopped when that fails.
void flush_run(Scan *s);
