// filter_choice_test.cpp - the filter bytes chosen from a sample of the list.
#include "filter_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// With want 0x6E and mask 0x20 both 0x4E and 0x6E pass; with mask 0 only want itself does.
bool byte_passes(unsigned char b, unsigned char want, unsigned char mask)
{
    return (b | mask) == want;
}

// The offsets count from the start of the text, so place + at[k] must stay inside the sample for
// each k.
bool triple_passes(const Filter &f, const std::string &sample, size_t place)
{
    for (int k = 0; k < 3; k++)
        if (!byte_passes(static_cast<unsigned char>(sample[place + f.triple.at[k]]),
                         f.triple.want[k], f.triple.mask[k]))
            return false;
    return true;
}

// The flag pass's form of the triple: the same three bytes, from byte lead of the place.
bool led_passes(const Filter &f, const std::string &sample, size_t place)
{
    if (f.led.at[0] != 0)
        return false;
    for (int k = 0; k < 3; k++)
        if (!byte_passes(static_cast<unsigned char>(sample[place + f.lead + f.led.at[k]]),
                         f.led.want[k], f.led.mask[k]))
            return false;
    return true;
}

bool pair_passes(const Filter &f, const std::string &sample, size_t place)
{
    size_t a = place + f.at;
    return byte_passes(static_cast<unsigned char>(sample[a]), f.pair.want1, f.pair.mask1) &&
           byte_passes(static_cast<unsigned char>(sample[a + f.pair.gap]), f.pair.want2,
                       f.pair.mask2);
}

TEST(FilterChoice, BytesThatComeTogetherInTheListAreNotChosenTogether)
{
    // The text's rarest bytes by count are the accented letter and the other
    // letters of its word, and in this list that word is in every line: a filter
    // of them alone would let through every line.
    static const char *const firsts[] = {"Bernd", "Carla", "Dieter", "Eva", "Frank", "Anna"};
    std::string sample;
    for (unsigned i = 0; sample.size() < 6000; i++)
        sample += std::string("K\x94nig ") + firsts[i % 6] + "; Sales; ext " +
                  std::to_string(1000 + i) + ";\n";
    SearchForm form;
    prepare_search_form(&form, "\x94NIG ANNA");
    Filter f;
    choose_filter(&f, &form, reinterpret_cast<const unsigned char *>(sample.data()),
                  static_cast<unsigned>(sample.size()));
    unsigned matches = 0, others = 0;
    for (size_t at = sample.find('\x94'); at != std::string::npos;
         at = sample.find('\x94', at + 1)) {
        if (sample.compare(at + 1, 8, "nig Anna") == 0) {
            matches++;
            EXPECT_TRUE(triple_passes(f, sample, at)) << "at " << at;
            EXPECT_TRUE(led_passes(f, sample, at)) << "at " << at;
            EXPECT_TRUE(pair_passes(f, sample, at)) << "at " << at;
        } else {
            others++;
            EXPECT_FALSE(triple_passes(f, sample, at)) << "at " << at;
            EXPECT_FALSE(led_passes(f, sample, at)) << "at " << at;
            EXPECT_FALSE(pair_passes(f, sample, at)) << "at " << at;
        }
    }
    EXPECT_GT(matches, 0u);
    EXPECT_GT(others, 0u);
}

TEST(FilterChoice, ShortTextsRepeatTheirBytes)
{
    const std::string sample = "abcabc";
    for (const char *text : {"B", "BC"}) {
        SearchForm form;
        prepare_search_form(&form, text);
        Filter f;
        choose_filter(&f, &form, reinterpret_cast<const unsigned char *>(sample.data()),
                      static_cast<unsigned>(sample.size()));
        for (int k = 0; k < 3; k++)
            EXPECT_LT(f.triple.at[k], form.len) << text;
        EXPECT_LT(f.at + f.pair.gap, form.len) << text;
        EXPECT_TRUE(triple_passes(f, sample, 1)) << text;
        EXPECT_TRUE(led_passes(f, sample, 1)) << text;
        EXPECT_FALSE(triple_passes(f, sample, 0)) << text;
        EXPECT_FALSE(led_passes(f, sample, 0)) << text;
    }
}

} // namespace
