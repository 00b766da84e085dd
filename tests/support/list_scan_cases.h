// list_scan_cases.h - unit test helper: lists and texts that try a list scan against
// the piece reader, for every scan that must print what the piece reader prints.
#pragma once

#include <string>
#include <vector>

#include "random.h"

// A list and the texts to look for in it, named for what the case tries.
struct ListCase {
    const char *what;
    std::string list;
    std::vector<std::string> texts;
};

inline std::string repeat(unsigned n, char c = 'x')
{
    return std::string(n, c);
}

inline std::string times(unsigned n, const std::string &s)
{
    std::string out;
    for (unsigned i = 0; i < n; i++)
        out += s;
    return out;
}

// The traps of pieces and DOS text that every scan meets alike: piece boundaries,
// line ends, colons, the fold, tabs, and lists empty or without a final line end.
inline std::vector<ListCase> piece_trap_cases()
{
    return {
        {"a match across the piece boundary, and one inside the second piece",
         repeat(246) + "Kraus" + repeat(60) + "\r\n" + repeat(249) + "KRAUS" + repeat(10) + "\r\n",
         {"KRAUS", "X", "SX", "XK"}},
        {"249, 248, 250 and 498 characters with CR LF, LF and CR CR LF",
         repeat(249) + "\r\n" + repeat(248) + "\r\n" + repeat(250) + "\n" + repeat(249) + "\n" +
             repeat(498) + "\r\n" + repeat(248) + "\r\r\n" + repeat(247) + "\r\r\n" + "x\r\n",
         {"X", "XX", repeat(249, 'X'), repeat(248, 'X'), "\t"}},
        {"colons at line starts, piece starts and elsewhere",
         ":a\r\n" + repeat(249) + ":b\r\n" + repeat(248) + ":c\r\n" + repeat(498) + ":d\r\n" +
             "e:\r\n:\n:" + std::string("\0", 1) + "x\r\n" + repeat(250) +
             "\n:" + repeat(300, ':') + "\r\n",
         {"NOBODY", ":", "::", "X:"}},
        {"lone CRs, a CR last, LF-only lines",
         "a\rb\r\r\nKraus\rx\n\rKraus\r\n\r\n\n\nKraus\r",
         {"KRAUS", "B", "X", "\t"}},
        {"the fold: 91 to 95 match 123 to 127, 64 never matches 96",
         "{|}~\x7f\r\n[\\]^_\r\n`@\r\nabc ABC\r\n\xe9\xc9\r\n",
         {"[", "{", "\\]^_", "_", "\x7f", "@", "`", "C A", "\xc9", "\xe9", "ABC"}},
        {"tabs in text and list", "a\tb\r\nA\tB\r\nab\r\n", {"A\tB", "\t"}},
        {"an empty list", "", {"X"}},
        {"only Ctrl-Z", "\x1a: header\r\n", {"X"}},
        {"no final line end", "x\r\n: last", {"LAST", "X"}},
    };
}

// Texts made of one short part again and again, against lines of the same part
// that break off or change near their end.
inline std::vector<ListCase> repeating_text_cases()
{
    return {
        {"ab again and again, the line ending in aa",
         times(40, times(120, "ab") + "aa\r\n") + times(60, "ab") + "\r\n",
         {times(20, "AB"), times(60, "AB"), "ABA", times(59, "AB") + "A"}},
        {"found late in the line, in either case, and across a piece boundary",
         times(20, "ab") + "AbAbAbaB\r\n" + times(124, "ab") + "aabab\n" + times(300, "ab") +
             "\r\n" + times(123, "ab") + "a" + times(4, "ab") + "\r\n",
         {"ABABABAB", times(5, "AB"), "BABA", "AABAB", times(124, "AB") + "A"}},
        {"brackets and braces: two text bytes that one line byte matches",
         times(30, times(100, "{[") + "{{\r\n") + times(50, "[{") + "\r\n",
         {times(20, "[{"), times(20, "{["), times(20, "[["), "[{[{[{["}},
        {"colons among the repeats",
         times(20, ":" + times(130, "ab") + "\n"),
         {times(64, "AB"), ":ABAB", "B:A"}},
    };
}

// Random lists: line lengths around the piece length, every kind of line end,
// colons, zero bytes, Ctrl-Z, mixed case, the fold pairs and bytes above 127.
inline std::string random_list(Random *r, bool with_ctrl_z)
{
    static const char alphabet[] = "KRAUSkraus  xyzXYZ[{\\|]}^~_\x7f`@:\t\xe9\xc9\r";
    std::string out;
    unsigned lines = 20 + r->below(60);
    for (unsigned i = 0; i < lines; i++) {
        unsigned roll = r->below(10);
        unsigned n = roll < 2 ? r->below(12) : roll < 8 ? 240 + r->below(21) : 490 + r->below(20);
        if (r->below(8) == 0)
            out += ':';
        for (unsigned j = 0; j < n; j++) {
            unsigned pick = r->below(200);
            if (pick == 0)
                out += '\0';
            else if (pick == 1)
                out += static_cast<char>(0x80 + r->below(128));
            else
                out += alphabet[r->below(sizeof alphabet - 1)];
        }
        unsigned end = r->below(20);
        out += end < 12 ? "\r\n" : end < 17 ? "\n" : end < 19 ? "\r\r\n" : "\r";
    }
    if (with_ctrl_z)
        out.insert(r->below(static_cast<unsigned>(out.size()) + 1), 1, '\x1a');
    if (r->below(4) == 0)
        out.resize(out.size() - r->below(3));
    return out;
}

// The texts tried on a random list: fixed ones, and up to four cut from the list
// itself, so that many are found, some across a boundary; a cut text is kept
// where handles(text) says the scan takes it.
template <typename Handles>
std::vector<std::string> random_list_texts(Random *r, const std::string &list, Handles handles)
{
    std::vector<std::string> texts = {"KRAUS", "K", "[", "{", "\\]^_", "S K", "\t", ":", "\xe9"};
    for (int i = 0; i < 4; i++) {
        unsigned at = r->below(static_cast<unsigned>(list.size()));
        std::string t = list.substr(at, 1 + r->below(6));
        for (char &c : t)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        if (t.find('\0') == std::string::npos && handles(t.c_str()))
            texts.push_back(t);
    }
    return texts;
}

// A random text, and a random list without zero bytes in which nearly every line
// holds it in mixed case.
inline std::string dense_random_list(Random *r, std::string *text)
{
    static const char alphabet[] = "kraus KRAUS xyz[{\\|]}^~_\x7f`@:\t\xe9\r";
    text->clear();
    for (unsigned n = 1 + r->below(12); text->size() < n;)
        *text += "KRAUS [_X:\xe9"[r->below(11)];
    std::string list;
    unsigned lines = 50 + r->below(300);
    for (unsigned i = 0; i < lines; i++) {
        unsigned roll = r->below(10);
        unsigned n = roll < 5 ? r->below(60) : roll < 8 ? 230 + r->below(40) : r->below(800);
        std::string line;
        for (unsigned j = 0; j < n; j++)
            line += alphabet[r->below(sizeof alphabet - 1)];
        if (r->below(10) != 0) {
            std::string t = *text;
            for (char &c : t)
                if (c >= 'A' && c <= '_' && r->below(2) != 0)
                    c = static_cast<char>(c + 32);
            line.insert(r->below(static_cast<unsigned>(line.size()) + 1), t);
        }
        unsigned end = r->below(10);
        list += line + (end < 6 ? "\r\n" : end < 9 ? "\n" : "\r\r\n");
    }
    return list;
}
