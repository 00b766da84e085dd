// span_walk.h - the block scan where line after line is printed: bits of line ends and filter passes.
#pragma once

#include "scan_state.h"

// Prepares the walk for the text of the scan, its form made.
void prepare_span_walk(Scan *s);

// Prints the pieces from p, a piece start, for as long as each one is printed,
// within the lines of buf[p..to), which holds no zero byte. Returns where it
// stopped: behind a piece not printed (*in_run is then false), or at a piece
// start near the region's end, which it leaves to the caller.
unsigned run_pieces(Scan *s, unsigned p, unsigned to, bool *in_run);
