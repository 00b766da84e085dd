// environment.h - finding a variable in an environment block, for the DOS and Windows layers.
#pragma once

// A character of a variable name as it is compared: with fold_case, A to Z as a to z.
inline char variable_name_char(char c, bool fold_case)
{
    return fold_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The value of the variable name in block ("NAME=value" entries, each ended by a
// zero byte, the block by an empty entry), or nullptr when it is not set. A name
// may begin with "=" (Windows so keeps the current directory of each drive): the
// separator is the first "=" behind the name's first character. Windows matches
// names with fold_case, DOS as they stand; inline, so that DOS carries no folding.
inline const char *find_variable(const char *block, const char *name, bool fold_case)
{
    for (const char *entry = block; *entry != 0;) {
        const char *n = name;
        const char *e = entry;
        while (*n != 0 && variable_name_char(*n, fold_case) == variable_name_char(*e, fold_case)) {
            ++n;
            ++e;
        }
        if (*n == 0 && *e == '=' && e != entry)
            return e + 1;
        while (*entry != 0)
            ++entry;
        ++entry;
    }
    return nullptr;
}
