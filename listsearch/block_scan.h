// block_scan.h - the list scan over whole blocks of the list, for the texts it can take.
#pragma once

#include "scan_state.h"

// Whether the block scan prints for this text exactly what print_matching_pieces
// prints: a text of 1 to PIECE_MAX characters without CR or LF.
bool scan_blocks_handles(const char *text);

// Prints what print_matching_pieces prints for the same list and text, but
// searches each block read for the text and for colons and works out lines and
// pieces only around what it finds. handle is the list, open and not yet read
// from; it is read raw, a block at a time, into buf, which holds size bytes, at
// least BLOCK_SCAN_MIN_BUFFER. Returns false when a read failed.
bool scan_blocks(int handle, unsigned char *buf, unsigned size, const char *text);

constexpr unsigned BLOCK_SCAN_MIN_BUFFER = 1024;

// The same scan over views of the list that the caller brings: start_block_scan
// once, then scan_view for each view, the list's bytes from where the last view
// was done. A view holds at least BLOCK_SCAN_MIN_BUFFER bytes unless the list
// ends in it (*ended set by the caller); scan_view sets *ended at a Ctrl-Z and
// returns how many bytes it is done with, everything unless the list goes on:
// then at most PIECE_MAX bytes are left, which must begin the next view.
void start_block_scan(Scan *s, const char *text);
unsigned scan_view(Scan *s, const unsigned char *buf, unsigned len, bool *ended);

// Whether standard output failed, which ends the scan at once.
bool block_scan_stopped(const Scan *s);
