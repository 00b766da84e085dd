// dos_scan.h - the list scan of the DOS program: a table loop over each block, lines worked out where it stops.
#pragma once

// Room kept in front of each block for the unfinished line of the last one, so
// that a line of up to a piece is scanned whole in one place.
constexpr unsigned DOS_SCAN_CARRY = 256;
// The smallest buffer dos_scan takes: the carry, one byte of a block, and the
// byte behind the block that stops the scan loop.
constexpr unsigned DOS_SCAN_MIN_BUFFER = DOS_SCAN_CARRY + 2;

// Whether dos_scan prints for this text exactly what print_matching_pieces
// prints: a text of 1 to PIECE_MAX characters without LF, CR or Ctrl-Z.
bool dos_scan_handles(const char *text);

// Prints what print_matching_pieces prints for the same list and text. handle is
// the list, open and not yet read from; it is read raw into buf, which holds
// size bytes, at least DOS_SCAN_MIN_BUFFER, in blocks of size - DOS_SCAN_CARRY - 1.
// Returns false when a read failed.
bool dos_scan(int handle, unsigned char *buf, unsigned size, const char *text);
