/*
 * Checks the rules for a level control's text against its limits: readLevel parses the text as a
 * 32-bit integer, accepting $ and 0x hexadecimal and leading spaces, and falls back to the minimum
 * on empty or unreadable text; steppedLevel moves the read value one step without leaving the
 * limits; levelOnLeaving gives a corrected value only when the read value is outside them.
 * clampLevel and settableLevels favour the minimum when the limits are reversed, and
 * isLevelTypeable decides what a key press may insert.
 */
#include "rules/levels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Limits of 1 to 100, minimum first.
constexpr pelmoro::LevelLimits kMetal{1, 100};
// Zero for both limits means none: the full 32-bit range is settable and nothing is clamped.
constexpr pelmoro::LevelLimits kUnlimited{0, 0};
// Written as a subtraction because the literal 2147483648 does not fit in int, so -2147483648
// would not be an int.
constexpr std::int32_t kLowest = -2147483647 - 1;
constexpr std::int32_t kHighest = 2147483647;

// One control state and what each rule makes of it.
struct LevelCase
{
    const char *name;
    pelmoro::LevelLimits limits;
    std::string text;
    std::int32_t read;
    std::int32_t up;
    std::int32_t down;
    // Empty in every case whose read value lies within the limits, even when the text is empty or
    // letters.
    std::optional<std::int32_t> onLeaving;
};

// Out-of-range text steps to the nearest limit in either direction, so 150 gives 100 both up and
// down and 0 gives 1; a trailing space spoils the whole text while leading spaces are skipped;
// $FFFFFFFF wraps to -1; stepping stops at the ends of the 32-bit range rather than overflowing.
const LevelCase kLevelCases[] = {
    {"metal_in_range", kMetal, "50", 50, 51, 49, std::nullopt},
    {"metal_at_top", kMetal, "100", 100, 100, 99, std::nullopt},
    {"metal_at_bottom", kMetal, "1", 1, 2, 1, std::nullopt},
    {"metal_typed_above", kMetal, "150", 150, 100, 100, 100},
    {"metal_typed_zero", kMetal, "0", 0, 1, 1, 1},
    {"metal_typed_negative", kMetal, "-5", -5, 1, 1, 1},
    {"metal_empty_reads_minimum", kMetal, "", 1, 2, 1, std::nullopt},
    {"metal_letters_read_minimum", kMetal, "abc", 1, 2, 1, std::nullopt},
    {"metal_decimal_separator", kMetal, "1.5", 1, 2, 1, std::nullopt},
    {"metal_hex", kMetal, "$10", 16, 17, 15, std::nullopt},
    {"metal_hex_above", kMetal, "0xFF", 255, 100, 100, 100},
    {"metal_leading_spaces", kMetal, "  7", 7, 8, 6, std::nullopt},
    {"metal_trailing_space_reads_minimum", kMetal, "7 ", 1, 2, 1, std::nullopt},
    {"unlimited_empty_reads_zero", kUnlimited, "", 0, 1, -1, std::nullopt},
    {"unlimited_pasted_text", kUnlimited, "abc", 0, 1, -1, std::nullopt},
    {"unlimited_below_zero", kUnlimited, "0", 0, 1, -1, std::nullopt},
    {"unlimited_large_kept", kUnlimited, "150000", 150000, 150001, 149999, std::nullopt},
    {"unlimited_top_stays", kUnlimited, "2147483647", kHighest, kHighest, kHighest - 1,
     std::nullopt},
    {"unlimited_bottom_stays", kUnlimited, "-2147483648", kLowest, kLowest + 1, kLowest,
     std::nullopt},
    {"unlimited_hex_minus_one", kUnlimited, "$FFFFFFFF", -1, 0, -2, std::nullopt},
};

class LevelRules : public testing::TestWithParam<LevelCase>
{
};

