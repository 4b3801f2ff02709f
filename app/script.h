// Scenario scripts: the words of one command per line, parsed whole before anything runs.
//
// A script is read line by line. `#` outside quotes starts a comment; words are separated by
// blanks; text with blanks is written in double quotes, with `\"`, `\\` and `\n` (a line break)
// inside. A `store` key may be quoted too, and a stored float may be `inf` or `-inf`. Class, field
// and operation names are checked against the registered behaviour classes while parsing, so a
// misspelt name stops the file before it plays a single frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adsdk.h"
#include "platform/behaviour.h"
#include "platform/input_events.h"
#include "platform/store.h"

namespace coal::app {

struct PathStep {
    enum Kind : uint8_t { Child, Position, Rotation, Scale, Component, Rect } kind = Child;
    size_t index = 0;                // Child
    CompKind comp = CompKind::Text;  // Component
};

// What a path ends on, known while parsing.
enum class PathEnd : uint8_t {
    Object,     // a scene object (active, inactive or none)
    Component,  // a component of a scene object
    Value,      // a plain field or static: number, bool, text, vector, enum...
    Vector,     // a transform vector
    List,       // an array of scene objects, as a whole
    Rect,       // an interface element's rectangle in window pixels
};

struct Path {
    const ClassInfo* cls = nullptr;  // null: `object "NAME"` or `button Class.Operation`
    std::string objectName;
    const ClassInfo* buttonClass = nullptr;  // `button Class.Operation`
    const OpInfo* buttonOp = nullptr;
    const FieldInfo* field = nullptr;
    long index = -1;  // `field[i]`
    std::vector<PathStep> steps;
    std::string text;  // as written
    PathEnd end = PathEnd::Object;
    CompKind comp = CompKind::Text;  // when end is Component
};

// A value written in a script: `4`, `0.5`, `true`, `"text"`, or a bare word (an enum's name).
struct Literal {
    enum Kind : uint8_t { Int, Float, Bool, String, Word } kind = Int;
    int64_t i = 0;
    double f = 0;
    bool b = false;
    std::string s;
};

struct Condition {
    enum Kind : uint8_t {
        SceneIndex,
        SceneName,
        Active,
        Inactive,
        TimeScale,
        Log
    } kind = SceneIndex;
    int index = 0;
    std::string text;  // scene name or log prefix
    double value = 0;  // time scale
    Path path;
};

struct AdsSetting {
    enum Key : uint8_t { Fill, Latency, Init, Thread } key = Fill;
    ads::Kind kind = ads::Kind::Banner;
    bool fill = true;
    double seconds = 0;
    bool sdkThread = false;
};

struct StoreItem {
    std::string key;
    StoredValue value;
};

struct ProbeKey {
    std::string tag;  // empty: untagged
    std::string name = "Probe";
    // Ordered by hand: the web build's standard library has no <=> for strings yet.
    bool operator<(const ProbeKey& o) const { return tag != o.tag ? tag < o.tag : name < o.name; }
    bool operator==(const ProbeKey& o) const = default;
};

enum class Cmd : uint8_t {
    Store,
    StoreClear,
    Ads,
    Online,
    Offline,
    TraceActive,
    Start,
    Restart,
    Frames,
    Wait,
    Until,
    Press,
    Call,
    Enter,
    Leave,
    Collide,
    Look,
    AdReward,
    AdClose,
    Show,
    Set,
    Load,
    Screenshot,
    Walk,
    Tap,
    Hold,
    Key,
    Drag,
    Size,
    Input,  // one input event as it reaches the game: pointer, key down or up, axis
};

enum class LookAt : uint8_t { Path, Tag, Ground, Nothing };
enum class ShowWhat : uint8_t { Path, Store, TimeScale, Scene, AudioPause, MultiTouch, At, Render };

struct Command {
    Cmd cmd = Cmd::Start;
    int line = 0;
    std::string text;  // the command as written, blanks collapsed, without its comment

