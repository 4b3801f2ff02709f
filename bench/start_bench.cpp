// The program's start, measured from outside as a player or a script meets it: the real
// `coalhaul` is started afresh for every repetition.
//
// BM_FirstFrame (needs a display: run under xvfb-run, or with SDL_VIDEODRIVER=offscreen): the
// game itself, `coalhaul --trace --mute`, from being started to its first frame on screen, as
// its own `log first frame shown` line on standard error tells (target: 250 ms).
//   first_frame_ms  from the process being started to that line read here
//   inside_ms       the game's own figure: from its statics being made to the frame shown
//   window_ms, frame_ms   of which the window's opening, and the first frame drawn and shown
//
// COALHAUL=PATH measures another build of the game (the one before a change, say) instead.
//
// BM_HeadlessStart: `coalhaul scenario -` with a one-frame script, the headless run that
// scripts and tests make by the thousand.
//   wall_ms         from being started to its end
//   libraries       the shared libraries it has loaded, counted while it waits for its script
//   max_rss_mb      the most memory it held
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Child {
    pid_t pid = -1;
    int in = -1, err = -1;  // its standard input (ours to write), its standard error (to read)
};

// Starts the game with these arguments, its standard input and error on pipes, its standard
// output thrown away.
Child spawn(const std::vector<std::string>& args) {
    int in[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(err[1]);
    c.in = in[1];
    c.err = err[0];
    return c;
}

// Reads the child's standard error until a line holds `text` (that line), or it ends, or
// `seconds` pass (empty).
std::string lineWith(int fd, const std::string& text, double seconds) {
    std::string got;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(seconds));
    for (;;) {
        const size_t at = got.find(text);
        if (at != std::string::npos) {
            const size_t start = got.rfind('\n', at);
            const size_t end = got.find('\n', at);
            if (end != std::string::npos)
                return got.substr(start == std::string::npos ? 0 : start + 1,
                                  end - (start == std::string::npos ? 0 : start + 1));
        }
        const double left = ms(until - Clock::now());
        if (left <= 0) return {};
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left) + 1) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return {};
        got.append(buf, static_cast<size_t>(n));
    }
}

// The number after `key` in the line, or -1.
double after(const std::string& line, const std::string& key) {
    const size_t at = line.find(key);
    return at == std::string::npos ? -1 : std::atof(line.c_str() + at + key.size());
}

// The game measured: this build's, or the one COALHAUL names.
std::string game() {
    const char* other = std::getenv("COALHAUL");
    return other && *other ? other : COAL_GAME;
}

std::string scratchStore(const char* what) {
    return (std::filesystem::temp_directory_path() /
            ("coal-start-bench-" + std::string(what) + std::to_string(::getpid()) + ".db"))
        .string();
}

void removeStore(const std::string& store) {
    for (auto s : {"", "-wal", "-shm"})
        std::filesystem::remove(store + s);
}

void BM_FirstFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("SDL_VIDEODRIVER")) {
        state.SkipWithError("needs a display: run under xvfb-run or SDL_VIDEODRIVER=offscreen");
        return;
    }
    const std::string store = scratchStore("game");
    double inside = 0, window = 0, frame = 0;
    for (auto _ : state) {
        removeStore(store);
        const auto t0 = Clock::now();
        Child c = spawn({game(), "--trace", "--mute", "--store", store});
        const std::string line = lineWith(c.err, "log first frame shown", 30);
        const auto t1 = Clock::now();
        kill(c.pid, SIGTERM);
        waitpid(c.pid, nullptr, 0);
        close(c.in);
        close(c.err);
        if (line.empty()) {
            state.SkipWithError("the game showed no first frame within 30 s");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        inside = after(line, "shown ");
        window = after(line, "(window ");
        frame = after(line, "the frame ");
    }
    removeStore(store);
    state.counters["inside_ms"] = inside;
    state.counters["window_ms"] = window;
    state.counters["frame_ms"] = frame;
}
BENCHMARK(BM_FirstFrame)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The shared libraries in a process's map, each counted once.
int librariesOf(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> seen;
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos) seen.insert(path);
    }
    return static_cast<int>(seen.size());
}

void BM_HeadlessStart(benchmark::State& state) {
    const std::string store = scratchStore("headless");
    const std::string script = "start\nframes 1\n";
    // The libraries, counted in a run of its own: the runner reads its whole script before it
    // runs it, and until then it waits, loaded.
    int libraries = 0;
    {
        Child c = spawn({game(), "scenario", "--store", store, "-"});
        usleep(300 * 1000);
        libraries = librariesOf(c.pid);
        close(c.in);
        waitpid(c.pid, nullptr, 0);
        close(c.err);
    }
    double rss = 0;
    for (auto _ : state) {
        removeStore(store);
        const auto t0 = Clock::now();
        Child c = spawn({game(), "scenario", "--store", store, "-"});
        if (write(c.in, script.data(), script.size()) < 0) state.SkipWithError("no script");
        close(c.in);
        int status = 0;
        rusage u{};
        wait4(c.pid, &status, 0, &u);
        const auto t1 = Clock::now();
        close(c.err);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        rss = static_cast<double>(u.ru_maxrss) / 1024.0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the headless run failed");
            break;
        }
    }
    removeStore(store);
    state.counters["libraries"] = libraries;
    state.counters["max_rss_mb"] = rss;
}
BENCHMARK(BM_HeadlessStart)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
