// pelmoro-calc through the real executable: its input and output contract.

#include "core/calc.h"
#include "rules/levels.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// The child gets the test's own environment through the last argument of posix_spawnp, so a search
// path or emulator setting set for the test reaches it.
extern char **environ;

namespace {

// What one run left behind: every byte written to standard output and the exit code, or -1 when
// the program did not exit normally.
struct Outcome
{
    std::string out;
    int status = -1;
};

// A running pelmoro-calc with its standard input and output on pipes.
class Calc
{
public:
    // The child reads the first pipe as standard input and writes the second as standard output.
    // All four original descriptors are closed in the child, and the parent closes its copies of
    // the child's ends, so that closing m_in gives the child end of file and the child's exit
    // gives m_out end of file; a stray copy of either write end would leave a reader waiting for
    // ever.
    explicit Calc(std::vector<std::string> args = {})
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        // The emulator of a cross build (words separated by spaces), then the program.
        std::vector<std::string> words;
        // An empty emulator setting gives no words, so argv[0] is then the program itself, looked
        // up on the search path unless it holds a slash.
        std::istringstream emulator(PELMORO_CALC_EMULATOR);
        for (std::string word; emulator >> word;)
            words.push_back(word);
        words.emplace_back(PELMORO_CALC);
        words.insert(words.end(), args.begin(), args.end());
        // The pointers point into the strings of words, which must stay unchanged until
        // posix_spawnp has returned.
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("spawn");
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    // Closing the input lets the child reach end of file and exit, so the wait returns; after
    // finish() m_pid is -1 and the child is not waited for a second time.
    ~Calc()
    {
        closeInput();
        if (m_out >= 0)
            close(m_out);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }

