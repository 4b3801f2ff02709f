// The scenario runner and check mode, played on the fixture scenes: parsing, every show format,
// writing fields, buttons, waiting, naming, quiet kinds, restarts, the store, probes, looking,
// and the expectations of check mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/check.h"
#include "app/cli.h"
#include "app/interrupt.h"
#include "app/runner.h"
#include "app/script.h"
#include "fixture_scenes.h"

namespace coal::app {
namespace {

// Plays short scripts on the fixture scenes and compares the trace they write, line by line.
// play() runs a script through runScenario and gathers exit status, trace and messages in a
// Played, whose helpers search the lines; check() goes through checkScenario and returns its
// report. A trace line starts with its frame number and kind, so the expected texts also pin down
// when something happened. Status 0 means the script ran to its end, even with refused commands, 1
// that a command failed and ended it, and 2 that it did not parse and nothing ran. The last tests
// go through runCli with real files, one of them in a forked child that receives signals.
struct Played {
    int status = 0;
    std::string out, err;
    std::vector<std::string> lines;

    // Compares whole lines, frame number included, and says nothing about order: two lines of the
    // same frame may have come either way round.
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The first line that starts with `prefix`, or "".
    std::string starting(const std::string& prefix) const {
        // rfind with position 0 can match only at the start of the line, which makes it a
        // starts-with test that does not search the rest.
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) return l;
        return {};
    }
    // Lines of this trace kind.
    int kind(const std::string& k) const {
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                // The kind is the word after the frame number. The blank compared along with it
                // keeps a longer word from matching, and `1 show store A = 1` counts as show, not
                // as store.
                size_t sp = l.find(' ');
                return sp != std::string::npos && l.compare(sp + 1, k.size() + 1, k + " ") == 0;
            }));
    }
    // Counts lines, not occurrences: a line that holds the needle twice adds one. Blanks around
    // the needle, as in " active ", keep it from matching inside a longer word.
    int count(const std::string& needle) const {
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(),
            [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
    }
};

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    // A newline at the end of the text adds no empty last line, and empty text gives no lines, so
    // lines.back() may be used only where a trace is sure to exist.
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// The script is passed as text; t.scn is just the name that messages carry. The options are taken
// by value, so pointing err at a local stream leaves the caller's copy alone, and one RunOptions
// can serve several runs.
Played play(const std::string& script, RunOptions options = {}) {
    std::ostringstream out, err;
    options.err = &err;
    Played p;
    p.status = runScenario("t.scn", script, fixture::scenes(), options, out);
    p.out = out.str();
    p.err = err.str();
    p.lines = split(p.out);
    return p;
}

// Drops the status and the messages. Callers look at the report, whose first line is the PASS or
// FAIL verdict.
std::string check(const std::string& script) {
    std::ostringstream out, err;
    RunOptions options;
    options.err = &err;
    checkScenario("t.scn", script, fixture::scenes(), options, out);
    return out.str();
}

// ---------------------------------------------------------------------------------------------

struct SyntaxCase {
    // A std::string rather than a character pointer, because one case holds a NUL in the middle
    // and gives its length of 9; a pointer would end at `fra`.
    std::string line;
    std::string message;
};

