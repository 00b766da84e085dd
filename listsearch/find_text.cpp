// find_text.cpp - the match rule that makes LINEPICK's search blind to letter case.
#include "find_text.h"

#include "bytes.h"

namespace {

bool pair_matches(char line_char, char text_char)
{
    // Taken as signed bytes, so that 128 to 255 in the line are below 96 and never fold.
    int l = static_cast<signed char>(line_char);
    int t = static_cast<signed char>(text_char);
    return l == t || (l > 96 && l - t == 32);
}

} // namespace

unsigned find_text(const char *line, const char *text)
{
    unsigned line_len = str_len(line);
    unsigned text_len = str_len(text);
    if (line_len == 0 || text_len > line_len)
        return 0;
    for (unsigned p = 0; p <= line_len - text_len; p++) {
        unsigned i = 0;
        while (i < text_len && pair_matches(line[p + i], text[i]))
            i++;
        if (i == text_len)
            return p + 1;
    }
    return 0;
}
