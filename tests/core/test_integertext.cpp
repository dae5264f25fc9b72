/*
 * Pins down the rule readIntegerText applies to a text, and how ParseIntegerField turns the same
 * texts into Extended values or errors. One table drives both tests: a value means the text is
 * accepted with that result, and nullopt means it is rejected. The rows allow leading spaces only
 * (no tab or other blank) and a sign only before decimal digits. Hex after $, x, X, 0x or 0X is
 * read as 32 bits, so $FFFFFFFF is -1. Any number of leading zeros is accepted, but nothing may
 * follow the digits.
 */
#include "core/calc.h"
#include "core/integertext.h"
#include "core/pipeline.h"
#include "tests/support/extended_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using pelmoro::readIntegerText;

struct IntegerTextCase
{
    const char *name;
    std::string text;
    // nullopt means the text must be rejected.
    std::optional<std::int32_t> value;
};

const IntegerTextCase kIntegerTexts[] = {
    {"plain", "1000", 1000},
    {"zero", "0", 0},
    {"leading_spaces", "   1000", 1000},
    {"trailing_space", "1000 ", std::nullopt},
    {"only_spaces", "   ", std::nullopt},
    {"empty", "", std::nullopt},
    {"leading_tab", "\t1000", std::nullopt},
    {"plus", "+1000", 1000},
    {"minus", "-1000", -1000},
    {"minus_zero", "-0", 0},
    {"lone_minus", "-", std::nullopt},
    {"lone_plus", "+", std::nullopt},
    {"space_after_sign", "- 5", std::nullopt},
    {"double_sign", "--5", std::nullopt},
    {"leading_zeros", "0000000000000000000000001000", 1000},
    {"leading_zeros_at_limit", "000002147483647", 2147483647},
    {"max", "2147483647", 2147483647},
    {"min", "-2147483648", -2147483647 - 1},
    {"above_max", "2147483648", std::nullopt},
    {"below_min", "-2147483649", std::nullopt},
    {"plus_min_magnitude", "+2147483648", std::nullopt},
    {"huge", "99999999999999999999999999", std::nullopt},
    {"dollar_hex", "$3E8", 1000},
    {"x_hex", "x3e8", 1000},
    {"X_hex", "X3E8", 1000},
    {"0x_hex", "0x3E8", 1000},
    {"0X_hex", "0X3E8", 1000},
    {"spaces_before_hex", "  $3e8", 1000},
    {"hex_all_ones", "$FFFFFFFF", -1},
    {"hex_lowest", "$80000000", -2147483647 - 1},
    {"hex_highest_positive", "$7FFFFFFF", 2147483647},
    {"hex_leading_zeros", "$000000000000FFFFFFFF", -1},
    {"hex_nine_digits", "$100000000", std::nullopt},
    {"hex_zero", "$0", 0},
    {"hex_sign_before", "-$10", std::nullopt},
    {"hex_plus_before", "+$10", std::nullopt},
    {"hex_minus_0x", "-0x10", std::nullopt},
    {"lone_dollar", "$", std::nullopt},
    {"lone_0x", "0x", std::nullopt},
    {"lone_x", "x", std::nullopt},
    {"hex_bad_digit", "$1G", std::nullopt},
    {"hex_sign_after_prefix", "$-1", std::nullopt},
    {"double_prefix", "0x0x1", std::nullopt},
    {"zero_zero_x", "00x1", std::nullopt},
    {"letters_after_digits", "12a", std::nullopt},
    {"decimal_separator", "1,5", std::nullopt},
    {"decimal_point", "1.5", std::nullopt},
    {"exponent", "1e3", std::nullopt},
    {"hex_digits_without_prefix", "3E8", std::nullopt},
    {"inner_space", "1 000", std::nullopt},
    {"nul_byte",
     std::string("12\0"
                 "3",
                 4),
     std::nullopt},
    {"trailing_newline", "12\n", std::nullopt},
    {"fullwidth_digit", "\xEF\xBC\x91", std::nullopt},        // U+FF11
    {"arabic_indic_digit", "\xD9\xA1\xD9\xA2", std::nullopt}, // U+0661 U+0662
    {"nbsp_before",
     "\xC2\xA0"
     "12",
     std::nullopt}, // U+00A0
    {"high_byte_after", "12\xFF", std::nullopt},
};

class IntegerTextTest : public ::testing::TestWithParam<IntegerTextCase>
{
};

TEST_P(IntegerTextTest, ReadsByTheRule)
{
    const IntegerTextCase &c = GetParam();
    // Comparing the optionals checks acceptance and the value in one step.
    EXPECT_EQ(readIntegerText(c.text), c.value);
}

TEST_P(IntegerTextTest, FieldConvertsOrNamesTheText)
{
    const IntegerTextCase &c = GetParam();
    // The empty text is rejected by readIntegerText yet ParseIntegerField turns it into zero.
    // sameBits also requires that zero to be positive.
    if (c.text.empty()) {
        EXPECT_TRUE(pelmoro::testing::sameBits(pelmoro::ParseIntegerField(c.text),
                                               pelmoro::testing::ext(+0.0L)));
        return;
    }
    if (c.value) {
        // An accepted text must give the exact Extended for its integer, bit for bit.
        EXPECT_TRUE(pelmoro::testing::sameBits(pelmoro::ParseIntegerField(c.text),
                                               pelmoro::testing::ext(*c.value)));
        return;
    }
    try {
        pelmoro::ParseIntegerField(c.text);
        FAIL() << "no error for an invalid text";
    } catch (const pelmoro::EConvertError &error) {
        // The message quotes the text unchanged, spaces and odd bytes included.
        EXPECT_EQ(error.message(), "'" + c.text + "' is not a valid integer value");
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, IntegerTextTest, ::testing::ValuesIn(kIntegerTexts),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(IntegerText, LongTextIsRejectedWithTheWholeTextQuoted)
{
    const std::string text(1 << 20, '7');
    EXPECT_EQ(readIntegerText(text), std::nullopt);
    EXPECT_THROW(pelmoro::ParseIntegerField(text), pelmoro::EConvertError);
    try {
        pelmoro::ParseIntegerField(text);
    } catch (const pelmoro::EConvertError &error) {
        // The message adds 31 characters around the text: two quotes plus the 29 of " is not a
        // valid integer value". So all 1048576 characters are quoted, with nothing cut.
        EXPECT_EQ(error.message().size(), text.size() + 31);
    }
}

} // namespace