TEST(RunnerSyntax, ErrorsNameFileAndLineAndNothingRuns) {
    // The limits follow from 60 frames a second: 100000000 / 60 is 1666666.67, so 1666666 seconds
    // still fit, while 1666667 seconds would be 100000020 frames. 1.0e39 is a valid double but
    // lies beyond the largest float, about 3.4e38.
    const std::vector<SyntaxCase> cases{
        {"jump 3", "unknown command `jump`"},
        {"show FxDirector.title \"x", "quoted text is not closed"},
        {R"(set FxDirector.title "a\tb")", "unknown escape"},
        {"show Nobody.count", "no behaviour class is named `Nobody`"},
        {"show FxDirector.nope", "FxDirector has no field named `nope`"},
        {"show FxDirector.count[0]", "takes no index"},
        {"show FxDirector.count.position", "nothing can follow"},
        {"show FxDirector.panel.child", "child needs an index"},
        {"call FxDirector.Fly", "FxDirector has no operation named `Fly`"},
        {"call FxDirector.Choose", "takes a whole-number argument"},
        {"press FxDirector.Play 3", "FxDirector.Play takes no argument"},
        {"frames -1", "the number of frames must be a whole number"},
        {"wait soon", "wait must be a number of seconds"},
        // Seconds are held to the same number of frames as `frames`, at the run's frame rate.
        {"frames 100000001", "the number of frames must be a whole number from 0 to 100000000"},
        {"wait 1e15", "wait is more than 100000000 frames at 60 fps: at most 1666666 seconds"},
        {"wait 1e308", "wait is more than 100000000 frames"},
        {"until scene 1 within 1666667", "within is more than 100000000 frames at 60 fps"},
        {"store B=1.0e39", "too large for a stored float"},
        {"set FxDirector.speed 1.0e39", "too large for FxDirector.speed"},
        {"set FxDirector.count \"ten\"", "FxDirector.count takes a whole number"},
        {"set FxDirector.ready 1", "FxDirector.ready takes true or false"},
        {"set FxDirector.mood Angry", "`Angry` is not a value of FxDirector.mood (Calm, Busy)"},
        {"set FxDirector.panel 1", "set needs a field or static"},
        {"until scene", "until scene needs"},
        {"until weather 3", "unknown condition `weather`"},
        {"until scene 1 within soon", "within must be a number of seconds"},
        {"until log ring", "until log needs the start of the line in double quotes"},
        {"ads banner=maybe", "ads banner= takes fill or fail"},
        {"ads colour=red", "unknown ads setting"},
        {"store Key=abc", "must be a whole number, a number with a dot, or text"},
        {"start", "already running: use restart"},
        {"enter FxDirector.count", "enter needs a path to a scene object or component"},
        {"leave colour=red", "expected tag=TAG or name=NAME"},
        {"look", "usage: look PATH"},
        {"ad skip", "usage: ad reward or ad close"},
        {"show object Sign", "`object` needs a name in double quotes"},
        {"trace sound", "usage: trace active"},
        {"walk 1", "usage: walk STRAFE FORWARD"},
        {"walk 0 1.5", "walk takes two numbers from -1 to 1, not `1.5`"},
        {"walk ahead 0", "not `ahead`"},
        // Bytes no one sees are shown: a NUL, a control character, a byte-order mark.
        {std::string("fra\0mes 1", 9), "unknown command `fra\\x00mes`"},
        {"\x1b[2Jframes", "unknown command `\\x1B[2Jframes`"},
        {"\xEF\xBB\xBF"
         "frames 1",
         "unknown command `\\uFEFFframes`"},
    };
    for (const SyntaxCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The bad line is always the third, between lines that are correct. Had the runner carried
        // out commands while parsing, `start` and `frames 2` would have left a trace before the
        // error was found.
        Played p = play("start\nframes 2 # a comment\n" + c.line + "\nframes 1\n");
        EXPECT_EQ(p.status, 2);
        EXPECT_EQ(p.out, "");  // not even scene 0
        EXPECT_EQ(p.err.rfind("t.scn:3: ", 0), 0u) << p.err;
        EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
    }
}

// An editor's byte-order mark in front of the first line is no part of the script.
TEST(RunnerSyntax, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    // The hex escape ends by itself here, since s is no hex digit. In front of `frames` the
    // literal has to be split, or the f would be read as part of the escape.
    Played p = play("\xEF\xBB\xBFstart\nshow scene\n");
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_NE(p.out.find("show scene = 0"), std::string::npos) << p.out;
}

TEST(RunnerSyntax, GameCommandsBeforeStartAndEveryErrorAreReported) {
    Played p = play("show scene\nstore A=1\nrestart\nstart\nbogus\n");
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(split(p.err), (std::vector<std::string>{
                                "t.scn:1: `show` needs the running game: put `start` before it",
                                "t.scn:3: `restart` needs the running game: put `start` before it",
                                "t.scn:5: unknown command `bogus`",
                            }));
}

