// block_scan.h - the list scan over whole read blocks, for the texts it can take.
#pragma once

#include "stream.h"

// Whether scan_blocks prints for this text exactly what print_matching_pieces
// prints: a text of 1 to PIECE_MAX characters without CR or LF.
bool scan_blocks_handles(const char *text);

// Prints what print_matching_pieces prints for the same list and text, but
// searches each block read for the text and for colons and works out lines and
// pieces only around what it finds. The list stream must be open and unread;
// its handle is read raw, a block at a time, into its buffer, which must hold
// at least BLOCK_SCAN_MIN_BUFFER bytes. Returns false when a read failed.
bool scan_blocks(Stream *list, const char *text);

constexpr unsigned BLOCK_SCAN_MIN_BUFFER = 1024;
