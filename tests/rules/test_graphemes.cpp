#include "rules/graphemes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using pelmoro::decodeUtf8;

struct DecodeCase
{
    const char *name;
    std::string bytes;
    char32_t code;
    std::size_t length;
};

const DecodeCase kDecodes[] = {
    {"ascii", "A", U'A', 1},
    {"nul", std::string(1, '\0'), 0, 1},
    {"two_bytes", "\xC3\xA9", 0xE9, 2},
    {"three_bytes", "\xE2\x80\xA6", 0x2026, 3},
    {"four_bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
    {"last_code_point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
    {"lone_continuation", "\x80", 0xFFFD, 1},
    {"overlong_slash", "\xC0\xAF", 0xFFFD, 1},
    {"overlong_three_bytes", "\xE0\x80\xAF", 0xFFFD, 1},
    {"surrogate", "\xED\xA0\x80", 0xFFFD, 1},
    {"past_the_last_code_point", "\xF4\x90\x80\x80", 0xFFFD, 1},
    {"cut_short_at_the_end", "\xE2\x80", 0xFFFD, 1},
    {"cut_short_by_ascii",
     "\xE2"
     "A",
     0xFFFD, 1},
    {"byte_ff", "\xFF", 0xFFFD, 1},
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeTest, ReadsOneCharacterOrOneInvalidByte)
{
    const pelmoro::Utf8Character character = decodeUtf8(GetParam().bytes, 0);
    EXPECT_EQ(character.code, GetParam().code);
    EXPECT_EQ(character.length, GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(Bytes, DecodeTest, ::testing::ValuesIn(kDecodes),
                         [](const auto &info) { return std::string(info.param.name); });

// Each line of Unicode's test gives code points with "÷" (a boundary) or "×" (none) before each
// one and after the last: "÷ 0020 × 0308 ÷ 0020 ÷". The boundary at the end of a text is always
// there, so only those before the code points are held against the breaker.
TEST(GraphemeBreaker, PassesUnicodesOwnTest)
{
    std::ifstream file(PELMORO_GRAPHEME_BREAK_TEST);
    ASSERT_TRUE(file) << PELMORO_GRAPHEME_BREAK_TEST << " is missing: install unicode-data";
    std::string line;
    int lineNumber = 0;
    int cases = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::vector<std::pair<char32_t, bool>> expected; // code point, boundary before it
        std::string mark;
        std::string code;
        while (fields >> mark && fields >> code)
            expected.emplace_back(static_cast<char32_t>(std::stoul(code, nullptr, 16)),
                                  mark == "\xC3\xB7");
        if (expected.empty())
            continue;
        ++cases;
        pelmoro::GraphemeBreaker breaker;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(breaker.breaksBefore(expected[i].first), expected[i].second)
                << "line " << lineNumber << ", before code point " << i << ": " << line;
    }
    // The file of Unicode 15.0 holds 602 cases; far fewer means it was not read right.
    EXPECT_GT(cases, 500);
}

} // namespace