TEST(RunnerSyntax, QuotesKeepBlanksHashesAndEscapes) {
    Played p = play(R"(start
set FxDirector.title "a # \"b\" \\ c"   # the comment starts here
show FxDirector.title
)");
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_TRUE(p.has(R"(0 show FxDirector.title = "a # \"b\" \\ c")")) << p.out;
}

// ---------------------------------------------------------------------------------------------

TEST(RunnerShow, EveryFormat) {
    // Each pair is a show target and the value expected after one frame. An empty slot in a list,
    // an absent component, a child index with no child and an unknown object name all read none,
    // which is an answer and not an error.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"FxDirector", "active"},
        {"FxDirector.count", "0"},
        {"FxDirector.speed", "1.5"},
        {"FxDirector.ready", "false"},
        {"FxDirector.title", R"("Pit \"A\"")"},
        {"FxDirector.mood", "Calm"},
        {"FxDirector.target", "(1, 2.5, -3)"},
        {"FxDirector.level", "0"},
        {"FxDirector.panel", "active"},
        {"FxDirector.gates", "[active, none, active]"},
        {"FxDirector.gates[1]", "none"},
        {"FxDirector.gates[0].position", "(10, 1, 0)"},
        {"FxDirector.gates[2].rotation", "(0, 90, 0)"},
        {"FxDirector.gates[2].scale", "(2, 1, 1)"},
        {"FxDirector.chime", "active playing=false volume=0.8 loop=true ignore-pause=false"},
        {"FxDirector.label", R"(active "Haul \"coal\"")"},
        {"FxDirector.panel.child[0].button", "active interactable=true"},
        {"FxDirector.panel.child[3].button", "active interactable=false"},
        {"FxDirector.panel.child[4]", "inactive"},
        {"FxDirector.panel.child[9]", "none"},
        {"object \"Sign\".image", "active fill=0.5 alpha=1 enabled=true sprite=arrow"},
        {"object \"Sign\".sound", "none"},
        {"object \"Nowhere\"", "none"},
        {"object \"Cart\".body", "active kinematic=true"},
        {"object \"Cart\".vehicle", "active enabled=false engine=killed"},
        {"object \"Cart\".collider", "active enabled=true trigger=false"},
        {"object \"Gate\".collider", "active enabled=true trigger=true"},
        {"object \"Miner\".animator", "active enabled=true state=Dig"},
        {"object \"Dust\".particles", "active playing=false"},
        {"object \"Player\".child[0].camera", "active field-of-view=70"},
        {"FxGate", "active"},
        {"FxGate.stays", "0"},
        {"timescale", "1"},
        {"scene", "0 \"Yard\""},
        {"audio-pause", "off"},
        {"multitouch", "on"},
        {"store Missing", "absent"},
    };
    // The frame is needed: at frame 0 the director's instance is not set yet, and FxDirector would
    // still mean the understudy. One script shows all the targets, so the game launches once.
    std::string script = "start\nframes 1\n";
    for (auto& [target, value] : cases)
        script += "show " + target + "\n";
    Played p = play(script);
    ASSERT_EQ(p.status, 0) << p.err;
    // Showing takes no frame, so every one of these lines carries frame 1.
    for (auto& [target, value] : cases)
        EXPECT_TRUE(p.has("1 show " + target + " = " + value))
            << "want: 1 show " << target << " = " << value
            << "\ngot: " << p.starting("1 show " + target + " =");
}

TEST(RunnerShow, LiveBehaviourIsTheInstanceOnceSetElseTheFirstOfItsClass) {
    Played p = play(R"(start
show FxDirector.title
frames 1
show FxDirector.title
call FxDirector.Next
until scene 1
show FxDirector.title
show FxDirector.panel
)");
    ASSERT_EQ(p.status, 0) << p.err;
    // Before the first frame no instance is set, and the search by class finds the understudy
    // first.
    EXPECT_TRUE(p.has(R"(0 show FxDirector.title = "Understudy")")) << p.out;
    EXPECT_TRUE(p.has(R"(1 show FxDirector.title = "Pit \"A\"")")) << p.out;
    // The instance went with its scene: the depot's clerk is the first of the class now.
    EXPECT_TRUE(p.has(R"(2 show FxDirector.title = "Depot")")) << p.out;
    // The depot's clerk has no panel, so none also proves that the path no longer reaches the
    // yard's director.
    EXPECT_TRUE(p.has("2 show FxDirector.panel = none")) << p.out;
}

TEST(RunnerSet, WrittenValuesReadBack) {
    // An enum field takes a name or a number, and shows the name if the value has one: 0 comes
    // back as Calm, while 5 matches no name and stays 5.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"FxDirector.count 7", "7"},       {"FxDirector.count -2", "-2"},
        {"FxDirector.speed 2", "2"},       {"FxDirector.speed 0.25", "0.25"},
        {"FxDirector.ready true", "true"}, {R"(FxDirector.title "a \"b\"")", R"("a \"b\"")"},
        {"FxDirector.mood Busy", "Busy"},  {"FxDirector.mood 0", "Calm"},
        {"FxDirector.mood 5", "5"},        {"FxDirector.level 4", "4"},
    };
    for (auto& [assignment, shown] : cases) {
        SCOPED_TRACE(assignment);
        // The path ends at the first blank, so a quoted value with blanks of its own stays whole
        // in the assignment.
        std::string path = assignment.substr(0, assignment.find(' '));
        Played p = play("start\nframes 1\nset " + assignment + "\nshow " + path + "\n");
        ASSERT_EQ(p.status, 0) << p.err;
        EXPECT_TRUE(p.has("1 show " + path + " = " + shown)) << p.out;
    }
}

TEST(RunnerSet, StaticsNeedNoBehaviourButFieldsDo) {
    Played p = play(R"(start
call FxDirector.Next
until scene 1
set FxDirector.level 6
show FxDirector.level
set FxGate.stays 3
show FxDirector.level
)");
    // A set that finds no behaviour is a fail, unlike a press without a button: the status is 1
    // and the rest of the script is skipped.
    EXPECT_EQ(p.status, 1);
    EXPECT_TRUE(p.has("1 show FxDirector.level = 6")) << p.out;
    EXPECT_TRUE(p.has("1 fail set FxGate.stays 3: no FxGate in the loaded scenes")) << p.out;
    EXPECT_EQ(p.count("show FxDirector.level"), 1);  // nothing after the fail
}

// ---------------------------------------------------------------------------------------------

TEST(RunnerPress, ClicksTheBoundButtonOrSaysWhyNot) {
    // The first three presses click a button. The others show each reason for a refusal: no
    // binding with that argument, no binding at all, a locked button, a hidden one, and one that
    // became inactive when its panel was hidden.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"press FxDirector.Play", "1 sound play FxDirector.chime"},
        {"press FxDirector.Choose 2", "1 log chose 2"},
        {"press FxDirector.Ring", "1 log ring"},  // a press-and-hold button's release
        {"press FxDirector.Choose 3",
         "1 refused press FxDirector.Choose 3: no button is bound to FxDirector.Choose with 3"},
        {"press FxDirector.Choose",
         "1 refused press FxDirector.Choose: no button is bound to FxDirector.Choose"},
        {"press FxDirector.HidePanel",
         "1 refused press FxDirector.HidePanel: no button is bound to FxDirector.HidePanel"},
        {"press FxDirector.Slow",
         "1 refused press FxDirector.Slow: the button \"LockedButton\" is not interactable"},
        {"press FxDirector.Save",
         "1 refused press FxDirector.Save: the button \"HiddenButton\" is not active"},
        {"call FxDirector.HidePanel\npress FxDirector.Play",
         "1 refused press FxDirector.Play: the button \"PlayButton\" is not active"},
        {"ad reward",
         "1 refused ad reward: no rewarded ad that can still grant its reward is on screen"},
        {"ad close", "1 refused ad close: no full-screen ad is on screen"},
    };
    for (auto& [commands, line] : cases) {
        SCOPED_TRACE(commands);
        Played p = play("start\nframes 1\n" + commands + "\n");
        // A refused command is written to the trace and the script goes on, so the status stays 0
        // in every case.
        EXPECT_EQ(p.status, 0) << p.err;
        EXPECT_TRUE(p.has(line)) << p.out;
    }
}

