// find_text.cpp - the match rule that makes LINEPICK's search blind to letter case.
#include "find_text.h"

#include "bytes.h"

unsigned find_text(const char *line, const char *text)
{
    const unsigned char *l = reinterpret_cast<const unsigned char *>(line);
    const unsigned char *t = reinterpret_cast<const unsigned char *>(text);
    unsigned line_len = str_len(line);
    unsigned text_len = str_len(text);
    if (line_len == 0 || text_len > line_len)
        return 0;
    for (unsigned p = 0; p <= line_len - text_len; p++) {
        unsigned i = 0;
        while (i < text_len && line_char_matches(l[p + i], t[i]))
            i++;
        if (i == text_len)
            return p + 1;
    }
    return 0;
}
