// find_text.h - the match rule that makes LINEPICK's search blind to letter case.
#pragma once

// The 1-based position in line of the first occurrence of text, or 0 when there
// is none. Both are zero-terminated; the line is taken whole, its line end
// included. A line character matches a text character that is equal to it, or
// that is exactly 32 below it when the line character, as a signed 8-bit number,
// is above 96: so a to z in the line also match A to Z, and { | } ~ DEL also
// match [ \ ] ^ _. Text characters are never folded; the caller upper-cases the
// text first. An empty line never matches.
unsigned find_text(const char *line, const char *text);