TEST(RunnerPress, HoldButtonsPressBindingSchedulesTheDelayedCall) {
    // The press happens at frame 1 and one second is 60 frames, so the delayed ring lands on frame
    // 61, the last frame of the wait.
    Played p = play("start\nframes 1\npress FxDirector.Later\nwait 1\nshow scene\n");
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.starting("61 log"), "61 log ring") << p.out;
    EXPECT_EQ(p.count("log ring"), 1);
}

// ---------------------------------------------------------------------------------------------

TEST(RunnerUntil, TimesOutWithAFailThatEndsTheFile) {
    // The ring would come at frame 61, but half a second is 30 frames: the limit runs out at 1 +
    // 30 = 31, which is the frame on the fail line.
    Played p = play(R"(start
frames 1
call FxDirector.Later
until log "ring" within 0.5
show scene
)");
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(
        p.lines.back(),
        R"(31 fail until log "ring" within 0.5: not reached within 0.5 s; no such line was written)");
    // The fail ends the script, so the show after it leaves no line.
    EXPECT_EQ(p.count("show"), 0);
}

TEST(RunnerUntil, ConditionsAreCheckedBeforeAndAfterEachFrame) {
    // `within 0` allows no frame at all, so those conditions hold only if they are checked before
    // a frame is run. The log condition matches the start of the text: "ri" is enough for `ring`.
    Played p = play(R"(start
show scene
until scene 0 within 0
call FxDirector.Slow
until timescale 0.5 within 0
call FxDirector.Later
until log "ri"
show scene
call FxDirector.HidePanel
until inactive FxDirector.panel within 0
call FxDirector.Next
until scene "Depot" within 1
show scene
until active FxDirector
)");
    ASSERT_EQ(p.status, 0) << p.out << p.err;
    // Half speed: a second of game time is two of real time.
    EXPECT_TRUE(p.has("120 log ring")) << p.out;
    // The wait stops on the frame that wrote the line and runs no further one, so the show that
    // follows still reads 120.
    EXPECT_TRUE(p.has("120 show scene = 0 \"Yard\"")) << p.out;
    EXPECT_TRUE(p.has("121 show scene = 1 \"Depot\"")) << p.out;
}

TEST(RunnerUntil, FailSaysHowThingsStand) {
    // 0.1 seconds is 6 frames, and the scene was loaded at frame 0, so the fail is stamped 6.
    Played p = play("start\nuntil scene 1 within 0.1\n");
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.lines.back(),
              "6 fail until scene 1 within 0.1: not reached within 0.1 s; the scene is 0 \"Yard\"");
}

// ---------------------------------------------------------------------------------------------

TEST(RunnerNaming, SoundsAndActiveChangesByFieldPathElseByName) {
    // An object is named by the field path that leads to it, with its index if the field is a
    // list, as in gates[2]. The horn and the sign are held in no such field and fall back to their
    // quoted names.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"call FxDirector.Play", "1 sound play FxDirector.chime"},
        {"call FxDirector.Honk", "1 sound play \"Horn\""},
        {"trace active\ncall FxDirector.HidePanel", "1 active FxDirector.panel off"},
        {"trace active\ncall FxDirector.HideCrate", "1 active FxDirector.gates[2] off"},
        {"trace active\ncall FxDirector.HideSign", "1 active \"Sign\" off"},
    };
    for (auto& [commands, line] : cases) {
        SCOPED_TRACE(commands);
        Played p = play("start\nframes 1\n" + commands + "\n");
        EXPECT_EQ(p.status, 0) << p.err;
        EXPECT_TRUE(p.has(line)) << p.out;
    }
}

TEST(RunnerNaming, ActiveChangesAreTracedOnlyAfterTraceActive) {
    // The panel is hidden before tracing is switched on and the sign after it, so one line and not
    // two must appear.
    Played p = play("start\ncall FxDirector.HidePanel\ntrace active\ncall FxDirector.HideSign\n");
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.count(" active "), 1) << p.out;
}

