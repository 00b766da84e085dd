// find_text.h - the match rule that makes LINEPICK's search blind to letter case.
#pragma once

// The rule for one pair of characters: a line character matches a text character
// that is equal to it, or that is exactly 32 below it when the line character, as
// a signed 8-bit number, is above 96: so a to z in the line also match A to Z, and
// { | } ~ DEL also match [ \ ] ^ _. Text characters are never folded; the caller
// upper-cases the text first. Put as a mask: exactly the text bytes 65 to 95 have
// a second spelling, 32 above, and line byte b matches text byte t when
// (b | text_fold(t)) == (t | text_fold(t)).
constexpr unsigned char text_fold(unsigned char t)
{
    return t >= 65 && t <= 95 ? 0x20 : 0;
}

inline bool line_char_matches(unsigned char line_char, unsigned char text_char)
{
    return (line_char | text_fold(text_char)) == (text_char | text_fold(text_char));
}

// The 1-based position in line of the first occurrence of text, or 0 when there
// is none. Both are zero-terminated; the line is taken whole, its line end
// included. An empty line never matches.
unsigned find_text(const char *line, const char *text);