TEST_P(LevelRules, ReadStepAndLeave)
{
    const LevelCase &c = GetParam();
    EXPECT_EQ(pelmoro::readLevel(c.text, c.limits), c.read);
    EXPECT_EQ(pelmoro::steppedLevel(c.text, c.limits, +1), c.up);
    EXPECT_EQ(pelmoro::steppedLevel(c.text, c.limits, -1), c.down);
    EXPECT_EQ(pelmoro::levelOnLeaving(c.text, c.limits), c.onLeaving);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRules, testing::ValuesIn(kLevelCases),
                         [](const testing::TestParamInfo<LevelCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(LevelRules, SettingClampsOnlyWithLimits)
{
    EXPECT_EQ(pelmoro::clampLevel(150, kMetal), 100);
    EXPECT_EQ(pelmoro::clampLevel(0, kMetal), 1);
    EXPECT_EQ(pelmoro::clampLevel(kLowest, kUnlimited), kLowest);
    EXPECT_EQ(pelmoro::clampLevel(kHighest, kUnlimited), kHighest);
    // Limits the wrong way round: below the minimum wins.
    EXPECT_EQ(pelmoro::clampLevel(3, {10, 5}), 10);
}

TEST(LevelRules, SettableLevelsAsAScreenReaderIsToldThem)
{
    EXPECT_EQ(pelmoro::settableLevels(kMetal).minimum, 1);
    EXPECT_EQ(pelmoro::settableLevels(kMetal).maximum, 100);
    EXPECT_EQ(pelmoro::settableLevels(kUnlimited).minimum, kLowest);
    EXPECT_EQ(pelmoro::settableLevels(kUnlimited).maximum, kHighest);
    // Limits the wrong way round: nothing above the minimum can be set.
    EXPECT_EQ(pelmoro::settableLevels({10, 5}).minimum, 10);
    EXPECT_EQ(pelmoro::settableLevels({10, 5}).maximum, 10);
}

struct TypingCase
{
    const char *name;
    std::string typed;
    // The separator as UTF-8 text; it may take several bytes, as the Arabic one does.
    const char *decimalSeparator;
    bool typeable;
};

const TypingCase kTypings[] = {
    {"digit", "7", ".", true},
    {"digits_at_once", "2024", ".", true},
    {"plus", "+", ".", true},
    {"minus", "-", ".", true},
    {"empty", "", ".", true},
    {"letter", "a", ".", false},
    {"space", " ", ".", false},
    {"digit_and_letter", "7a", ".", false},
    {"full_stop_as_the_separator", ".", ".", true},
    {"comma_as_the_separator", ",", ",", true},
    {"full_stop_where_the_separator_is_a_comma", ".", ",", false},
    {"arabic_separator", "\xD9\xAB", "\xD9\xAB", true},
    {"separator_only_on_its_own", "1.5", ".", false},
    {"backspace", "\b", ".", true},
    {"escape", "\x1B", ".", true},
    {"delete", "\x7F", ".", true},
    {"c1_control", "\xC2\x85", ".", true},
    {"tab", "\t", ".", true},
    {"enter", "\r", ".", false},
    {"line_feed", "\n", ".", false},
    {"fullwidth_digit", "\xEF\xBC\x97", ".", false},
    {"superscript_two", "\xC2\xB2", ".", false},
    {"minus_sign", "\xE2\x88\x92", ".", false},
    {"smiley", "\xF0\x9F\x98\x80", ".", false},
};

class TypingFilter : public testing::TestWithParam<TypingCase>
{
};

TEST_P(TypingFilter, LetsInDigitsSignsTheSeparatorAndControls)
{
    EXPECT_EQ(pelmoro::isLevelTypeable(GetParam().typed, GetParam().decimalSeparator),
              GetParam().typeable);
}

INSTANTIATE_TEST_SUITE_P(Keys, TypingFilter, testing::ValuesIn(kTypings),
                         [](const testing::TestParamInfo<TypingCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