TEST(RunnerQuiet, LeavesTheNamedKindsOut) {
    RunOptions quiet;
    quiet.quiet = {"log", "sound"};
    // Choose would write a log line and Play a sound line. The whole trace is compared, so the
    // quiet kinds must be gone and the scene and show lines must be left.
    Played p = play("start\nframes 1\ncall FxDirector.Choose 1\ncall FxDirector.Play\nshow scene\n",
                    quiet);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.lines,
              (std::vector<std::string>{"0 scene 0 \"Yard\"", "1 show scene = 0 \"Yard\""}));
}

// ---------------------------------------------------------------------------------------------

TEST(RunnerRestart, FramesGoOnCountingAndStaticsStartAfresh) {
    // The restart takes the next frame number, 10 + 1 = 11, instead of going back to 0. The level
    // is a static, which no new scene object would reset, so reading 0 after the 5 shows that
    // statics are put back as well.
    Played p = play(R"(start
frames 10
set FxDirector.level 5
press FxDirector.Play
press FxDirector.Play
enter FxGate tag=Truck
show FxDirector.level
restart
show FxDirector.level
show FxDirector.count
frames 1
show FxDirector.title
enter FxGate name=Second
leave tag=Truck
enter FxGate tag=Truck
frames 3
)");
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_TRUE(p.has("10 show FxDirector.level = 5"));
    EXPECT_TRUE(p.has("11 scene 0 \"Yard\""));
    EXPECT_TRUE(p.has("11 show FxDirector.level = 0"));
    EXPECT_TRUE(p.has("11 show FxDirector.count = 0"));
    EXPECT_TRUE(p.has(R"(12 show FxDirector.title = "Pit \"A\"")"));
    // The probe went with the old run; the new one gets its own.
    EXPECT_TRUE(
        p.has("12 refused leave tag=Truck: there is no probe tagged Truck and named "
              "\"Probe\""))
        << p.out;
    // One enter for the two runs together: the first Truck probe was placed right before the
    // restart, with no frames command in between for it to touch the gate. The three frames at the
    // end give the new probes that time.
    EXPECT_EQ(p.count("log Gate enter Probe Truck"), 1) << p.out;
    EXPECT_EQ(p.count("log Gate enter Second"), 1) << p.out;
}

// ---------------------------------------------------------------------------------------------

TEST(RunnerStore, ScriptWritesAreSilentAndGameWritesAreTraced) {
    // The first line is a write before `start`, so the game finds those values at launch. The
    // later ones change the store while it runs, and `store clear` also wipes Extra, which is why
    // the restart does not bring it back.
    Played p = play(R"(store Saved=3 Title="x y" Ratio=0.5
start
frames 1
show store Saved
show store Title
show store Ratio
store Extra=4
show store Extra
press FxDirector.Play
call FxDirector.Save
store clear
show store Saved
restart
show store Extra
)");
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_TRUE(p.has("1 show store Saved = 3"));
    EXPECT_TRUE(p.has("1 show store Title = \"x y\""));
    EXPECT_TRUE(p.has("1 show store Ratio = 0.5"));
    EXPECT_TRUE(p.has("1 show store Extra = 4"));
    EXPECT_TRUE(p.has("1 show store Saved = absent"));
    EXPECT_TRUE(p.has("2 show store Extra = absent"));
    // The one line of this kind comes from the game's Save. The script's writes and its clear
    // leave none, and showing a key counts as show.
    EXPECT_EQ(p.kind("store"), 1) << p.out;
    EXPECT_TRUE(p.has("1 store Saved=1")) << p.out;
}

TEST(RunnerStore, EachFileGetsAFreshStoreUnlessOneIsGiven) {
    // This run only writes a key and never starts the game. The next one must not see it, as
    // neither was given a store path.
    Played first = play("store Kept=1\n");
    Played fresh = play("start\nshow store Kept\n");
    EXPECT_TRUE(fresh.has("0 show store Kept = absent")) << fresh.out;

    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("coal-runner-test-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left; an old store there would
    // satisfy the last check without the write. The folder is not created again here, so the run
    // that is given the path has to make it.
    std::filesystem::remove_all(dir);
    RunOptions given;
    given.storePath = dir / "settings.db";
    play("store Kept=1\n", given);
    Played again = play("start\nshow store Kept\n", given);
    EXPECT_TRUE(again.has("0 show store Kept = 1")) << again.out;
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------------------------

TEST(RunnerProbes, EnterStayAndExitReachTheTrigger) {
    // The first probe carries a tag and the default name Probe, the second a name and no tag,
    // which the gate logs as Untagged. Frames follow each move, because contacts are reported
    // while the game runs.
    Played p = play(R"(start
enter FxGate tag=Truck
frames 6
show FxGate.stays
leave tag=Truck
frames 6
enter FxDirector.gates[0] name=Cart2
frames 3
call FxDirector.Next
until scene 1
show object "Cart2"
)");
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.count("log Gate enter Probe Truck"), 1) << p.out;
    EXPECT_EQ(p.count("log Gate exit Probe Truck"), 1) << p.out;
    EXPECT_EQ(p.count("log Gate enter Cart2 Untagged"), 1) << p.out;
    std::string stays = p.starting("6 show FxGate.stays = ");
    ASSERT_FALSE(stays.empty()) << p.out;
    // The number is what follows the last blank of the show line. The test asks just for more than
    // zero stays, not for an exact count.
    EXPECT_GT(std::stoi(stays.substr(stays.rfind(' ') + 1)), 0);
    // The probe is the script's: a scene load leaves it where it is.
    EXPECT_TRUE(p.has("16 show object \"Cart2\" = active")) << p.out;
}

TEST(RunnerProbes, CollideBeginsACollision) {
    // The crate's collider is solid, so the probe bumps into it instead of entering it. Over four
    // frames of contact the hit must be logged once.
    Played p = play("start\ncollide object \"Crate\" tag=Truck\nframes 4\n");
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.count("log Crate hit by Probe Truck"), 1) << p.out;
}

// Every probe in a trigger meets every other, so a script may use only so many: the one over
// the limit stops the file before it runs, and moving a probe again never counts.
TEST(RunnerProbes, DistinctProbesPerScriptAreCapped) {
    std::string many = "start\n";
    for (size_t i = 0; i < kMaxProbes; ++i)
        many += "enter FxGate name=P" + std::to_string(i) + "\n";
    // P0 and P1 are already counted, so the script stays at the limit. P1 changes from enter to
    // collide here, which shows that both commands draw on the same set of probes.
    many += "enter FxGate name=P0\ncollide FxGate name=P1\n";
    Played within = play(many);
    EXPECT_EQ(within.status, 0) << within.err;
    Played over = play(many + "collide FxGate name=extra\n");
    EXPECT_EQ(over.status, 2);
    EXPECT_NE(
        over.err.find(":" + std::to_string(kMaxProbes + 4) + ": more than 256 distinct probes"),
        std::string::npos)
        << over.err;
}

TEST(RunnerProbes, RefusedWithoutTheRightCollider) {
    // enter needs a trigger collider and collide a solid one. The crate has just the solid kind
    // and the gate just the trigger, so each is refused for the command that suits the other.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"enter object \"Crate\"",
         "0 refused enter object \"Crate\": FxDirector.gates[2] has no "
         "active trigger collider"},
        {"enter object \"Nowhere\"",
         "0 refused enter object \"Nowhere\": no scene object is named \"Nowhere\""},
        {"collide FxGate",
         "0 refused collide FxGate: FxDirector.gates[0] has no active solid collider"},
        {"leave tag=Truck",
         "0 refused leave tag=Truck: there is no probe tagged Truck and named \"Probe\""},
    };
    for (auto& [command, line] : cases) {
        SCOPED_TRACE(command);
        Played p = play("start\n" + command + "\n");
        EXPECT_EQ(p.status, 0) << p.err;
        EXPECT_TRUE(p.has(line)) << p.out;
    }
}

