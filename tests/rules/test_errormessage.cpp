#include "rules/errormessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FullStopCase
{
    const char *name;
    std::string message;
    std::string shown;
};

const FullStopCase kFullStops[] = {
    {"plain", "Floating point overflow", "Floating point overflow."},
    {"full_stop", "Done.", "Done."},
    {"exclamation", "Stop!", "Stop!"},
    {"parenthesis", "(sic)", "(sic)"},
    {"apostrophe", "'12a' is not a valid integer value'", "'12a' is not a valid integer value'"},
    {"question", "Why?", "Why?."},
    {"colon", "Note:", "Note:."},
    {"accented_letter", "Perch\xC3\xA9", "Perch\xC3\xA9."},
    {"digit", "Code 7", "Code 7."},
    {"comma", "a,", "a,"},
    {"space", "a ", "a "},
    {"empty", "", ""},
};

class FullStopTest : public ::testing::TestWithParam<FullStopCase>
{
};

TEST_P(FullStopTest, AddsAFullStopAfterHigherCodes)
{
    EXPECT_EQ(pelmoro::withFullStop(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Messages, FullStopTest, ::testing::ValuesIn(kFullStops),
                         [](const auto &info) { return std::string(info.param.name); });

std::string repeated(const std::string &text, std::size_t times)
{
    std::string result;
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// A text of n decimal digits, 0123456789 over and over, so that a cut shows where it fell.
std::string digits(std::size_t n)
{
    std::string text(n, '0');
    for (std::size_t i = 0; i < n; ++i)
        text[i] = static_cast<char>('0' + i % 10);
    return text;
}

const std::string kEllipsis = "\xE2\x80\xA6";
const std::string x199 = std::string(199, 'x');
const std::string y200 = std::string(200, 'y');
const std::string y60 = std::string(60, 'y');

struct ShorteningCase
{
    const char *name;
    std::string message;
    std::string shown;
};

// Lengths in UTF-16 units: over 300, the first 200 and the last 60 are kept, and a grapheme
// cluster across either cut is left out whole. Worked out by hand from where each character
// falls; in the comments, a character's units are counted from 0.
const ShorteningCase kShortenings[] = {
    {"empty", "", ""},
    {"300_units_whole", digits(300), digits(300)},
    {"301_units_shortened", digits(301), digits(200) + kEllipsis + digits(301).substr(241)},
    {"a_mebibyte", digits(1 << 20),
     digits(200) + kEllipsis + digits(1 << 20).substr((1 << 20) - 60)},
    // Counted in UTF-16 units, not bytes: 300 two-byte letters are shown whole.
    {"300_accented_letters_whole", repeated("\xC3\xA9", 300), repeated("\xC3\xA9", 300)},
    {"301_accented_letters", repeated("\xC3\xA9", 301),
     repeated("\xC3\xA9", 200) + kEllipsis + repeated("\xC3\xA9", 60)},
    // Counted in UTF-16 units, not characters: 151 smileys are 302 units.
    {"151_smileys", repeated("\xF0\x9F\x98\x80", 151),
     repeated("\xF0\x9F\x98\x80", 100) + kEllipsis + repeated("\xF0\x9F\x98\x80", 30)},
    // Units 199 and 200: the pair would end past the head.
    {"surrogate_pair_across_the_head", x199 + "\xF0\x9F\x98\x80" + y200, x199 + kEllipsis + y60},
    // 361 units, the tail from unit 301; the smiley at 300 and 301.
    {"surrogate_pair_across_the_tail",
     std::string(300, 'x') + "\xF0\x9F\x98\x80" + std::string(59, 'y'),
     std::string(200, 'x') + kEllipsis + std::string(59, 'y')},
    // The letter at 199, its accent at 200.
    {"combining_accent_across_the_head", x199 + "e\xCC\x81" + y200, x199 + kEllipsis + y60},
    // 361 units, the tail from unit 301; the letter at 300, its accent at 301.
    {"combining_accent_across_the_tail", std::string(300, 'x') + "e\xCC\x81" + std::string(59, 'y'),
     std::string(200, 'x') + kEllipsis + std::string(59, 'y')},
    {"combining_accent_starting_the_tail",
     std::string(301, 'x') + "e\xCC\x81" + std::string(58, 'y'),
     std::string(200, 'x') + kEllipsis + "e\xCC\x81" + std::string(58, 'y')},
    // KA with the vowel sign I (a spacing mark) at 199 and 200.
    {"devanagari_vowel_sign_across_the_head", x199 + "\xE0\xA4\x95\xE0\xA4\xBF" + y200,
     x199 + kEllipsis + y60},
    // A syllable in conjoining jamo, L V T, at 198, 199 and 200.
    {"hangul_jamo_across_the_head",
     std::string(198, 'x') + "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8" + y200,
     std::string(198, 'x') + kEllipsis + y60},
    // The flag of Italy from 197 to 200.
    {"flag_across_the_head", std::string(197, 'x') + "\xF0\x9F\x87\xAE\xF0\x9F\x87\xB9" + y200,
     std::string(197, 'x') + kEllipsis + y60},
    // Two flags, 195 to 198 and 199 to 202: the indicators pair from the start of their run.
    {"second_flag_across_the_head",
     std::string(195, 'x') + "\xF0\x9F\x87\xAE\xF0\x9F\x87\xB9\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7" +
         y200,
     std::string(195, 'x') + "\xF0\x9F\x87\xAE\xF0\x9F\x87\xB9" + kEllipsis + y60},
    // Thumbs up at 198 and 199, its medium skin tone at 200 and 201.
    {"emoji_modifier_across_the_head",
     std::string(198, 'x') + "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" + y200,
     std::string(198, 'x') + kEllipsis + y60},
    // Man, ZWJ, woman, ZWJ, girl from 195 to 202: one family.
    {"zwj_sequence_across_the_head",
     std::string(195, 'x') +
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7" + y200,
     std::string(195, 'x') + kEllipsis + y60},
    // CR at 199, LF at 200.
    {"cr_lf_across_the_head", x199 + "\r\n" + y200, x199 + kEllipsis + y60},
    {"nul_kept_in_the_head", std::string(100, 'a') + '\0' + std::string(299, 'b'),
     std::string(100, 'a') + '\0' + std::string(99, 'b') + kEllipsis + std::string(60, 'b')},
    {"tab_kept_in_the_tail", std::string(300, 'a') + '\t' + "b",
     std::string(200, 'a') + kEllipsis + std::string(58, 'a') + "\tb"},
    // A byte that starts no character is one unit of its own, cut nowhere else.
    {"invalid_bytes", std::string(400, '\xFF'),
     std::string(200, '\xFF') + kEllipsis + std::string(60, '\xFF')},
};

class ShorteningTest : public ::testing::TestWithParam<ShorteningCase>
{
};

TEST_P(ShorteningTest, KeepsTheHeadAndTheTailInWholeClusters)
{
    EXPECT_EQ(pelmoro::shortenedInTheMiddle(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Messages, ShorteningTest, ::testing::ValuesIn(kShortenings),
                         [](const auto &info) { return std::string(info.param.name); });

// The full stop is decided on the whole message, before it is shortened.
TEST(ErrorBoxMessage, AddsTheFullStopBeforeShortening)
{
    EXPECT_EQ(pelmoro::errorBoxMessage(std::string(400, 'a') + ":"),
              std::string(200, 'a') + kEllipsis + std::string(58, 'a') + ":.");
    EXPECT_EQ(pelmoro::errorBoxMessage(std::string(400, 'b') + "."),
              std::string(200, 'b') + kEllipsis + std::string(59, 'b') + ".");
    EXPECT_EQ(pelmoro::errorBoxMessage("Floating point overflow"), "Floating point overflow.");
}

} // namespace
