// block_scan.h - the list scan over whole read blocks, for the texts it can take.
#pragma once

// Whether scan_blocks prints for this text exactly what print_matching_pieces
// prints: a text of 1 to PIECE_MAX characters without CR or LF.
bool scan_blocks_handles(const char *text);

// Prints what print_matching_pieces prints for the same list and text, but
// searches each block read for the text and for colons and works out lines and
// pieces only around what it finds. handle is the list, open and not yet read
// from; it is read raw, a block at a time, into buf, which holds size bytes, at
// least BLOCK_SCAN_MIN_BUFFER. Returns false when a read failed.
bool scan_blocks(int handle, unsigned char *buf, unsigned size, const char *text);

constexpr unsigned BLOCK_SCAN_MIN_BUFFER = 1024;