// ---------------------------------------------------------------------------------------------

TEST(RunnerWalk, MovesThePlayerOnFootUntilChangedAndIsRefusedWithoutOne) {
    // A walk holds until the next one: the first second ends at frame 1 + 60 = 61, the second,
    // after `walk 0 0`, at 121. After `load 1` there is no player on foot, so the last walk is
    // refused.
    Played p = play(
        "start\nframes 1\nwalk 0 1\nwait 1\nshow object \"Player\".position\nwalk 0 0\n"
        "wait 1\nshow object \"Player\".position\nload 1\nframes 1\nwalk 1 0\n");
    EXPECT_EQ(p.status, 0) << p.err;
    const std::string moved = p.starting("61 show object \"Player\".position = ");
    const std::string stood = p.starting("121 show object \"Player\".position = ");
    ASSERT_NE(moved, "") << p.out;
    ASSERT_NE(stood, "") << p.out;
    EXPECT_EQ(moved.find("(0, 0, 0)"), std::string::npos) << moved;
    // The two lines differ in their frame number, so the comparison starts at the equals sign and
    // covers the position alone.
    EXPECT_EQ(moved.substr(moved.find('=')), stood.substr(stood.find('='))) << "walk 0 0 stops";
    EXPECT_TRUE(p.has("122 refused walk 1 0: no player is on foot")) << p.out;
}

TEST(RunnerLook, AimsThePlayersCameraAndStaysAimed) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"look object \"Crate\"", "\"Crate\""},
        {"look tag=Crate", "\"Crate\""},
        {"look ground", "\"Ground\""},
        {"look nothing", "\"\""},
    };
    for (auto& [command, seen] : cases) {
        SCOPED_TRACE(command);
        // The aim is set once, at frame 1, and read at frame 4. The camera has to keep it over
        // three frames with no further look command.
        Played p = play("start\nframes 1\n" + command + "\nframes 3\nshow FxEye.seen\n");
        EXPECT_EQ(p.status, 0) << p.err;
        EXPECT_EQ(p.count("refused"), 0) << p.out;
        EXPECT_TRUE(p.has("4 show FxEye.seen = " + seen)) << p.out;
    }
}

