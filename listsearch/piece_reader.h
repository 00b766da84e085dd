// piece_reader.h - the piece reader: the list read through the DOS stream, a piece at a time.
#pragma once

#include "stream.h"

// Characters of a list line read at once; the rest of a longer line is read as a
// piece of its own.
constexpr unsigned PIECE_MAX = 249;

// Reads the open list stream in pieces of at most PIECE_MAX characters, each up
// to and including its line end, and prints with "%s" every piece in which
// find_text finds text or whose first character is ":". A zero byte ends a piece
// as a string for both. Returns false when a read failed.
bool print_matching_pieces(Stream *list, const char *text);
