// pelmoro-calc: the calculation without the window, for scripts and for checking results.

#include "core/calc.h"
#include "identity/version.h"
#include "rules/errormessage.h"
#include "rules/fields.h"
#include "rules/levels.h"

#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Ends mid-sentence: printUsage appends each resource's minimum level from kLevelLimits and then
// kUsageTail, so the help always states the limits the code reads levels with.
constexpr std::string_view kUsageHead =
    "Usage: pelmoro-calc < calculations\n"
    "       pelmoro-calc --help | --version\n"
    "\n"
    "Reads one calculation per line from standard input: ten TAB-separated fields,\n"
    "  metal stock, metal level, metal requirement,\n"
    "  crystal stock, crystal level, crystal requirement,\n"
    "  deuterium stock, deuterium level, deuterium requirement, maximum temperature (C).\n"
    "Fields are the window's texts as typed; a trailing CR is dropped. A level that is not\n"
    "an integer text counts as its control's minimum";
constexpr std::string_view kUsageTail =
    "\n"
    "Writes one line per input line, flushed at once:\n"
    "  nine TAB-separated texts: metal days, hours, minutes, crystal days, hours, minutes,\n"
    "  deuterium days, hours, minutes (\"\xE2\x88\x9E\" for a requirement never reached);\n"
    "  or \"error\", TAB, the message as the error box shows it;\n"
    "  or \"invalid\", TAB, the reason, for a line without exactly ten fields.\n"
    "Exit status: 1 if some line was invalid, otherwise 0.\n";

// The GNU form: program, package and version, then copyright, licence and warranty.
constexpr std::string_view kVersion =
    "pelmoro-calc (Pelmoro) " PELMORO_SHOWN_VERSION "\n"
    "Copyright (C) " PELMORO_RELEASE_YEAR " Tomvar\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

void printUsage()
{
    using pelmoro::kLevelLimits;
    std::cout << kUsageHead << " (metal " << kLevelLimits[pelmoro::rkMetal].minimum << ", crystal "
              << kLevelLimits[pelmoro::rkCrystal].minimum << ", deuterium "
              << kLevelLimits[pelmoro::rkDeuterium].minimum << ").\n"
              << kUsageTail;
}

// Every TAB ends a field, so n TABs give n+1 fields: "a\tb" gives "a" and "b", an empty line gives
// one empty field, and a trailing TAB gives an empty last field. The views point into the caller's
// line, which must outlive them.
std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

// Joins the nine texts with TABs, in kResourceKinds order and days, hours, minutes within each;
// the separator is empty only before the first text. Only pelmoro::Exception is turned into an
// error line.
std::string calculateLine(const std::vector<std::string_view> &fields)
{
    const pelmoro::TCalcInput input = pelmoro::calcInputFromFields(fields);
    try {
        const pelmoro::TCalcOutput output = pelmoro::Calculate(input);
        std::string line;
        const char *separator = "";
        for (const pelmoro::TResourceTexts &texts : output.resource) {
            for (const std::string *text : {&texts.days, &texts.hours, &texts.minutes}) {
                line += separator;
                line += *text;
                separator = "\t";
            }
        }
        return line;
    } catch (const pelmoro::Exception &error) {
        return "error\t" + pelmoro::withFullStop(error.message());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Anything but exactly one of --help, -h or --version ends the run with status 2 before any
    // input is read.
    if (argc > 1) {
        if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
            printUsage();
            return 0;
        }
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::cout << kVersion;
            return 0;
        }
        std::cerr << "pelmoro-calc: takes no arguments (see --help)\n";
        return 2;
    }

    // Unsyncs the C++ streams from C stdio for speed; after this, output must go through the
    // streams only, or the two can interleave out of order.
    std::ios::sync_with_stdio(false);
    // Becomes 1 at the first invalid line and stays so; a calculation error is a valid line and
    // leaves it at 0.
    int status = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        // Only one CR is dropped, so CRLF input splits into the same fields as LF input.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string_view> fields = splitFields(line);
        // A line with the wrong count is not calculated: nine fields give "invalid\texpected 10
        // TAB-separated fields, found 9".
        if (fields.size() != pelmoro::kFieldCount) {
            std::cout << "invalid\texpected " << pelmoro::kFieldCount
                      << " TAB-separated fields, found " << fields.size() << '\n';
            status = 1;
        } else {
            std::cout << calculateLine(fields) << '\n';
        }
        // Flushed per line so a script feeding lines through a pipe gets each answer before it
        // sends the next.
        std::cout.flush();
    }
    return status;
}
