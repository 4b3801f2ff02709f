/*
 * Defines the command line, parses it and starts the mode it names. Without a subcommand the game
 * opens through runGame; `monkey` and `play` fill their own option structs, while `scenario` and
 * `check` share one set of options and one loop over the files. The parser writes straight into
 * local variables, which are read and converted only after parsing has succeeded. The result is
 * the process's exit status: 2 for a bad command line or a window that fails to open, 128 plus the
 * signal number when a scenario or check run is interrupted, otherwise what the chosen mode
 * returned.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>
#include <string>

#include "app/check.h"
#include "app/game.h"
#include "app/host.h"
#include "app/interrupt.h"
#include "app/monkey.h"
#include "app/play.h"
#include "app/runner.h"
#include "app/script.h"

namespace coal::app {

namespace {

// The options common to `scenario` and `check`. Each subcommand has its own instance, and the
// parser keeps references to the fields, so an instance must stay in place until parsing is done.
struct Shared {
    std::vector<std::string> files;
    std::string store;
    int fps = 60;
    std::vector<std::string> quiet;
    std::string adsThread = "main";
    bool window = false, realtime = false, mute = false;
    std::string size = "1280x720";
    std::string quality = "auto";
};

// `--quality auto|low|high`: how much the window's renderer draws (auto: chosen from how long
// the first frames take).
Quality qualityOf(const std::string& word) {
    // Any word but low and high means Auto; the IsMember check in addQuality has already refused
    // words outside the three.
    return word == "low" ? Quality::Low : word == "high" ? Quality::High : Quality::Auto;
}

// `word` is bound by reference and must outlive the parse. Its value at this call is the default
// the help text shows.
CLI::Option* addQuality(CLI::App& cmd, std::string& word) {
    return cmd
        .add_option("--quality", word,
                    "the picture: low (for a slow device), high, or auto (chosen from how long "
                    "the first frames take to draw)")
        ->check(CLI::IsMember({"auto", "low", "high"}))
        ->capture_default_str();
}

// `--size WxH`: whole pixels, each from 64 to 16384, in digits only: a blank or a sign on
// either side is refused alike.
bool parseSize(const std::string& text, int& w, int& h) {
    // Splits at the first x. A second one ends up among the height's digits and is refused there,
    // as in 1280x720x2.
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const auto side = [](std::string_view digits, int& out) {
        // Five digits at most keep the sum below well inside an int. Leading zeros count as
        // digits: 01280 is read as 1280, but 001280 is refused.
        if (digits.empty() || digits.size() > 5) return false;
        out = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            // Builds the number digit by digit: 720 goes through 7 and 72 to 720.
            out = out * 10 + (c - '0');
        }
        return out >= kMinWindow && out <= kMaxWindow;
    };
    const std::string_view all(text);
    int width = 0, height = 0;
    if (!side(all.substr(0, x), width) || !side(all.substr(x + 1), height)) return false;
    // The outputs are written only when both sides are good, so on failure the caller's values
    // stay as they were.
    w = width;
    h = height;
    return true;
}

// `--record FILE`: an empty name would record nothing without a word.
CLI::Validator fileCheck() {
    // CLI11 takes an empty string from a validator as acceptance and any other string as the error
    // message.
    return CLI::Validator(
        [](std::string& s) {
            return s.empty() ? std::string("needs a file name, e.g. --record play.scn")
                             : std::string();
        },
        "FILE");
}

CLI::Validator sizeCheck() {
    return CLI::Validator(
        [](std::string& s) {
            // The parsed numbers are dropped here: the option stays text, and parseSize runs again
            // once the mode is known.
            int w, h;
            return parseSize(s, w, h) ? std::string()
                                      : "expected WIDTHxHEIGHT in pixels, e.g. 1280x720";
        },
        "WxH");
}

// Binds every option to a field of `s`, so the same definitions serve both subcommands without
// their values mixing.
void addRunOptions(CLI::App& cmd, Shared& s) {
    cmd.add_option("FILE", s.files, "scenario files to play; - reads standard input")->required();
    cmd.add_option("--store", s.store,
                   "the stored-settings file (default: a fresh temporary one per FILE, removed "
                   "at the end)");
    cmd.add_option("--fps", s.fps, "frames per second of the simulated clock")
        ->check(CLI::Range(1, 10000))
        ->capture_default_str();
    // The delimiter splits the value before the check, so `log,sound` is tested as two kinds and
    // one unknown kind refuses the command line.
    cmd.add_option("--quiet", s.quiet, "leave these trace kinds out, e.g. --quiet log,sound")
        ->delimiter(',')
        ->check(CLI::IsMember(traceKinds()));
    cmd.add_option("--ads-thread", s.adsThread,
                   "where the ad network raises its notifications in scripts that do not say "
                   "(`ads thread=`): main or sdk")
        ->check(CLI::IsMember({"main", "sdk"}))
        ->capture_default_str();
    cmd.add_flag("--window", s.window,
                 "draw every frame in a window; enables screenshot, show at and show render");
    // Useful without --window too, since optionsOf passes the size on to headless runs, where the
    // layout is computed for it.
    cmd.add_option("--size", s.size,
                   "the window's size, and the size .rect lays the interface out for")
        ->check(sizeCheck())
        ->capture_default_str();
    cmd.add_flag("--realtime", s.realtime,
                 "with --window: frames at the frame rate in real time, and the window's own "
                 "input (mouse, touch, keys, game controller) plays while frames, wait and until "
                 "run");
    cmd.add_flag("--mute", s.mute, "with --window: play without sound");
    addQuality(cmd, s.quality);
}

// A run that plays as well headless (the bot, a script: the trace is the same) goes on without
// its window when the window cannot be had at all, and says so in one line.
bool withoutAWindow(const Backends& backends, std::ostream& err) {
    std::string why;
    // With no `available` probe set, the answer is false and the caller goes on to open the
    // window, where a failure ends the run. Only a probe that says no leads to the headless
    // fallback.
    if (!backends.available || backends.available(why)) return false;
    err << "coalhaul: " << why << "; this run goes on without a window\n";
    return true;
}

// Turns the parsed text into run options. It keeps a pointer to `err`, which must outlive the run.
RunOptions optionsOf(const Shared& s, std::ostream& err) {
    RunOptions o;
    o.storePath = s.store;
    o.fps = s.fps;
    o.quiet.insert(s.quiet.begin(), s.quiet.end());
    o.adsSdkThread = s.adsThread == "sdk";
    o.err = &err;
    int w = 1280, h = 720;
    // The text has passed sizeCheck, or is the default, so this succeeds.
    parseSize(s.size, w, h);
    o.size = {static_cast<float>(w), static_cast<float>(h)};
    return o;
}

}  // namespace

int runCli(int argc, const char* const* argv, const std::vector<SceneDef>& scenes,
           std::ostream& out, std::ostream& err, const Backends& backends) {
    CLI::App app{
        "Coalhaul: a mining and haulage game. Without a subcommand it opens the game in a "
        "window; the subcommands play it headless, by a bot or from scenario scripts.",
        "coalhaul"};
    app.set_version_flag("--version", std::string("coalhaul ") + kVersion);
    // None or one subcommand: none means the game itself, and two modes in one command are
    // refused.
    app.require_subcommand(0, 1);
    GameOptions game;
    std::string gameSize = "1280x720", gameStore;
    app.add_option("--size", gameSize, "the window's size")
        ->check(sizeCheck())
        ->capture_default_str();
    app.add_flag("--fullscreen", game.window.fullscreen, "fill the screen");
    std::string gameQuality = "auto";
    addQuality(app, gameQuality);
    app.add_option("--store", gameStore,
                   "the stored-settings file (default: the player's own, in "
                   "$XDG_DATA_HOME/coalhaul/)");
    app.add_flag("--trace", game.trace, "print the trace lines on standard output as they happen");
    app.add_flag("--mute", game.mute, "play without sound");
    app.add_flag("--offline", game.offline, "play as if the device had no internet connection");
    std::string gameRecord;
    app.add_option("--record", gameRecord,
                   "write the play, as it happens, as a scenario script that replays it "
                   "(coalhaul scenario FILE)")
        ->check(fileCheck());

    // Separate instances, so that adding the options of one subcommand does not rebind those of
    // the other.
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
    bool playWindow = false;
    double speed = 1;
    std::string playSize = "1280x720";
    playCmd->add_flag("--window", playWindow, "show the bot playing in a window, in real time");
    playCmd->add_option("--speed", speed, "with --window: play this many times faster")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    playCmd
        ->add_option("--size", playSize, "the window's size (with --input: the size taps aim for)")
        ->check(sizeCheck())
        ->capture_default_str();
    bool playMute = false;
    playCmd->add_flag("--mute", playMute, "with --window: play without sound");
    std::string playQuality = "auto";
    addQuality(*playCmd, playQuality);
    // Kept in a variable because --touch and --record below are accepted only together with it.
    CLI::Option* inputFlag = playCmd->add_flag(
        "--input", play.input,
        "play only through input events: taps at the buttons, keys, drags for looking");
    playCmd
        ->add_flag("--touch", play.touch,
                   "with --input: by touch alone, as on a phone: fingers on the pedals, the walk "
                   "stick for walking, no keys")
        ->needs(inputFlag);
    std::string playRecord;
    playCmd
        ->add_option("--record", playRecord,
                     "with --input: write the play as a scenario script that replays it")
        ->check(fileCheck())
        ->needs(inputFlag);
    playCmd->add_option("--levels", play.levels, "stop once this many levels have completed")
        ->check(CLI::Range(1, 13))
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
    std::string monkeyAds = "main";
    monkeyCmd
        ->add_option("--ads-thread", monkeyAds,
                     "where the ad network raises its notifications: main or sdk")
        ->check(CLI::IsMember({"main", "sdk"}))
        ->capture_default_str();
    monkeyCmd->add_flag("--trace", monkey.trace, "also print the game's trace");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version requests also arrive as a ParseError. CLI11 prints the text for them
        // and returns 0; its various codes for real errors are all reduced to 2.
        int code = app.exit(e, out, err);
        return code == 0 ? 0 : 2;
    }

    // The game returns from here, before the interrupt guard below is created, so that guard
    // covers the subcommands only.
    if (!playCmd->parsed() && !scenarioCmd->parsed() && !checkCmd->parsed() &&
        !monkeyCmd->parsed()) {
        parseSize(gameSize, game.window.width, game.window.height);
        game.window.quality = qualityOf(gameQuality);
        // Tells a quality the player asked for from the default: both an explicit `--quality auto`
        // and no option at all leave the same word in gameQuality.
        game.qualityGiven = app.get_option("--quality")->count() > 0;
        game.storePath = gameStore;
        game.record = gameRecord;
        return runGame(game, scenes, backends, out, err);
    }

    // From here a Ctrl-C or SIGTERM ends the run cleanly (see app/interrupt.h).
    InterruptGuard interrupts;
    if (monkeyCmd->parsed()) {
        monkey.storePath = monkeyStore;
        monkey.adsSdkThread = monkeyAds == "sdk";
        return runMonkey(monkey, out);
    }
    if (playCmd->parsed()) {
        play.storePath = playStore;
        play.record = playRecord;
        play.log = &err;
        {
            int w = 1280, h = 720;
            parseSize(playSize, w, h);
            // Set even without a window, as --input aims its taps by this size in a headless play
            // as well.
            play.window = {static_cast<float>(w), static_cast<float>(h)};
        }
        // Declared outside the block below because the afterFrame callback refers to it, so it has
        // to live until runPlay returns.
        std::unique_ptr<Host> host;
        // Clearing playWindow lets the bot play on headless. A window that is reported available
        // but then fails to open ends the run with 2 instead.
        if (playWindow && withoutAWindow(backends, err)) playWindow = false;
        if (playWindow) {
            // The bot plays: the window's input is not heard, nor does a rewarded ad pay out by
            // itself (the bot watches it or not); minimised, the play waits for the window.
            HostOptions h;
            h.mute = playMute;
            // Only the pace of the window changes: with --fps 60 and --speed 2 it aims at 120
            // frames a second, while play.fps, the simulated clock, stays at 60.
            h.fps = play.fps * speed;
            h.windowInput = false;
            h.standStill = true;
            h.grantDueReward = false;
            DisplayRequest r;
            parseSize(playSize, r.width, r.height);
            r.quality = qualityOf(playQuality);
            host = Host::open(backends, r, h, err);
            if (!host) return 2;
            // The taps must aim at the window as it was really opened, which may differ from the
            // size asked for.
            if (play.input) play.window = host->size();
            play.afterFrame = [&host](Engine& e) { return host->frameRan(e, nullptr); };
        }
        return runPlay(play, out);
    }

    bool checking = checkCmd->parsed();
    // From here on both subcommands run the same code, with `checking` picking the reports and the
    // statuses.
    const Shared& s = checking ? check : scenario;
    RunOptions options = optionsOf(s, err);
    std::unique_ptr<Host> host;
    // The probe is asked only when --window was given, so a headless run prints no notice about
    // windows.
    if (s.window && !withoutAWindow(backends, err)) {
        // Every frame the script runs is drawn and heard. In real time the frames are paced at
        // the frame rate (a slow drawing drawn less often) and the window's own input plays;
        // otherwise the script alone plays, at its own speed. Minimised, the script goes on: its
        // trace does not wait for the window. No rewarded ad pays out but by `ad reward`. Its
        // sound is heard from its first frame, the same each run.
        HostOptions h;
        h.mute = s.mute;
        h.fps = s.realtime ? s.fps : 0;
        h.windowInput = s.realtime;
        h.standStill = false;
        h.grantDueReward = false;
        h.soundFromTheFirstFrame = true;
        DisplayRequest r;
        // The way back from float loses nothing: the sides are whole numbers up to 16384, which a
        // float holds exactly.
        r.width = static_cast<int>(options.size.x);
        r.height = static_cast<int>(options.size.y);
        r.quality = qualityOf(s.quality);
        host = Host::open(backends, r, h, err);
        if (!host) return 2;
        // A borrowed pointer: `host` keeps ownership, and the same window serves every file in the
        // list.
        options.host = host.get();
    }
    // The highest status of any file becomes the exit status: files ending with 0, 1 and 0 give 1.
    int worst = 0;
    for (const std::string& file : s.files) {
        std::string text, name;
        const bool read = readScenario(file, text, name, err);
        // A read that failed without a signal counts against the run, and the next file still gets
        // its turn. A read cut short by a signal skips this branch and is handled below.
        if (!read && !interruptSignal()) {
            if (checking) out << "FAIL " << file << ": cannot be read\n";
            // `check` counts an unreadable file as a failed one, status 1, like a mismatch;
            // `scenario` gives it 2.
            worst = std::max(worst, checking ? 1 : 2);
            continue;
        }
        if (read) {
            const int status = checking ? checkScenario(name, text, scenes, options, out)
                                        : runScenario(name, text, scenes, options, out);
            worst = std::max(worst, status);
        }
        // Asked after each file, as a run ended by a signal returns here like a finished one. The
        // worst status so far is dropped in favour of the shell's convention: 130 for Ctrl-C
        // (signal 2), 143 for SIGTERM (15).
        if (const int sig = interruptSignal()) {
            // Reading the file, or running it: a `fail` line says where when it ran.
            if (!read) err << name << ": reading stopped by " << interruptName(sig) << '\n';
            // The files after it do not run.
            if (checking)
                out << "FAIL " << name << ": interrupted by " << interruptName(sig) << '\n';
            out.flush();
            return 128 + sig;
        }
        // Closing the window ends the whole list, not just this file, and its status replaces the
        // worst one. The signal is tested first, so it decides when both have happened.
        if (host && host->closed()) {
            if (checking) out << "FAIL " << name << ": the window was closed\n";
            out.flush();
            return kWindowClosedStatus;
        }
    }
    out.flush();
    return worst;
}

}  // namespace coal::app