TEST(RunnerLook, RefusedWhenTheRayCannotHitIt) {
    // The ray needs an active solid collider. The gate has one that is a trigger, the director has
    // none, and no object carries the tag Truck, so the three looks are refused for their own
    // reasons.
    Played p = play("start\nlook object \"Gate\"\nlook FxDirector\nlook tag=Truck\n");
    EXPECT_TRUE(
        p.has("0 refused look object \"Gate\": object \"Gate\" has no active solid "
              "collider for the ray to hit"))
        << p.out;
    EXPECT_TRUE(
        p.has("0 refused look FxDirector: FxDirector has no active solid collider for "
              "the ray to hit"))
        << p.out;
    EXPECT_TRUE(
        p.has("0 refused look tag=Truck: no active object tagged Truck has a solid "
              "collider to look at"))
        << p.out;
}

// ---------------------------------------------------------------------------------------------

TEST(RunnerCheck, ExpectationsPassAndFailAsWritten) {
    const std::string run = "start\nframes 1\nshow FxDirector.count\n";
    const std::vector<std::pair<std::string, std::string>> cases{
        {run + "#> 0 scene 0 \"Yard\"\n#>~ show FxDirector.count = 0\n#!> fault x\n", "PASS t.scn"},
        {run + "#> 5 scene 0 \"Yard\"\n", "FAIL t.scn:4: expected 5 scene 0 \"Yard\""},
        {run + "  #>~ show FxDirector.count = 0\n#>~ scene 0 \"Yard\"\n",
         "FAIL t.scn:5: expected scene 0 \"Yard\" (at any frame)"},
        {run + "#!> scene 0 \"Yard\"\n",
         "FAIL t.scn:4: expected no line scene 0 \"Yard\", but trace line 1 is one:"},
        {"start\nuntil scene 1 within 0\n", "FAIL t.scn:2: expected exit 0, got 1"},
        {"start\nuntil scene 1 within 0\n#> exit 1\n", "PASS t.scn"},
        {"start\nbogus\n#> exit 2\n", "PASS t.scn"},
        {"start\nbogus\n#>~ scene 0 \"Yard\"\n", "FAIL t.scn:3: expected exit 0, got 2"},
        {"start\n#> soon scene 0\n", "FAIL t.scn:2: expected `#> FRAME KIND TEXT` or `#> exit N`"},
        // A status that does not fit must not wrap round to 0.
        {"start\n#> exit 4294967296\n",
         "FAIL t.scn:2: expected `#> exit N` with N a whole number from 0 to 255"},
        {"start\n#> exit 256\n",
         "FAIL t.scn:2: expected `#> exit N` with N a whole number from 0 to 255"},
        {"start\n#> exit 255\n", "FAIL t.scn:2: expected exit 255, got 0"},
    };
    for (auto& [script, first] : cases) {
        SCOPED_TRACE(script);
        std::string out = check(script);
        // Only the verdict is compared; the excerpt of the trace that may follow is the subject of
        // the next test.
        EXPECT_EQ(out.substr(0, out.find('\n')), first) << out;
    }
}

TEST(RunnerCheck, AFailureShowsTheTraceWhereTheSearchStopped) {
    std::string out = check("start\nframes 1\nshow scene\n#> 0 scene 0 \"Yard\"\n#> 9 show x\n");
    EXPECT_NE(out.find("  not found in trace lines 2-2 of 2"), std::string::npos) << out;
    EXPECT_NE(out.find("  >     2  1 show scene = 0 \"Yard\""), std::string::npos) << out;
}

// ---------------------------------------------------------------------------------------------

TEST(RunnerCli, EveryFileRunsAndTheWorstStatusWins) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("coal-runner-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, const char* text) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is handed out.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    std::string ok = write("ok.scn", "start\nshow scene\n");
    std::string failing = write("fail.scn", "start\nuntil scene 1 within 0\n");
    std::string broken = write("broken.scn", "start\nfly\n");
    auto cli = [&](std::vector<std::string> args, std::string& out, std::string& err) {
        // The pointers refer to the strings in args, which this call holds by value, so they stay
        // valid while runCli runs. The first entry stands in the place of the program's name.
        std::vector<const char*> argv{"coalhaul"};
        for (auto& a : args)
            argv.push_back(a.c_str());
        std::ostringstream o, e;
        int status = runCli(static_cast<int>(argv.size()), argv.data(), fixture::scenes(), o, e);
        out = o.str();
        err = e.str();
        return status;
    };
    std::string out, err;
    // The statuses are 0, 1, 2 and 0. The broken file neither stops the run nor adds a trace line,
    // so the six lines come from the other three runs, and the good file after it still plays.
    EXPECT_EQ(cli({"scenario", ok, failing, broken, ok}, out, err), 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6) << out;  // two lines from each run
    EXPECT_NE(err.find(broken + ":2: unknown command `fly`"), std::string::npos) << err;

    EXPECT_EQ(cli({"check", ok, failing}, out, err), 1);
    EXPECT_EQ(out.substr(0, out.find('\n')), "PASS " + ok);
    EXPECT_NE(out.find("FAIL " + failing + ":2: expected exit 0, got 1"), std::string::npos);
    EXPECT_EQ(cli({"check", ok}, out, err), 0);

    // The good script writes nothing but a scene and a show line, so silencing both kinds leaves
    // the output empty.
    EXPECT_EQ(cli({"scenario", "--quiet", "scene,show", ok}, out, err), 0);
    EXPECT_EQ(out, "");
    // An unknown kind, a missing file and a frame rate of 0 all end with status 2, the same as a
    // script that does not parse.
    EXPECT_EQ(cli({"scenario", "--quiet", "chatter", ok}, out, err), 2);
    EXPECT_EQ(cli({"scenario", (dir / "missing.scn").string()}, out, err), 2);
    EXPECT_EQ(cli({"play", "--fps", "0"}, out, err), 2);
    std::filesystem::remove_all(dir);
}

