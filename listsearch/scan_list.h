// scan_list.h - the list scan: prints the list lines that hold the search text, and colon lines.
#pragma once

#include "stream.h"

// Characters of a list line read at once; the rest of a longer line is read as a
// piece of its own.
constexpr unsigned PIECE_MAX = 249;

// Opens the list file named by LINEPICK (unchanged, however long), or
// C:\@@UTL\PHONE.TXT when it is not set, and prints every piece that holds text
// or begins with ":". Reports a list that cannot be opened or read with one
// line on standard output. text is upper-cased and not empty.
void scan_list(const char *text);

// Reads the open list stream in pieces of at most PIECE_MAX characters, each up
// to and including its line end, and prints with "%s" every piece in which
// find_text finds text or whose first character is ":". A zero byte ends a piece
// as a string for both. Returns false when a read failed.
bool print_matching_pieces(Stream *list, const char *text);
