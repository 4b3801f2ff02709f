#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>
#include <string>

#include "app/check.h"
#include "app/interrupt.h"
#include "app/monkey.h"
#include "app/play.h"
#include "app/runner.h"
#include "app/script.h"

namespace coal::app {

namespace {

struct Shared {
    std::vector<std::string> files;
    std::string store;
    int fps = 60;
    std::vector<std::string> quiet;
    std::string adsThread = "main";
};

void addRunOptions(CLI::App& cmd, Shared& s) {
    cmd.add_option("FILE", s.files, "scenario files to play; - reads standard input")->required();
    cmd.add_option("--store", s.store,
                   "the stored-settings file (default: a fresh temporary one per FILE, removed "
                   "at the end)");
    cmd.add_option("--fps", s.fps, "frames per second of the simulated clock")
        ->check(CLI::Range(1, 10000))
        ->capture_default_str();
    cmd.add_option("--quiet", s.quiet, "leave these trace kinds out, e.g. --quiet log,sound")
        ->delimiter(',')
        ->check(CLI::IsMember(traceKinds()));
    cmd.add_option("--ads-thread", s.adsThread,
                   "where the ad network raises its notifications in scripts that do not say "
                   "(`ads thread=`): main or sdk")
        ->check(CLI::IsMember({"main", "sdk"}))
        ->capture_default_str();
}

RunOptions optionsOf(const Shared& s, std::ostream& err) {
    RunOptions o;
    o.storePath = s.store;
    o.fps = s.fps;
    o.quiet.insert(s.quiet.begin(), s.quiet.end());
    o.adsSdkThread = s.adsThread == "sdk";
    o.err = &err;
    return o;
}

}  // namespace

int runCli(int argc, const char* const* argv, const std::vector<SceneDef>& scenes,
           std::ostream& out, std::ostream& err) {
    CLI::App app{
        "Coalhaul: a mining and haulage game, played headless by a bot or from scenario scripts.",
        "coalhaul"};
    app.set_version_flag("--version", std::string("coalhaul ") + kVersion);
    app.require_subcommand(1);

    Shared scenario, check;
    CLI::App* scenarioCmd =
        app.add_subcommand("scenario", "play scenario scripts and print their trace");
    addRunOptions(*scenarioCmd, scenario);
    CLI::App* checkCmd = app.add_subcommand(
        "check", "play scenario scripts and check the trace lines they expect (#> comments)");
    addRunOptions(*checkCmd, check);
    CLI::App* playCmd = app.add_subcommand(
        "play", "play the whole game, all thirteen levels, with the autoplay bot");
    PlayOptions play;
    std::string playStore;
    playCmd->add_option("--store", playStore,
                        "the stored-settings file (default: a fresh temporary one, removed at "
                        "the end)");
    playCmd->add_flag("--watch-ads", play.watchAds,
                      "watch the laboratory's rewarded ad instead of waiting out the countdown");
    playCmd->add_flag("--trace", play.trace, "print the full trace instead of the report");
    playCmd->add_option("--fps", play.fps, "frames per second of the simulated clock")
        ->check(CLI::Range(1, 10000))
        ->capture_default_str();

    CLI::App* monkeyCmd = app.add_subcommand(
        "monkey", "play at random as a careless player would, checking the game every frame");
    MonkeyOptions monkey;
    std::string monkeyStore;
    monkeyCmd->add_option("--seed", monkey.seed, "the seed of the random player")
        ->capture_default_str();
    monkeyCmd->add_option("--frames", monkey.frames, "frames to play")
        ->check(CLI::Range(uint64_t{1}, kMaxFrames))
        ->capture_default_str();
    monkeyCmd->add_option("--store", monkeyStore,
                          "the stored-settings file (default: a fresh temporary one, removed at "
                          "the end)");
    monkeyCmd->add_option("--fps", monkey.fps, "frames per second of the simulated clock")
        ->check(CLI::Range(1, 10000))
        ->capture_default_str();
    monkeyCmd->add_flag("--trace", monkey.trace, "also print the game's trace");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e, out, err);
        return code == 0 ? 0 : 2;
    }

    // From here a Ctrl-C or SIGTERM ends the run cleanly (see app/interrupt.h).
    InterruptGuard interrupts;
    if (monkeyCmd->parsed()) {
        monkey.storePath = monkeyStore;
        return runMonkey(monkey, out);
    }
    if (playCmd->parsed()) {
        play.storePath = playStore;
        return runPlay(play, out);
    }

    bool checking = checkCmd->parsed();
    const Shared& s = checking ? check : scenario;
    RunOptions options = optionsOf(s, err);
    int worst = 0;
    for (const std::string& file : s.files) {
        std::string text, name;
        if (!readScenario(file, text, name, err)) {
            if (checking) out << "FAIL " << file << ": cannot be read\n";
            worst = std::max(worst, checking ? 1 : 2);
            continue;
        }
        int status = checking ? checkScenario(name, text, scenes, options, out)
                              : runScenario(name, text, scenes, options, out);
        worst = std::max(worst, status);
        if (const int sig = interruptSignal()) {
            // The files after it do not run.
            if (checking)
                out << "FAIL " << name << ": interrupted by " << interruptName(sig) << '\n';
            out.flush();
            return 128 + sig;
        }
    }
    out.flush();
    return worst;
}

}  // namespace coal::app