    std::vector<StoreItem> store;
    std::vector<AdsSetting> ads;
    uint64_t frames = 0;  // frames
    double seconds = 0;   // wait; until's limit
    Condition cond;       // until
    const ClassInfo* cls = nullptr;
    const OpInfo* op = nullptr;  // press, call
    std::optional<int> arg;
    Path path;       // enter, collide, look, show, set
    ProbeKey probe;  // enter, leave, collide
    LookAt look = LookAt::Path;
    std::string tag;  // look tag=TAG
    ShowWhat show = ShowWhat::Path;
    std::string key;     // show store KEY
    std::string target;  // show: the target as written
    Literal value;       // set
    int scene = 0;       // load
    std::string file;    // screenshot
    int x = 0, y = 0;    // show at, tap, hold, drag's start; size: width and height
    int x2 = 0, y2 = 0;  // drag's end
    float walk[2] = {};  // walk: strafe, forward
    input::Event input;  // key (its key), input
};

struct ScriptError {
    int line;
    std::string message;
};

// Parses the whole script. On errors, `errors` lists each with its line (1-based) and the
// returned commands must not run.
std::vector<Command> parseScript(std::string_view text, std::vector<ScriptError>& errors);

// Checks a whole script as parseScript() and then checkFrameLimits() would, keeping nothing of
// it but the errors: a recording of a long play has millions of lines, and a parsed command
// is some hundreds of bytes. A script that passes is then run a line at a time (ScriptLines).
void checkScript(std::string_view text, int fps, std::vector<ScriptError>& errors);

// A script's commands, parsed one line at a time as they are asked for; the text must outlive
// it. A leading byte-order mark is skipped.
class ScriptLines {
  public:
    explicit ScriptLines(std::string_view text) : text_(text) {}
    // The next command; false at the end of the script.  Lines with errors are skipped (a
    // script run this way has been checked first).
    bool next(Command& out);
    // The next command, or false with the error of the next line that has one (`error` empty
    // at the end of the script); `lineNo` is the line read last.
    bool next(Command& out, std::string& error, int& lineNo);

  private:
    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 0;
    bool started_ = false;
};

// Parses one line of a script (1-based `lineNo`), as parseScript would after the lines before
// it; `started` says whether a `start` came before, and is set by one. Returns false with
// `error` on a syntax error, and also for a blank or comment line (then `error` is empty).
bool parseLine(std::string_view line, int lineNo, bool& started, Command& out, std::string& error);

// The most frames one command may run: `frames N`, and `wait S` or `until ... within S` at the
// run's frame rate. A script cannot ask for a run that would not end.
inline constexpr uint64_t kMaxFrames = 100000000;
// The window sizes a script's `size` (and --size) takes, in pixels, each side.
inline constexpr int kMinWindow = 64, kMaxWindow = 16384;
// The most distinct probes (by tag and name) one script may use: every probe in a trigger meets
// every other there, so the cost of a physics step grows with their square.
inline constexpr size_t kMaxProbes = 256;
// Adds an error for each wait or until whose seconds come to more than kMaxFrames at `fps`.
void checkFrameLimits(const std::vector<Command>& commands, int fps,
                      std::vector<ScriptError>& errors);
// The error of one such command, or empty.
std::string frameLimitError(const Command& c, int fps);

// The quoted text that starts at raw[pos] (a `"`), unescaped (`\"`, `\\`, and `\n` for a line
// break); `end` is set past its closing quote. Returns false when it is not closed or has an
// unknown escape.
bool readQuoted(std::string_view raw, size_t pos, std::string& out, size_t& end);
// Writes text in double quotes, escaping `"` and `\` as scripts do (the trace's way).
std::string quote(std::string_view text);
// As quote(), with a line break written `\n`, so the text stays on one line of a script.
std::string quoteLine(std::string_view text);

}  // namespace coal::app
