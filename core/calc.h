#pragma once

// One calculation turns the ten texts and levels of the main window into nine result texts.
// Calculate() converts the stock and temperature texts, asks HourlyProduction() for each mine's
// output per hour, converts the requirement texts, then lets StepToTarget() count the whole
// minutes the stock needs to stop being below its requirement, adding the per-minute production
// one rounded step at a time, and SplitMinutes() turns the count into days, hours and minutes.
// Every quantity is an x87 extended real, rounded to nearest after each operation; the first
// failing step ends the run with EConvertError or EOverflow and nothing is returned.

#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "the calculation needs long double to be the x87 80-bit extended type");

namespace pelmoro {

enum TResourceKind
{
    rkMetal,
    rkCrystal,
    rkDeuterium
};

// The fixed processing and column order.
inline constexpr std::array<TResourceKind, 3> kResourceKinds{rkMetal, rkCrystal, rkDeuterium};

// Minute, hour and day counters. An extended real would stop counting at 2^64; the slowest
// resource that still gets there takes about 2^66 minutes, so 128 bits hold every count.
__extension__ typedef unsigned __int128 Counter;

// Shown in all three boxes of a resource whose stock never reaches its requirement.
inline constexpr std::string_view kNeverText = "\u221E";

struct TCalcInput
{
    std::array<std::string, 3> stock; // per TResourceKind, as typed
    std::array<std::int32_t, 3> level{1, 1, 1};
    std::array<std::string, 3> requirement; // per TResourceKind, as typed
    std::string maxTemperature;             // degrees Celsius, as typed
};

struct TResourceTexts
{
    std::string days;
    std::string hours;
    std::string minutes;
};

struct TCalcOutput
{
    std::array<TResourceTexts, 3> resource; // per TResourceKind
};

// The working record of one resource during a run.
struct TResourceState
{
    long double stock = 0;
    long double requirement = 0;
    long double hourlyProduction = 0;
    long double minuteProduction = 0;
    Counter minutes = 0;
    Counter hours = 0;
    Counter days = 0;
    bool neverReached = false; // set by StepToTarget when the stock can never get there
};

// Base of the errors a calculation raises. message() is the text shown to the user, byte for
// byte (what() stops at a NUL byte the user may have pasted into a field).
class Exception : public std::exception
{
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    const std::string &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

class EOverflow : public Exception
{
public:
    using Exception::Exception;
};

// The integer-text rule shared with the level controls: its value, or nothing when the text is
// not an integer text. Only ASCII spaces, signs, prefixes and digits count; any other byte makes
// the text invalid.
std::optional<std::int32_t> readIntegerText(std::string_view text);

// "'<text>' is not a valid integer value", quoting the text byte for byte.
std::string invalidIntegerMessage(std::string_view text);

// An empty text is exactly 0; anything else must be an integer text or EConvertError is raised.
long double ParseIntegerField(std::string_view text);

// 1.1 raised to a whole level, by repeated squaring (0 gives 1; -2147483648 gives 0).
long double LevelFactor(long double level);

// Units per hour; the temperature counts for deuterium only. Raises EOverflow.
long double HourlyProduction(TResourceKind kind, long double level, long double maxTemperature);

// Adds minuteProduction to stock, one rounded step per minute, while stock < requirement, and
// counts the steps in minutes; sets neverReached instead when that would never end.
void StepToTarget(TResourceState &state);

// Moves whole hours out of minutes and whole days out of hours.
void SplitMinutes(TResourceState &state);

// Decimal text of a counter: no sign, no leading zeros, no grouping.
std::string counterText(Counter counter);

TCalcOutput Calculate(const TCalcInput &input);

// How an error message is shown: a full stop is added unless the message is empty or its last
// byte is "." or below ("!", "'", ")" and the like keep their ending).
std::string withFullStop(std::string message);

} // namespace pelmoro
