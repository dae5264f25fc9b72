// Measures how long programs take from their start until their first top-level window is mapped
// on the X display, and their peak resident memory once settled with the window shown.
//   startup <runs> <program>...     (DISPLAY must name a running X server)
// The programs take turns, one start each per round, so that a machine busy with other work
// slows them all alike. Prints, per program, the median and the fastest start in milliseconds and
// the largest peak in MiB.

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample
{
    double milliseconds;
    long peakKiB;
};

bool waitForMap(Display *display, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify)
                return true;
        }
        usleep(200);
    }
    return false;
}

bool measure(Display *display, char *program, Sample &sample)
{
    char *command[] = {program, nullptr};
    XSync(display, True); // drop what earlier runs left
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    const bool mapped = waitForMap(display, start + std::chrono::seconds(20));
    sample.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    usleep(500 * 1000); // let it settle with the window on screen
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    sample.peakKiB = usage.ru_maxrss;
    return mapped;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup <runs> <program>...\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup: cannot open the X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    const int programs = argc - 2;
    std::vector<std::vector<Sample>> samples(static_cast<std::size_t>(programs));
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < programs; ++p) {
            Sample sample{};
            if (!measure(display, argv[2 + p], sample)) {
                std::fprintf(stderr, "startup: %s showed no window\n", argv[2 + p]);
                return 1;
            }
            samples[static_cast<std::size_t>(p)].push_back(sample);
        }
    }
    for (int p = 0; p < programs; ++p) {
        std::vector<double> times;
        long peak = 0;
        for (const Sample &s : samples[static_cast<std::size_t>(p)]) {
            times.push_back(s.milliseconds);
            peak = std::max(peak, s.peakKiB);
        }
        std::sort(times.begin(), times.end());
        std::printf("%s: window shown after %.1f ms (median of %d, fastest %.1f ms), peak "
                    "resident memory %.1f MiB\n",
                    argv[2 + p], times[times.size() / 2], runs, times.front(), peak / 1024.0);
    }
    XCloseDisplay(display);
    return 0;
}