// A size with a blank on either side is refused alike, and an empty recording name is refused
// rather than recording nothing in silence.
TEST(RunnerCli, SizesAndRecordingNamesAreCheckedAlike) {
    const std::string file = ::testing::TempDir() + "coal-cli-size.scn";
    std::ofstream(file) << "start\n";
    // The refused sizes are off by one character or by one pixel: a blank in any place, a plus
    // sign, or a width of 63 where the smallest window side is 64.
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"scenario", "--size", "800x600", file}, 0},
        {{"scenario", "--size", " 800x600", file}, 2},
        {{"scenario", "--size", "800x600 ", file}, 2},
        {{"scenario", "--size", "800x 600", file}, 2},
        {{"scenario", "--size", "+800x600", file}, 2},
        {{"scenario", "--size", "63x600", file}, 2},
        {{"--record", ""}, 2},
        {{"play", "--input", "--record", ""}, 2},
    };
    for (const auto& [args, want] : cases) {
        std::vector<const char*> argv{"coalhaul"};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        std::ostringstream out, err;
        // Names the case by its last two arguments, so every case needs at least two.
        SCOPED_TRACE(args[args.size() - 2] + " \"" + args.back() + "\"");
        EXPECT_EQ(runCli(static_cast<int>(argv.size()), argv.data(), fixture::scenes(), out, err),
                  want)
            << err.str();
        // The sizes are judged by status alone. For the recording name the message is checked as
        // well, since many other mistakes give status 2 too.
        if (args[0] == "--record" || args[0] == "play") {
            EXPECT_NE(err.str().find("needs a file name"), std::string::npos) << err.str();
        }
    }
    std::remove(file.c_str());
}

// Ctrl-C, SIGTERM, a hang-up and a closed pipe end a run between frames: a `fail` line says where,
// the status is 128 + the signal, and the temporary store's folder is gone.
TEST(RunnerInterrupt, SignalsEndTheRunCleanlyAndRemoveTheTemporaryStore) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("coal-interrupt-" + std::to_string(::getpid()));
    // Each signal gets a folder made afresh, so neither a store nor a trace left by the round
    // before can pass for this one's.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(sig);
        fs::remove_all(dir);
        fs::create_directories(dir / "stores");
        // At 60 frames a second this is 60000000 frames, below the limit of 100000000, so the
        // script is accepted and is long enough to be still running when the signal comes.
        std::ofstream(dir / "long.scn") << "start\nwait 1000000\n";
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("COALHAUL_TMPDIR", (dir / "stores").c_str(), 1);
            std::ofstream out(dir / "out");
            std::ostringstream err;
            const std::string file = (dir / "long.scn").string();
            const char* argv[] = {"coalhaul", "scenario", file.c_str()};
            const int status = runCli(3, argv, fixture::scenes(), out, err);
            // _exit runs no destructors and flushes no streams, so the trace has to be closed by
            // hand. _exit also keeps the child from going on into the test program's own shutdown.
            out.close();
            ::_exit(status);
        }
        // Once the first scene is traced, the game has launched and the wait is under way (on
        // a loaded machine the launch alone can take longer than any fixed pause).
        bool running = false;
        // Looks up to 1000 times with 10 ms between, about ten seconds in all, and reads the whole
        // file anew each time because the child is still adding to it.
        for (int i = 0; i < 1000 && !running; ++i) {
            std::ifstream in(dir / "out");
            const std::string sofar((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            running = sofar.find(" scene 0 ") != std::string::npos;
            if (!running) ::usleep(10000);
        }
        ASSERT_TRUE(running);
        // The store must be there while the game runs; without this check the empty folder at the
        // end could also mean that none was ever made.
        EXPECT_FALSE(fs::is_empty(dir / "stores"));
        ::usleep(50000);
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The child has to leave by its own exit. Death by the signal's default action would skip
        // the clean-up and leave no status to compare.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        // For example SIGINT, which is 2, gives 130, and SIGTERM, which is 15, gives 143.
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        EXPECT_TRUE(fs::is_empty(dir / "stores"));
        std::ifstream in(dir / "out");
        const std::string out((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        // Starts with the blank after the frame number, because the frame at which the signal
        // arrives differs from run to run.
        const std::string want = std::string(" fail wait 1000000: interrupted by ") +
                                 interruptName(sig) + "; the run stops here\n";
        EXPECT_NE(out.find(want), std::string::npos) << out;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace coal::app
