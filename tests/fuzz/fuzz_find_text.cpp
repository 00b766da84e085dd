// fuzz_find_text.cpp - LINEPICK's match rule against a literal reading of it.
//
// Input: the text's length (1 byte), the text, then the line; each is taken up to
// its first zero byte, as the strings the rule compares.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "find_text.h"
#include "fuzz_support.h"

namespace {

// Try every start in turn; a pair matches when equal, or when the line character,
// as a signed byte, is above 96 and exactly 32 above the text character.
unsigned naive_find(const std::string &line, const std::string &text)
{
    if (line.empty() || text.size() > line.size())
        return 0;
    for (size_t p = 0; p + text.size() <= line.size(); p++) {
        size_t i = 0;
        for (; i < text.size(); i++) {
            int l = static_cast<signed char>(line[p + i]);
            int t = static_cast<signed char>(text[i]);
            if (!(l == t || (l > 96 && l == t + 32)))
                break;
        }
        if (i == text.size())
            return static_cast<unsigned>(p + 1);
    }
    return 0;
}

// A copy in an allocation of its exact size, so a read past the zero byte is caught.
char *exact_copy(const std::string &s)
{
    char *p = static_cast<char *>(std::malloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    size_t text_len = in.take_byte() % 64;
    std::string rest = in.rest();
    std::string text = rest.substr(0, text_len);
    std::string line = rest.substr(text.size());
    text = text.substr(0, text.find('\0'));
    line = line.substr(0, line.find('\0'));

    char *l = exact_copy(line);
    char *t = exact_copy(text);
    unsigned got = find_text(l, t);
    fuzz_check(got == naive_find(line, text), "find_text differs from the rule");
    std::free(t);
    std::free(l);
    return 0;
}
