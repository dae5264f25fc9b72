#pragma once

// One calculation turns the ten texts and levels of the main window into nine result texts.
// Calculate() converts the stock and temperature texts, asks HourlyProduction() for each mine's
// output per hour, converts the requirement texts, then lets StepToTarget() count the whole
// minutes the stock needs to stop being below its requirement, adding the per-minute production
// one rounded step at a time, and SplitMinutes() turns the count into days, hours and minutes.
// Every quantity is an x87 extended real (core/extended.h), rounded to nearest after each
// operation, with the same bits on every processor; the first failing step ends the run with
// EConvertError or EOverflow and nothing is returned. The steps are declared in core/pipeline.h.

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace pelmoro {

enum TResourceKind
{
    rkMetal,
    rkCrystal,
    rkDeuterium
};

// The fixed processing and column order.
inline constexpr std::array<TResourceKind, 3> kResourceKinds{rkMetal, rkCrystal, rkDeuterium};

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

TCalcOutput Calculate(const TCalcInput &input);

} // namespace pelmoro
