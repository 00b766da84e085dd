// environment_test.cpp - the DOS and Windows variable lookup, with and without folding.
#include "environment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "NAME=value" entries, each ended by a zero byte, the block by an empty entry.
std::string block(std::initializer_list<const char *> entries)
{
    std::string b;
    // append stops at the entry's zero byte without copying it, so push_back adds it.
    for (const char *e : entries)
        b.append(e).push_back('\0');
    // With no entries this zero byte alone is the block, and the search ends at once.
    b.push_back('\0');
    return b;
}

const char *const UNSET = "<unset>";

std::string lookup(const std::string &b, const char *name, bool fold_case)
{
    const char *value = find_variable(b.c_str(), name, fold_case);
    // The value points into b; returning a std::string copies it. UNSET keeps a missing variable
    // apart from one set to an empty value.
    return value != nullptr ? value : UNSET;
}

TEST(FindVariableTest, NamesAndValues)
{
    // MVX stands before MV, and both before M, so a lookup that accepted a mere prefix would stop
    // at the wrong entry.
    const std::string env =
        block({"=C:=C:\\MHS", "MVX=  abc", "MV==x", "LINEPICK=", "Path=C:\\DOS", "M=1"});
    // For the empty name, the "=" that opens the first entry is the trap: it lies at the entry's
    // start, where find_variable takes no separator.
    struct {
        const char *what;
        const char *name;
        bool fold_case;
        const char *value;
    } cases[] = {
        {"the first = ends the name", "MV", false, "=x"},
        {"blanks are kept", "MVX", false, "  abc"},
        {"not the prefix of a longer name", "M", false, "1"},
        {"nor longer than the entry's", "MVXY", false, UNSET},
        {"an empty value counts as set", "LINEPICK", false, ""},
        {"DOS matches names as they stand", "mv", false, UNSET},
        {"DOS matches names as they stand", "PATH", false, UNSET},
        {"Windows folds A to Z", "mv", true, "=x"},
        {"Windows folds A to Z", "PATH", true, "C:\\DOS"},
        {"a name may begin with =", "=C:", false, "C:\\MHS"},
        {"a name may begin with =", "=c:", true, "C:\\MHS"},
        {"the leading = belongs to the name", "C:", false, UNSET},
        {"no name is empty", "", false, UNSET},
        {"no name is empty", "", true, UNSET},
        {"not set", "NOTSET", true, UNSET},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lookup(env, c.name, c.fold_case), c.value) << c.what << ": " << c.name;
}

TEST(FindVariableTest, FoldingTouchesOnlyLetters)
{
    // "[" and "{" lie 32 apart like "A" and "a", but are no letters.
    const std::string env = block({"A[=1", "\xc4X=2"});
    // A folds to a while "[" has to match itself. Adding 32 to every byte would turn "[" (0x5B)
    // into "{" (0x7B) and let the next lookup succeed.
    EXPECT_EQ(lookup(env, "a[", true), "1");
    EXPECT_EQ(lookup(env, "a{", true), UNSET);
    EXPECT_EQ(lookup(env, "\xe4x", true), UNSET); // bytes above 127 stay as they are
    // The byte 0xC4 matches itself unfolded, and X still folds beside it.
    EXPECT_EQ(lookup(env, "\xc4x", true), "2");
}

TEST(FindVariableTest, EmptyBlock)
{
    EXPECT_EQ(lookup(block({}), "MV", false), UNSET);
    EXPECT_EQ(lookup(block({}), "", true), UNSET);
}

} // namespace