    // A pipe may take fewer bytes than offered, so the loop writes the rest until none are left; a
    // write that takes nothing throws.
    void write(const std::string &text)
    {
        const char *p = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t n = ::write(m_in, p, left);
            if (n <= 0)
                throw std::runtime_error("write");
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    // It can be called more than once: the descriptor is closed only the first time.
    void closeInput()
    {
        if (m_in >= 0)
            close(m_in);
        m_in = -1;
    }
    // One output line, waiting at most a few seconds for it; empty if none came.
    std::string readLine()
    {
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            pollfd fd{m_out, POLLIN, 0};
            if (poll(&fd, 1, 10000) <= 0)
                return {};
            char chunk[4096];
            const ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // It drains everything up to end of file, after any bytes readLine left buffered, then reaps
    // the child, so the output holds only what no earlier readLine returned.
    Outcome finish()
    {
        closeInput();
        Outcome run;
        char chunk[4096];
        run.out = m_buffer;
        for (ssize_t n; (n = read(m_out, chunk, sizeof chunk)) > 0;)
            run.out.append(chunk, static_cast<std::size_t>(n));
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
};

// All the input goes in before any output is read.
Outcome runWith(const std::string &input, std::vector<std::string> args = {})
{
    Calc calc(std::move(args));
    calc.write(input);
    return calc.finish();
}

// Joins with a tab between values and none at the end: nine empty values give eight tabs, which
// the program counts as nine fields.
std::string fields(std::initializer_list<std::string> values)
{
    std::string line;
    bool first = true;
    for (const std::string &value : values) {
        if (!first)
            line += '\t';
        line += value;
        first = false;
    }
    return line;
}

// The name becomes the test's parameter name, so it holds only letters, digits and underscores.
struct LineCase
{
    const char *name;
    std::string line;
    std::string output;
};

const LineCase kLines[] = {
    {"all_empty", fields({"", "", "", "", "", "", "", "", "", ""}),
     fields({"0", "0", "0", "0", "0", "0", "0", "0", "0"})},
    {"overview_example", fields({"", "1", "", "500", "5", "10000", "", "1", "", ""}),
     fields({"0", "0", "0", "2", "7", "33", "0", "0", "0"})},
    {"deuterium_at_40", fields({"", "1", "", "", "1", "", "", "10", "50000", "40"}),
     fields({"0", "0", "0", "0", "0", "0", "6", "16", "39"})},
    {"metal_level_10", fields({"", "10", "1000000", "", "", "", "", "", "", ""}),
     fields({"52", "4", "57", "0", "0", "0", "0", "0", "0"})},
    // Levels that are not integer texts read as the minimum: 1 for metal, 0 for the others.
    {"empty_levels", fields({"", "", "100", "", "", "100", "", "", "100", ""}),
     fields({"0", "1", "54", "0", "10", "1", "\xE2\x88\x9E", "\xE2\x88\x9E", "\xE2\x88\x9E"})},
    {"unreadable_metal_level", fields({"", "1.5", "100", "", "", "", "", "", "", ""}),
     fields({"0", "1", "54", "0", "0", "0", "0", "0", "0"})},
    {"unclamped_metal_level", fields({"", "150", "1000000", "", "", "", "", "", "", ""}),
     fields({"0", "0", "1", "0", "0", "0", "0", "0", "0"})},
    {"hex_level", fields({"", "$A", "1000000", "", "", "", "", "", "", ""}),
     fields({"52", "4", "57", "0", "0", "0", "0", "0", "0"})},
    {"trailing_cr", fields({"", "1", "", "500", "5", "10000", "", "1", "", ""}) + "\r",
     fields({"0", "0", "0", "2", "7", "33", "0", "0", "0"})},
    {"conversion_error", fields({"12a", "1", "zz", "", "", "", "", "", "", ""}),
     "error\t'12a' is not a valid integer value."},
    {"spaces_kept_in_message", fields({"", "", "", "", "", "", "", "", "", " 4 "}),
     "error\t' 4 ' is not a valid integer value."},
    {"overflow", fields({"", "118996", "", "", "", "", "", "", "", ""}),
     "error\tFloating point overflow."},
    {"nine_fields", fields({"", "", "", "", "", "", "", "", ""}),
     "invalid\texpected 10 TAB-separated fields, found 9"},
    {"eleven_fields", fields({"", "", "", "", "", "", "", "", "", "", ""}),
     "invalid\texpected 10 TAB-separated fields, found 11"},
    {"empty_line", "", "invalid\texpected 10 TAB-separated fields, found 1"},
};

class CliLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(CliLineTest, AnswersOneLine)
{
    const LineCase &c = GetParam();
    const Outcome run = runWith(c.line + "\n");
    EXPECT_EQ(run.out, c.output + "\n");
    // The exit code is 1 only when the answer starts with "invalid"; an "error" answer still exits
    // with 0.
    EXPECT_EQ(run.status, c.output.rfind("invalid", 0) == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Contract, CliLineTest, ::testing::ValuesIn(kLines),
                         [](const auto &info) { return std::string(info.param.name); });

// Each answer is read before the next line is written, so the program must answer every line as it
// arrives. The exit code is 1 even though the last line is valid, because an earlier line was
// invalid. finish() sees only the last answer, the earlier two having been taken by readLine.
TEST(Cli, AnswersEachLineBeforeTheNextArrives)
{
    Calc calc;
    calc.write(fields({"", "1", "100", "", "", "", "", "", "", ""}) + "\n");
    EXPECT_EQ(calc.readLine(), fields({"0", "1", "54", "0", "0", "0", "0", "0", "0"}));
    calc.write("bad\n");
    EXPECT_EQ(calc.readLine(), "invalid\texpected 10 TAB-separated fields, found 1");
    calc.write(fields({"", "1", "", "500", "5", "10000", "", "1", "", ""}));
    calc.closeInput(); // a last line without a newline still counts
    const Outcome run = calc.finish();
    EXPECT_EQ(run.out, fields({"0", "0", "0", "2", "7", "33", "0", "0", "0"}) + "\n");
    EXPECT_EQ(run.status, 1);
}

TEST(Cli, WorstCaseAnswersPromptly)
{
    Calc calc;
    // The smallest and largest 32-bit integers; the readLine wait limits how long the answer may
    // take.
    calc.write(fields({"-2147483648", "1", "2147483647", "", "", "", "", "", "", ""}) + "\n");
    EXPECT_EQ(calc.readLine(), fields({"3376546", "14", "47", "0", "0", "0", "0", "0", "0"}));
}

TEST(Cli, NoInputNoOutput)
{
    const Outcome run = runWith("");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 0);
}

TEST(Cli, HelpDescribesTheContract)
{
    const Outcome run = runWith("", {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("ten TAB-separated fields"), std::string::npos);
    EXPECT_NE(run.out.find("maximum temperature"), std::string::npos);
    using pelmoro::kLevelLimits;
    // The minimums are taken from kLevelLimits, so the help text must name the same values that
    // the table holds.
    const std::string minimums =
        "minimum (metal " + std::to_string(kLevelLimits[pelmoro::rkMetal].minimum) + ", crystal " +
        std::to_string(kLevelLimits[pelmoro::rkCrystal].minimum) + ", deuterium " +
        std::to_string(kLevelLimits[pelmoro::rkDeuterium].minimum) + ")";
    EXPECT_NE(run.out.find(minimums), std::string::npos) << run.out;
    // An unknown option exits with 2.
    EXPECT_EQ(runWith("", {"--bogus"}).status, 2);
}

TEST(Cli, VersionInTheGnuForm)
{
    const Outcome run = runWith("", {"--version"});
    EXPECT_EQ(run.status, 0);
    const std::string first = run.out.substr(0, run.out.find('\n'));
    // The expected version is joined to the literal at compile time, so PELMORO_EXPECTED_VERSION
    // must be a string literal.
    EXPECT_EQ(first, "pelmoro-calc (Pelmoro) " PELMORO_EXPECTED_VERSION);
    EXPECT_NE(run.out.find("\nCopyright (C) " PELMORO_EXPECTED_YEAR " Tomvar\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("MIT"), std::string::npos);
    // An option takes the whole command line or none of it.
    EXPECT_EQ(runWith("", {"--version", "--help"}).status, 2);
}

} // namespace
