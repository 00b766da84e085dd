// span_walk.h - the block scan where line after line is printed: bits of line ends and filter passes.
#pragma once

#include "scan_state.h"

// Tests the pieces from p, a piece start, one after the other, within the lines
// of buf[p..to), which holds no zero byte, and prints those that hold the text or
// begin with a colon, for as long as no more than a few in a row go unprinted.
// Returns where it stopped: behind the piece not printed that ended the walk
// (*in_run is then false), or at a piece start near the region's end, which it
// leaves to the caller.
unsigned run_pieces(Scan *s, unsigned p, unsigned to, bool *in_run);
