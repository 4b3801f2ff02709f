/*
 * Turns the text of a scenario script into Command values, or into error messages with their line
 * numbers. ScriptLines cuts the text at newlines and gives each line to parseLine, which splits it
 * into raw words, lets parseCommand choose a parser by the first word, and then checks the command
 * against whether the game has been started. The helpers report a fault by throwing Bad, which
 * parseLine catches, so one bad line does not end the reading. parseScript and checkScript drive
 * this loop to the end of the text and add the checks that span lines: the number of distinct
 * probes, and in checkScript the frame limit.
 */
#include "app/script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace coal::app {

namespace {

// The carriage return counts as blank, so a file with CRLF line ends parses like one with LF. The
// newline is absent because ScriptLines has already cut the text there.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// An error quotes what was written: bytes that show nothing (a NUL, a control character, a
// byte-order mark) are written out, so the message says what is really there.
std::string visible(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast matters: where char is signed, a UTF-8 byte of 0x80 or more would be negative,
        // pass the test for control characters and index hex out of range. As unsigned, such bytes
        // are copied unchanged.
        const auto c = static_cast<unsigned char>(text[i]);
        if (text.substr(i, 3) == "\xEF\xBB\xBF") {
            out += "\\uFEFF";
            // Together with the loop's own step this passes the three bytes of the mark. Near the
            // end of the text substr gives fewer than three bytes, which simply do not match.
            i += 2;
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            // High half first, then low half: byte 0x0B gives 0 and 11, written as \x0B.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Thrown inside the parser for the line at hand; caught per line.
struct Bad {
    std::string message;
};

// Being noreturn lets parsers end on a call to it without a return value, as parseAdsSetting does,
// and lets callers use a value straight after the check that guards it.
[[noreturn]] void bad(std::string message) {
    throw Bad{std::move(message)};
}

// Splits a line into raw words: quotes and escapes are kept, so that `KEY="a b"` stays one
// word and a later step can tell quoted text from bare words.
std::vector<std::string> splitWords(std::string_view line) {
    // A `#` outside quotes ends the line even in the middle of a word: `frames 5#note` gives
    // `frames` and `5`. Inside quotes it is plain text, because the quoted part is skipped as a
    // whole. No word comes out empty, since one is begun only at a character that is neither blank
    // nor `#`.
    std::vector<std::string> words;
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && blank(line[i]))
            ++i;
        if (i >= n || line[i] == '#') break;
        std::string w;
        bool comment = false;
        while (i < n && !blank(line[i])) {
            char c = line[i];
            if (c == '#') {
                comment = true;
                break;
            }
            if (c == '"') {
                std::string text;
                size_t end;
                // readQuoted only says that it failed, and i still points at the opening quote
                // then, so the loop below walks the same text again to find out why. The decoded
                // text is dropped here; only `end` is used.
                if (!readQuoted(line, i, text, end)) {
                    // Say which of the two faults it is.
                    for (size_t j = i + 1; j < n; ++j) {
                        if (line[j] == '\\') {
                            if (j + 1 < n &&
                                (line[j + 1] == '"' || line[j + 1] == '\\' || line[j + 1] == 'n')) {
                                // Steps over the escaped character, so that the quote in `\"` is
                                // not taken for the closing one.
                                ++j;
                                continue;
                            }
                            bad("unknown escape in quoted text: only \\\", \\\\ and \\n are "
                                "allowed");
                        }
                        if (line[j] == '"') break;
                    }
                    bad("quoted text is not closed: add the closing \"");
                }
                // Appends the raw slice, with its quotes and backslashes, and goes on with the
                // same word. Later parsers can therefore rely on each quoted part being closed and
                // having valid escapes, and need only look at what stands around it.
                w.append(line.substr(i, end - i));
                i = end;
                continue;
            }
            w += c;
            ++i;
        }
        words.push_back(std::move(w));
        if (comment) break;
    }
    return words;
}

bool hasQuote(std::string_view s) {
    return s.find('"') != std::string_view::npos;
}

// A whole word in quotes: its text.
bool quotedWord(std::string_view raw, std::string& out) {
    // The last test refuses text behind the closing quote, as in `"a"b`. `out` may have been
    // changed even when the result is false.
    size_t end;
    return !raw.empty() && raw[0] == '"' && readQuoted(raw, 0, out, end) && end == raw.size();
}

bool parseInt(std::string_view s, int64_t& out) {
    // Twenty characters is the longest 64-bit value, -9223372036854775808 with its sign. Longer
    // text is refused even when it is only padded with zeros.
    if (s.empty() || s.size() > 20) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) return false;
    // The digits are checked by hand because strtoll alone would skip leading blanks and stop
    // quietly at trailing text.
    for (size_t j = i; j < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9') return false;
    // strtoll needs a terminating NUL, which a string_view does not promise. ERANGE then catches
    // numbers of allowed length that still do not fit, and `out` is written only on success.
    std::string copy(s);
    errno = 0;
    long long v = std::strtoll(copy.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    out = v;
    return true;
}

// An integer or a decimal number with a dot (an optional exponent too); nothing else.
bool parseNumber(std::string_view s, double& out) {
    if (s.empty() || hasQuote(s)) return false;
    // This filter keeps out forms that strtod would accept but a script may not use: `inf`, `nan`,
    // hexadecimal such as `0x10`, and leading blanks. It checks characters only; a wrong
    // arrangement such as `1.2.3` is caught below, where strtod stops before the end of the text.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    std::string copy(s);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Whether a number would round to no finite 32-bit float: the largest one's shortest text
// (3.4028235e+38) is a little above it as a double, and still rounds to it.
bool tooBigForFloat(double v) {
    // The largest float is 2^128 - 2^104 and floats there lie 2^104 apart, so half a step is
    // 2^103. A value exactly on that midpoint rounds to infinity, hence `>=` below. For example
    // 3.4028235e+38 is under the limit of about 3.40282357e+38 and passes, while 3.4028236e+38 is
    // refused.
    const double halfStep = std::ldexp(1.0, 103);  // half the float step at the top
    return std::fabs(v) >= static_cast<double>(std::numeric_limits<float>::max()) + halfStep;
}

// Both bounds are inclusive. When `hi` is just the top of a 32-bit int the message says "from 0
// up" instead of quoting that number. v is read only once parseInt has set it.
int64_t needInt(std::string_view s, const char* what, int64_t lo, int64_t hi) {
    int64_t v;
    if (!parseInt(s, v) || v < lo || v > hi)
        bad(std::string(what) + " must be a whole number from " + std::to_string(lo) +
            (hi == std::numeric_limits<int32_t>::max() ? " up" : " to " + std::to_string(hi)) +
            ", not `" + std::string(s) + "`");
    return v;
}

// There is no upper bound here, because how long is too long depends on the frame rate. For `wait`
// and `until` frameLimitError decides that later.
double needSeconds(std::string_view s, const char* what) {
    double v;
    if (!parseNumber(s, v) || v < 0)
        bad(std::string(what) + " must be a number of seconds (0 or more), not `" + std::string(s) +
            "`");
    return v;
}

// A bare word or a quoted one; `what` names it in the message.
std::string wordOrQuoted(std::string_view raw, const char* what) {
    std::string text;
    if (!raw.empty() && raw[0] == '"') {
        // An unclosed quote or a bad escape cannot reach this point, since splitWords refuses the
        // line first. What is left to fail is text behind the closing quote, so the message can
        // say so. The result may be empty; callers that need some text check that themselves.
        if (!quotedWord(raw, text)) bad(std::string(what) + " has text after its closing quote");
        return text;
    }
    if (hasQuote(raw)) bad(std::string(what) + " must be a word or text in double quotes");
    return std::string(raw);
}

const char* kindName(FieldKind k) {
    switch (k) {
        case FieldKind::Int:
            return "a whole number";
        case FieldKind::Float:
            return "a number";
        case FieldKind::Bool:
            return "true or false";
        case FieldKind::String:
            return "text in double quotes";
        case FieldKind::Enum:
            return "one of its names";
        default:
            return "a value";
    }
}

std::optional<CompKind> componentWord(std::string_view w) {
    if (const ComponentInfo* c = componentByKeyword(w)) return c->kind;
    return std::nullopt;
}

// One segment of a dotted path: `name` or `name[i]`.
struct Segment {
    std::string name;
    // -1 means that no brackets were written, which parsePath tells apart from `[0]`.
    long index = -1;
};

// Splits the tail of a path, which is empty or must begin with a dot: `.child[0].rect` gives child
// with index 0 and rect with index -1. A segment holds at most one index, so in `.a[0][1]` the
// second bracket fails the test for a dot. `whole` is used only in messages.
std::vector<Segment> segments(std::string_view s, const std::string& whole) {
    std::vector<Segment> out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '.')
            bad("`" + whole + "` is not a path: expected `.` before `" + std::string(s.substr(i)) +
                "`");
        ++i;
        size_t start = i;
        while (i < s.size() && s[i] != '.' && s[i] != '[')
            ++i;
        Segment seg{std::string(s.substr(start, i - start))};
        if (seg.name.empty()) bad("`" + whole + "` has an empty name between dots");
        if (i < s.size() && s[i] == '[') {
            size_t close = s.find(']', i);
            if (close == std::string_view::npos) bad("`" + whole + "` has a `[` without `]`");
            int64_t v;
            // The upper limit also guarantees that the cast to long keeps the value on platforms
            // where long has 32 bits.
            if (!parseInt(s.substr(i + 1, close - i - 1), v) || v < 0 || v > 1000000)
                bad("`" + whole + "`: an index in [] must be a whole number from 0");
            seg.index = static_cast<long>(v);
            i = close + 1;
        }
        out.push_back(std::move(seg));
    }
    return out;
}

// Tells what a path that stops at this field stands for, and so whether steps may follow. `comp`
// is written only for a component field and otherwise left as it was. An object array counts as an
// object only when an entry was picked.
PathEnd fieldEnd(const FieldInfo& f, bool indexed, CompKind& comp) {
    switch (f.kind) {
        case FieldKind::Object:
        case FieldKind::BehaviourRef:
            return PathEnd::Object;
        case FieldKind::ObjectArray:
            return indexed ? PathEnd::Object : PathEnd::List;
        case FieldKind::Component:
            comp = f.component;
            return PathEnd::Component;
        default:
            return PathEnd::Value;
    }
}

// Declared ahead because parsePath needs it for the `button` form, while its definition comes
// after the path code.
void parseOperation(const std::string& word, Command& c);

// Reads a PATH from words[i] (two words for `object "NAME"`), advancing i.
Path parsePath(const std::vector<std::string>& w, size_t& i) {
    Path p;
    if (i >= w.size()) bad("a path is missing");
    std::string_view rest;
    if (w[i] == "button") {
        // `button Class.Operation`, then the steps of an object path.
        if (i + 1 >= w.size())
            bad("`button` needs Class.Operation, e.g. button MainMenu.OnClick_PlayBtn");
        const std::string& word = w[i + 1];
        size_t dot = word.find('.');
        // The operation ends at the next dot or bracket after the first dot. In
        // `MainMenu.OnClick_PlayBtn.child[0]` the first dot is at 8 and the end at 24, so `rest`
        // becomes `.child[0]`. Without a dot the whole word goes to parseOperation, which reports
        // it.
        size_t end = dot == std::string::npos ? dot : word.find_first_of(".[", dot + 1);
        // A scratch command lets parseOperation do the lookup and its error messages. The class
        // goes to buttonClass and not to cls, so the tail is read as steps and no segment is
        // looked up as a field.
        Command c;
        parseOperation(word.substr(0, end), c);
        p.buttonClass = c.cls;
        p.buttonOp = c.op;
        p.text = "button " + word;
        rest = end == std::string::npos ? std::string_view{} : std::string_view(word).substr(end);
        i += 2;
    } else if (w[i] == "object") {
        if (i + 1 >= w.size() || w[i + 1].empty() || w[i + 1][0] != '"')
            bad("`object` needs a name in double quotes, e.g. object \"Pause panel\"");
        size_t end;
        // The result needs no check: splitWords let this word through only with its quotes closed
        // and its escapes valid. `end` is just past the closing quote, where the tail begins.
        readQuoted(w[i + 1], 0, p.objectName, end);
        p.text = "object " + w[i + 1];
        rest = std::string_view(w[i + 1]).substr(end);
        i += 2;
    } else {
        const std::string& word = w[i];
        p.text = word;
        if (hasQuote(word)) bad("`" + word + "` is not a path");
        size_t cut = word.find_first_of(".[");
        std::string name = word.substr(0, cut);
        if (name.empty()) bad("`" + word + "` is not a path: it must start with a class name");
        p.cls = findClass(name);
        if (!p.cls)
            bad("no behaviour class is named `" + name +
                "` (class names are the game's own, letter for letter)");
        // Caught here to give an example of the right form; segments would only complain about a
        // missing dot.
        if (cut != std::string::npos && word[cut] == '[')
            bad("`" + word + "`: an index goes after a field, e.g. " + name + ".field[0]");
        rest = cut == std::string::npos ? std::string_view{} : std::string_view(word).substr(cut);
        ++i;
    }
    std::vector<Segment> segs = segments(rest, p.text);
    size_t s = 0;
    // With no tail the path means the scene object itself, so the walk starts from there.
    p.end = PathEnd::Object;
    if (p.cls && !segs.empty()) {
        // Only the first segment after a class can be a field, and fields are tried before the
        // built-in steps. A class with a field named `scale` therefore yields that field, not the
        // object's scale. When there is no such field, p.field stays unset and the segment is read
        // as a step.
        if (const FieldInfo* f = p.cls->field(segs[0].name)) {
            p.field = f;
            p.index = segs[0].index;
            if (p.index >= 0 && f->kind != FieldKind::ObjectArray)
                bad("`" + p.text + "`: " + p.cls->name + "." + f->name +
                    " is not an array of scene objects, so it takes no index");
            p.end = fieldEnd(*f, p.index >= 0, p.comp);
            s = 1;
        }
    }
    // Each turn checks that what has been reached can be followed, then moves p.end on. For an
    // object array field, `.list[2].child[0].rect` takes the field with index 2 as an object, then
    // adds a child step and a rect step and ends as a rectangle. Anything after that is refused,
    // as a value, a vector, a rectangle and a whole array have nothing below them.
    for (; s < segs.size(); ++s) {
        const Segment& seg = segs[s];
        if (p.end != PathEnd::Object && p.end != PathEnd::Component) {
            std::string what = p.end == PathEnd::Value    ? "a value"
                               : p.end == PathEnd::Vector ? "a vector"
                               : p.end == PathEnd::Rect   ? "a rectangle"
                                                          : "an array; pick one entry with [i]";
            bad("`" + p.text + "`: nothing can follow `" + (s ? segs[s - 1].name : p.text) +
                "`, it is " + what);
        }
        PathStep step;
        if (seg.name == "child") {
            // `child` is the one step that requires an index; the branch below refuses an index on
            // the others.
            if (seg.index < 0) bad("`" + p.text + "`: child needs an index, e.g. .child[0]");
            step.kind = PathStep::Child;
            step.index = static_cast<size_t>(seg.index);
            p.end = PathEnd::Object;
        } else {
            if (seg.index >= 0) bad("`" + p.text + "`: ." + seg.name + " takes no index");
            if (seg.name == "rect") {
                step.kind = PathStep::Rect;
                p.end = PathEnd::Rect;
            } else if (seg.name == "position" || seg.name == "rotation" || seg.name == "scale") {
                step.kind = seg.name == "position"   ? PathStep::Position
                            : seg.name == "rotation" ? PathStep::Rotation
                                                     : PathStep::Scale;
                p.end = PathEnd::Vector;
            } else if (auto c = componentWord(seg.name)) {
                step.kind = PathStep::Component;
                step.comp = *c;
                p.end = PathEnd::Component;
                // Keeps the component named last, which is the one the path ends at if no further
                // step follows.
                p.comp = *c;
            } else if (p.cls && s == 0) {
                bad("`" + p.text + "`: " + p.cls->name + " has no field named `" + seg.name + "`");
            } else {
                bad("`" + p.text + "`: `" + seg.name +
                    "` is not child[i], position, rotation, scale, rect or a component name");
            }
        }
        p.steps.push_back(step);
    }
    return p;
}

bool objectLike(const Path& p) {
    return p.end == PathEnd::Object || p.end == PathEnd::Component;
}

// For commands that act on something in the scene. A component will do as well as an object, but a
// value, vector or rectangle is refused, and so is an object array without an index. `cmd` only
// names the command in the message.
Path parseObjectPath(const std::vector<std::string>& w, size_t& i, const char* cmd) {
    Path p = parsePath(w, i);
    if (!objectLike(p))
        bad(std::string(cmd) + " needs a path to a scene object or component; `" + p.text +
            "` is not one");
    return p;
}

// `Class.Operation`.
void parseOperation(const std::string& word, Command& c) {
    size_t dot = word.find('.');
    if (hasQuote(word) || dot == std::string::npos || word.find('.', dot + 1) != std::string::npos)
        bad("expected Class.Operation, not `" + word + "`");
    std::string cls = word.substr(0, dot), op = word.substr(dot + 1);
    c.cls = findClass(cls);
    if (!c.cls)
        bad("no behaviour class is named `" + cls +
            "` (class names are the game's own, letter for letter)");
    c.op = c.cls->op(op);
    if (!c.op) bad(cls + " has no operation named `" + op + "`");
}

// Needs c.op to be set already. A missing argument leaves c.arg unset, and this function accepts
// that even for an operation that takes one; parseCommand refuses it for `call` but not for
// `press`.
void parseOptionalInt(const std::vector<std::string>& w, size_t i, Command& c) {
    if (i < w.size()) {
        c.arg = static_cast<int>(needInt(w[i], "the argument", std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max()));
        if (i + 1 < w.size()) bad("unexpected `" + w[i + 1] + "` after the argument");
    }
    if (c.arg && !c.op->callInt)
        bad(std::string(c.cls->name) + "." + c.op->name + " takes no argument");
}

// The options may come in either order. A second `tag=` or `name=` fails its flag test and falls
// through to the error at the end.
void parseProbeOptions(const std::vector<std::string>& w, size_t i, Command& c) {
    bool tag = false, name = false;
    for (; i < w.size(); ++i) {
        const std::string& item = w[i];
        if (item.rfind("tag=", 0) == 0 && !tag) {
            c.probe.tag = wordOrQuoted(std::string_view(item).substr(4), "the tag");
            // `tag=Untagged` and `tag=""` are stored alike, so ScriptChecks counts them as one
            // probe when the names match too.
            if (c.probe.tag == "Untagged") c.probe.tag.clear();
            tag = true;
        } else if (item.rfind("name=", 0) == 0 && !name) {
            c.probe.name = wordOrQuoted(std::string_view(item).substr(5), "the name");
            if (c.probe.name.empty()) bad("the probe's name must not be empty");
            name = true;
        } else {
            bad("unexpected `" + item + "`: expected tag=TAG or name=NAME (each at most once)");
        }
    }
}

// The order of the tests decides the type. Quoted text is a string even if it holds digits; `true`
// and `false` are bools; `4` is an integer; `4.0` is a float. Everything else is a bare word,
// including `1e5`, which has no dot, and an integer too large for 64 bits. checkAssignable then
// decides whether the field can take it.
Literal parseLiteral(const std::string& raw) {
    Literal v;
    if (!raw.empty() && raw[0] == '"') {
        if (!quotedWord(raw, v.s)) bad("the value has text after its closing quote");
        v.kind = Literal::String;
    } else if (hasQuote(raw)) {
        bad("`" + raw + "` is not a value");
    } else if (raw == "true" || raw == "false") {
        v.kind = Literal::Bool;
        v.b = raw == "true";
    } else if (parseInt(raw, v.i)) {
        v.kind = Literal::Int;
        // The float form is filled in too, so a float field can be set with `4` and its range
        // check can read v.f in both cases.
        v.f = static_cast<double>(v.i);
    } else if (raw.find('.') != std::string::npos && parseNumber(raw, v.f)) {
        v.kind = Literal::Float;
    } else {
        v.kind = Literal::Word;
        v.s = raw;
    }
    return v;
}

// Whether `v` can be written to a field of this kind.
void checkAssignable(const Path& p, const Literal& v) {
    const FieldInfo& f = *p.field;
    bool ok = false;
    switch (f.kind) {
        case FieldKind::Int:
            ok = v.kind == Literal::Int;
            break;
        case FieldKind::Float:
            ok = v.kind == Literal::Int || v.kind == Literal::Float;
            break;
        case FieldKind::Bool:
            ok = v.kind == Literal::Bool;
            break;
        case FieldKind::String:
            ok = v.kind == Literal::String;
            break;
        case FieldKind::Enum:
            // Any whole number is accepted, whether or not one of the names stands for it. Only a
            // bare word has to match a name, letter for letter.
            if (v.kind == Literal::Int) ok = true;
            if (v.kind == Literal::Word) {
                if (!f.enumInfo) bad(p.text + " has no names for its values: write a number");
                for (auto& [k, n] : f.enumInfo->values)
                    ok = ok || v.s == n;
                if (!ok) {
                    std::string names;
                    for (auto& [k, n] : f.enumInfo->values)
                        names += (names.empty() ? "" : ", ") + std::string(n);
                    bad("`" + v.s + "` is not a value of " + p.text + " (" + names + ")");
                }
            }
            break;
        default:
            bad(p.text + " cannot be set from a script: only numbers, bools, text and enums can");
    }
    if (!ok) bad(p.text + " takes " + kindName(f.kind));
    // The range checks look at the size of the field in bytes, so a float field stored as a
    // double, or an integer field of eight bytes, is not held to the 32-bit limits.
    if (f.kind == FieldKind::Float && f.size == sizeof(float) && tooBigForFloat(v.f))
        bad("the value is too large for " + p.text + " (at most 3.40282e+38)");
    if (f.kind == FieldKind::Int && f.size == 4 &&
        (v.i < std::numeric_limits<int32_t>::min() || v.i > std::numeric_limits<int32_t>::max()))
        bad("the value does not fit " + p.text);
}

StoreItem parseStoreItem(const std::string& raw) {
    // How the value is written picks the stored type: `n=4` gives a 32-bit integer, `n=4.0` a
    // float and `n="4"` text. An exponent without a dot, as in `n=1e5`, is refused.
    StoreItem item{{}, int32_t{0}};
    size_t eq;
    if (!raw.empty() && raw[0] == '"') {
        // A key with blanks, `#`, quotes or `=` in it goes in quotes.
        size_t end = 0;
        // The length is tested before raw[end] is read, as the closing quote may be the last
        // character. For `"a=b"=3` the key is a=b and end is 5, the position of the `=` that
        // separates the value.
        if (!readQuoted(raw, 0, item.key, end) || end >= raw.size() || raw[end] != '=')
            bad("expected \"KEY\"=VALUE, not `" + raw + "`");
        eq = end;
    } else {
        // The first `=` separates key and value, so an unquoted key cannot contain one. A quote in
        // the key is refused here because the key would otherwise keep its quote characters.
        eq = raw.find('=');
        if (eq == std::string::npos || eq == 0 || hasQuote(raw.substr(0, eq)))
            bad("expected KEY=VALUE, not `" + raw + "`");
        item.key = raw.substr(0, eq);
    }
    std::string value = raw.substr(eq + 1);
    std::string text;
    if (!value.empty() && value[0] == '"') {
        if (!quotedWord(value, text)) bad("the value of " + item.key + " has text after its quote");
        item.value = text;
    } else if (value == "inf" || value == "-inf") {
        // A stored float may be infinite; no number with a dot reads as one.
        item.value = value[0] == '-' ? -std::numeric_limits<float>::infinity()
                                     : std::numeric_limits<float>::infinity();
    } else if (value.find('.') != std::string::npos) {
        double d;
        if (!parseNumber(value, d)) bad("the value of " + item.key + " is not a number: " + value);
        // The store keeps 32-bit floats; the game never writes one that is not finite.
        if (tooBigForFloat(d))
            bad("the value of " + item.key + " is too large for a stored float (at most " +
                "3.40282e+38): " + value);
        item.value = static_cast<float>(d);
    } else {
        int64_t v;
        if (!parseInt(value, v) || v < std::numeric_limits<int32_t>::min() ||
            v > std::numeric_limits<int32_t>::max())
            bad("the value of " + item.key +
                " must be a whole number, a number with a dot, or text in double quotes");
        item.value = static_cast<int32_t>(v);
    }
    return item;
}

AdsSetting parseAdsSetting(const std::string& raw) {
    size_t eq = raw.find('=');
    // Without an `=` the whole word becomes the key and the value is empty. The branch for that
    // key then refuses the empty value, so `banner` alone is told that it takes fill or fail.
    std::string key = raw.substr(0, eq), value = eq == std::string::npos ? "" : raw.substr(eq + 1);
    AdsSetting s;
    static const std::pair<const char*, ads::Kind> kinds[] = {
        {"banner", ads::Kind::Banner},
        {"custom", ads::Kind::Custom},
        {"interstitial", ads::Kind::Interstitial},
        {"rewarded", ads::Kind::Rewarded},
    };
    for (auto& [name, kind] : kinds) {
        if (key != name) continue;
        if (value != "fill" && value != "fail")
            bad("ads " + key + "= takes fill or fail, not `" + value + "`");
        s.key = AdsSetting::Fill;
        s.kind = kind;
        s.fill = value == "fill";
        return s;
    }
    if (key == "latency" || key == "init") {
        s.key = key == "latency" ? AdsSetting::Latency : AdsSetting::Init;
        // The joined string is a temporary that lives until needSeconds returns, so passing its
        // c_str() is valid. The same holds for the label given to parseObjectPath in
        // parseCondition.
        s.seconds = needSeconds(value, ("ads " + key + "=").c_str());
        return s;
    }
    if (key == "thread") {
        if (value != "main" && value != "sdk")
            bad("ads thread= takes main or sdk, not `" + value + "`");
        s.key = AdsSetting::Thread;
        s.sdkThread = value == "sdk";
        return s;
    }
    bad("unknown ads setting `" + raw +
        "`: expected banner|custom|interstitial|rewarded=fill|fail, latency=S, init=S or "
        "thread=main|sdk");
}

// Reads one condition and leaves i just behind it, where parseCommand looks for `within`. i moves
// past the kind at once, so the branches start at the operand.
Condition parseCondition(const std::vector<std::string>& w, size_t& i) {
    Condition c;
    if (i >= w.size()) bad("until needs a condition: scene, active, inactive, timescale or log");
    const std::string& kind = w[i++];
    // Returns the word at i without moving past it; each branch advances i once the word has
    // proved right. For `active` and `inactive` the call only makes sure that a word is there, and
    // parseObjectPath advances i by the one or two words it uses.
    auto need = [&](const char* what) -> const std::string& {
        if (i >= w.size()) bad("until " + kind + " needs " + what);
        return w[i];
    };
    if (kind == "scene") {
        const std::string& v = need("a build index or a name in double quotes");
        // The quotes make the difference: `until scene 3` waits for build index 3, `until scene
        // "3"` for a scene with that name.
        if (!v.empty() && v[0] == '"') {
            c.kind = Condition::SceneName;
            c.text = wordOrQuoted(v, "the scene name");
        } else {
            c.kind = Condition::SceneIndex;
            c.index = static_cast<int>(
                needInt(v, "the scene index", 0, std::numeric_limits<int32_t>::max()));
        }
        ++i;
    } else if (kind == "active" || kind == "inactive") {
        c.kind = kind == "active" ? Condition::Active : Condition::Inactive;
        need("a path");
        c.path = parseObjectPath(w, i, ("until " + kind).c_str());
    } else if (kind == "timescale") {
        c.kind = Condition::TimeScale;
        if (!parseNumber(need("a value"), c.value))
            bad("until timescale needs a number, not `" + w[i] + "`");
        ++i;
    } else if (kind == "log") {
        c.kind = Condition::Log;
        const std::string& v = need("the start of the line, in double quotes");
        if (!quotedWord(v, c.text)) bad("until log needs the start of the line in double quotes");
        ++i;
    } else {
        bad("unknown condition `" + kind + "`: expected scene, active, inactive, timescale or log");
    }
    return c;
}

void needArgs(const std::vector<std::string>& w, size_t lo, size_t hi, const char* usage) {
    // Leaves out the command's own name. w is never empty here, as parseLine returns early for a
    // line without words; otherwise this would wrap round to a huge count.
    size_t n = w.size() - 1;
    if (n < lo || n > hi) bad(std::string("usage: ") + usage);
}

bool needsGame(Cmd c) {
    switch (c) {
        case Cmd::Store:
        case Cmd::StoreClear:
        case Cmd::Ads:
        case Cmd::Online:
        case Cmd::Offline:
        case Cmd::TraceActive:
        case Cmd::Start:
        case Cmd::Size:
            return false;
        // A command not listed above needs the running game, so a new one that may come before
        // `start` has to be added to the list.
        default:
            return true;
    }
}

// Window pixels: a pointer may be dragged past the window's edge, never put down outside it.
int pixel(const std::string& s, const char* what, bool inside) {
    return static_cast<int>(needInt(s, what, inside ? 0 : -100000, 100000));
}

// Called for the seven input commands that parseCommand names. The last branch does not test for
// `axis`, so a name added there needs its own branch here.
void parseInput(const std::vector<std::string>& w, Command& c) {
    const std::string& name = w[0];
    if (name == "tap") {
        needArgs(w, 2, 2, "tap X Y (window pixels, origin top left)");
        c.cmd = Cmd::Tap;
        c.x = pixel(w[1], "X", true);
        c.y = pixel(w[2], "Y", true);
    } else if (name == "hold") {
        needArgs(w, 3, 3, "hold X Y SECONDS");
        c.cmd = Cmd::Hold;
        c.x = pixel(w[1], "X", true);
        c.y = pixel(w[2], "Y", true);
        c.seconds = needSeconds(w[3], "hold");
    } else if (name == "drag") {
        needArgs(w, 5, 5, "drag X1 Y1 X2 Y2 SECONDS");
        c.cmd = Cmd::Drag;
        c.x = pixel(w[1], "X1", true);
        c.y = pixel(w[2], "Y1", true);
        c.x2 = pixel(w[3], "X2", false);
        c.y2 = pixel(w[4], "Y2", false);
        c.seconds = needSeconds(w[5], "drag");
    } else if (name == "key") {
        needArgs(w, 2, 2, "key NAME SECONDS, key NAME down or key NAME up");
        std::optional<input::Key> k = input::keyByName(wordOrQuoted(w[1], "the key name"));
        if (!k)
            bad("no key of the game is named `" + w[1] + "`: the keys are " + input::keyNames());
        // `down` and `up` are single events and leave the key as it is until another event changes
        // it. With a number the command becomes Cmd::Key, which carries the key-down event
        // together with the time to hold it.
        if (w[2] == "down" || w[2] == "up") {
            c.cmd = Cmd::Input;
            c.input = input::Event::keyed(
                w[2] == "down" ? input::Event::KeyDown : input::Event::KeyUp, *k);
        } else {
            c.cmd = Cmd::Key;
            c.input = input::Event::keyed(input::Event::KeyDown, *k);
            c.seconds = needSeconds(w[2], "key");
        }
    } else if (name == "size") {
        needArgs(w, 2, 2, "size WIDTH HEIGHT (pixels)");
        c.cmd = Cmd::Size;
        c.x = static_cast<int>(needInt(w[1], "the width", kMinWindow, kMaxWindow));
        c.y = static_cast<int>(needInt(w[2], "the height", kMinWindow, kMaxWindow));
    } else if (name == "pointer") {
        needArgs(w, 4, 4, "pointer ID down|move|up X Y (0 the mouse, 1 and up fingers)");
        const int id = static_cast<int>(needInt(w[1], "the pointer", 0, input::kMaxPointers - 1));
        const std::string& what = w[2];
        if (what != "down" && what != "move" && what != "up")
            bad("pointer " + w[1] + " takes down, move or up, not `" + what + "`");
        const auto kind = what == "down"   ? input::Event::PointerDown
                          : what == "move" ? input::Event::PointerMove
                                           : input::Event::PointerUp;
        c.cmd = Cmd::Input;
        // Only `down` has to be at 0 or above; `move` and `up` may have negative coordinates, so
        // that a drag can leave the window on any side.
        c.input = input::Event::pointerAt(kind, id, pixel(w[3], "X", what == "down"),
                                          pixel(w[4], "Y", what == "down"));
    } else {
        needArgs(w, 2, 2, "axis NAME VALUE (a controller axis, -1 to 1)");
        std::optional<input::Axis> a = input::axisByName(w[1]);
        if (!a)
            bad("no controller axis is named `" + w[1] + "`: the axes are " + input::axisNames());
        double v;
        if (!parseNumber(w[2], v) || v < -1 || v > 1)
            bad("the axis value must be a number from -1 to 1, not `" + w[2] + "`");
        c.cmd = Cmd::Input;
        c.input = input::Event::moved(*a, input::axisValue(v));
    }
}

// Builds the command from the raw words of one line, at least one of them. The branches check the
// number of words before they index into w, and words left over are an error, so a typing slip is
// not ignored silently.
Command parseCommand(const std::vector<std::string>& w) {
    Command c;
    const std::string& name = w[0];
    if (name == "store") {
        if (w.size() == 2 && w[1] == "clear") {
            c.cmd = Cmd::StoreClear;
        } else {
            if (w.size() < 2) bad("usage: store KEY=VALUE ... or store clear");
            c.cmd = Cmd::Store;
            for (size_t i = 1; i < w.size(); ++i)
                c.store.push_back(parseStoreItem(w[i]));
        }
    } else if (name == "ads") {
        if (w.size() < 2)
            bad("usage: ads KIND=fill|fail ..., ads latency=S init=S, ads thread=main|sdk");
        c.cmd = Cmd::Ads;
        for (size_t i = 1; i < w.size(); ++i)
            c.ads.push_back(parseAdsSetting(w[i]));
    } else if (name == "online" || name == "offline") {
        needArgs(w, 0, 0, name == "online" ? "online" : "offline");
        c.cmd = name == "online" ? Cmd::Online : Cmd::Offline;
    } else if (name == "trace") {
        if (w.size() != 2 || w[1] != "active") bad("usage: trace active");
        c.cmd = Cmd::TraceActive;
    } else if (name == "start" || name == "restart") {
        needArgs(w, 0, 0, name == "start" ? "start" : "restart");
        c.cmd = name == "start" ? Cmd::Start : Cmd::Restart;
    } else if (name == "frames") {
        needArgs(w, 1, 1, "frames N");
        c.cmd = Cmd::Frames;
        c.frames = static_cast<uint64_t>(
            needInt(w[1], "the number of frames", 0, static_cast<int64_t>(kMaxFrames)));
    } else if (name == "wait") {
        needArgs(w, 1, 1, "wait SECONDS");
        c.cmd = Cmd::Wait;
        c.seconds = needSeconds(w[1], "wait");
    } else if (name == "until") {
        c.cmd = Cmd::Until;
        size_t i = 1;
        c.cond = parseCondition(w, i);
        // The time limit in seconds when the script gives none.
        c.seconds = 60;
        if (i < w.size()) {
            // `within` and its number must be the last two words. In `until scene 2 within 5`
            // there are five words and i is 3 after the condition, so i + 2 matches the size.
            if (w[i] != "within" || i + 2 != w.size())
                bad("unexpected `" + w[i] + "`: an until condition may end with `within SECONDS`");
            c.seconds = needSeconds(w[i + 1], "within");
        }
    } else if (name == "press" || name == "call") {
        c.cmd = name == "press" ? Cmd::Press : Cmd::Call;
        if (w.size() < 2) bad(name + " needs Class.Operation");
        parseOperation(w[1], c);
        parseOptionalInt(w, 2, c);
        // `call` insists on the argument when the operation takes one. `press` may leave it out,
        // and c.arg then stays unset.
        if (c.cmd == Cmd::Call && c.op->callInt && !c.arg)
            bad(std::string(c.cls->name) + "." + c.op->name + " takes a whole-number argument");
    } else if (name == "enter" || name == "collide") {
        c.cmd = name == "enter" ? Cmd::Enter : Cmd::Collide;
        size_t i = 1;
        if (w.size() < 2) bad("usage: " + name + " PATH [tag=TAG] [name=NAME]");
        c.path = parseObjectPath(w, i, name.c_str());
        parseProbeOptions(w, i, c);
    } else if (name == "leave") {
        c.cmd = Cmd::Leave;
        parseProbeOptions(w, 1, c);
    } else if (name == "look") {
        c.cmd = Cmd::Look;
        if (w.size() < 2) bad("usage: look PATH, look tag=TAG, look ground or look nothing");
        size_t i = 1;
        // The bare words `ground` and `nothing` are tried before paths, so they would win over a
        // class of the same name. The keywords of `show` below work the same way.
        if (w[1] == "ground" || w[1] == "nothing") {
            c.look = w[1] == "ground" ? LookAt::Ground : LookAt::Nothing;
            i = 2;
        } else if (w[1].rfind("tag=", 0) == 0) {
            c.look = LookAt::Tag;
            c.tag = wordOrQuoted(std::string_view(w[1]).substr(4), "the tag");
            i = 2;
        } else {
            c.look = LookAt::Path;
            c.path = parseObjectPath(w, i, "look");
        }
        if (i < w.size()) bad("unexpected `" + w[i] + "` after the look target");
    } else if (name == "ad") {
        if (w.size() != 2 || (w[1] != "reward" && w[1] != "close"))
            bad("usage: ad reward or ad close");
        c.cmd = w[1] == "reward" ? Cmd::AdReward : Cmd::AdClose;
    } else if (name == "show") {
        c.cmd = Cmd::Show;
        if (w.size() < 2)
            bad("usage: show PATH, show store KEY, show timescale, show scene, show audio-pause, "
                "show multitouch, show at X Y or show render");
        size_t i = 1;
        const std::string& t = w[1];
        if (t == "store") {
            if (w.size() != 3) bad("usage: show store KEY");
            c.show = ShowWhat::Store;
            c.key = wordOrQuoted(w[2], "the key");
            // Keeps the word as written, with any quotes, while c.key holds the decoded text.
            c.target = "store " + w[2];
            i = 3;
        } else if (t == "at") {
            if (w.size() != 4) bad("usage: show at X Y (window pixels, origin top left)");
            c.show = ShowWhat::At;
            c.x = static_cast<int>(needInt(w[2], "X", 0, 100000));
            c.y = static_cast<int>(needInt(w[3], "Y", 0, 100000));
            c.target = "at " + w[2] + " " + w[3];
            i = 4;
        } else if (t == "render") {
            c.show = ShowWhat::Render;
            c.target = t;
            i = 2;
        } else if (t == "timescale" || t == "scene" || t == "audio-pause" || t == "multitouch") {
            c.show = t == "timescale"     ? ShowWhat::TimeScale
                     : t == "scene"       ? ShowWhat::Scene
                     : t == "audio-pause" ? ShowWhat::AudioPause
                                          : ShowWhat::MultiTouch;
            c.target = t;
            i = 2;
        } else {
            c.show = ShowWhat::Path;
            c.path = parsePath(w, i);
            // The field pointer can be followed here: Value comes only from fieldEnd, so a path
            // that ends in a value has its field set.
            if (c.path.end == PathEnd::Value && c.path.field->kind == FieldKind::Other)
                bad(c.path.text + " is not a value that can be shown");
            c.target = c.path.text;
        }
        if (i < w.size()) bad("unexpected `" + w[i] + "` after the show target");
    } else if (name == "set") {
        c.cmd = Cmd::Set;
        if (w.size() < 3) bad("usage: set PATH VALUE");
        size_t i = 1;
        c.path = parsePath(w, i);
        // A step always moves the end away from a plain value, so what passes is `Class.field` and
        // nothing deeper. This is what allows checkAssignable to use the field without a null
        // test.
        if (c.path.end != PathEnd::Value || !c.path.steps.empty())
            bad("set needs a field or static of a class, e.g. set GameManager.levelNumber 4; `" +
                c.path.text + "` is not one");
        if (i + 1 != w.size()) bad("usage: set PATH VALUE");
        c.value = parseLiteral(w[i]);
        checkAssignable(c.path, c.value);
    } else if (name == "screenshot") {
        needArgs(w, 1, 1, "screenshot FILE");
        c.cmd = Cmd::Screenshot;
        c.file = wordOrQuoted(w[1], "the file name");
        if (c.file.empty()) bad("screenshot needs a file name");
    } else if (name == "tap" || name == "hold" || name == "key" || name == "drag" ||
               name == "size" || name == "pointer" || name == "axis") {
        parseInput(w, c);
    } else if (name == "load") {
        needArgs(w, 1, 1, "load INDEX");
        c.cmd = Cmd::Load;
        c.scene = static_cast<int>(needInt(w[1], "the scene index", 0, 1000000));
    } else if (name == "walk") {
        // The walking input of the player on foot, held until changed.
        needArgs(w, 2, 2, "walk STRAFE FORWARD (each -1..1)");
        c.cmd = Cmd::Walk;
        // Index 0 takes the strafe word and index 1 the forward word, hence the + 1 past the
        // command's name.
        for (int k = 0; k < 2; ++k) {
            double v;
            if (!parseNumber(w[static_cast<size_t>(k) + 1], v) || v < -1 || v > 1)
                bad("walk takes two numbers from -1 to 1, not `" + w[static_cast<size_t>(k) + 1] +
                    "`");
            c.walk[k] = static_cast<float>(v);
        }
    } else {
        bad("unknown command `" + name + "`");
    }
    return c;
}

}  // namespace

// `pos` must be at the opening quote, which is not checked. On success `end` is one past the
// closing quote: `"a\"b"x` read from 0 gives a"b and end 6. On a bad escape or a missing closing
// quote the result is false, `out` holds what was decoded so far and `end` is not written. A
// backslash as the last character gives 0 as its successor and so counts as a bad escape.
bool readQuoted(std::string_view raw, size_t pos, std::string& out, size_t& end) {
    out.clear();
    for (size_t i = pos + 1; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\\') {
            const char next = i + 1 < raw.size() ? raw[i + 1] : 0;
            if (next != '"' && next != '\\' && next != 'n') return false;
            out += next == 'n' ? '\n' : next;
            ++i;
        } else if (c == '"') {
            end = i + 1;
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

// Escapes just the quote and the backslash and leaves a newline as it is, so the result may span
// lines. readQuoted turns it back into the same text, but a script line cannot hold it if there is
// a newline inside; quoteLine is the form for that.
std::string quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Also writes a newline as the escape `\n`, which readQuoted decodes again, so text with newlines
// stays on one line and survives the round trip. Other control characters are copied as they are.
std::string quoteLine(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Returns an empty string when the command is within the limit. Only `wait` and `until` are
// measured, since their length in frames depends on fps; `frames` gets its limit when it is
// parsed.
std::string frameLimitError(const Command& c, int fps) {
    if (c.cmd != Cmd::Wait && c.cmd != Cmd::Until) return {};
    if (c.seconds * fps <= static_cast<double>(kMaxFrames)) return {};
    const double most = static_cast<double>(kMaxFrames) / fps;
    char limit[32];
    // Rounded down so that the number told would itself be accepted. With a limit of 1000 frames
    // at 60 fps, say, the exact value is 16.67 and the message says 16.
    std::snprintf(limit, sizeof limit, "%.0f", std::floor(most));
    return std::string(c.cmd == Cmd::Wait ? "wait" : "within") + " is more than " +
           std::to_string(kMaxFrames) + " frames at " + std::to_string(fps) + " fps: at most " +
           limit + " seconds";
}

// Kept apart from parsing because the parser does not know the frame rate. It adds to `errors` and
// leaves what is already there.
void checkFrameLimits(const std::vector<Command>& commands, int fps,
                      std::vector<ScriptError>& errors) {
    for (const Command& c : commands)
        if (std::string why = frameLimitError(c, fps); !why.empty())
            errors.push_back({c.line, std::move(why)});
}

// There are three outcomes: true with a command in `out`; false with an empty error for a blank or
// comment-only line; false with a message for a bad one. Callers must look at `error` to tell the
// last two apart. `out` and `started` change only when the line is right, so a faulty `start`
// makes later commands that need the game report errors as well.
bool parseLine(std::string_view line, int lineNo, bool& started, Command& out, std::string& error) {
    error.clear();
    try {
        std::vector<std::string> words = splitWords(line);
        if (words.empty()) return false;
        Command c = parseCommand(words);
        c.line = lineNo;
        // The words are joined with single spaces, so the text kept for the command has no comment
        // and no odd spacing, but still has its quotes and escapes.
        for (const std::string& w : words)
            c.text += (c.text.empty() ? "" : " ") + w;
        // These checks come after parsing, so a malformed command is told about its own fault
        // first. `restart` counts as needing the game and leaves `started` as it is.
        if (c.cmd == Cmd::Start && started)
            bad("the game is already running: use restart to launch it again");
        if (needsGame(c.cmd) && !started)
            bad("`" + words[0] + "` needs the running game: put `start` before it");
        if (c.cmd == Cmd::Start) started = true;
        out = std::move(c);
        return true;
    } catch (const Bad& b) {
        error = visible(b.message);
        return false;
    }
}

bool ScriptLines::next(Command& out, std::string& error, int& lineNo) {
    // `<=` lets the empty piece behind a final newline count as a line, and setting pos_ to one
    // past the size ends the loop. For "start\n", of size 6, the first line leaves pos_ at 6, the
    // empty second line sets it to 7, and the next test fails.
    while (pos_ <= text_.size()) {
        const size_t nl = text_.find('\n', pos_);
        std::string_view line =
            text_.substr(pos_, nl == std::string_view::npos ? std::string_view::npos : nl - pos_);
        pos_ = nl == std::string_view::npos ? text_.size() + 1 : nl + 1;
        lineNo = ++line_;
        // A byte-order mark an editor put in front of the first line is no part of it.
        if (line_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        if (parseLine(line, line_, started_, out, error)) return true;
        // pos_ and line_ have already moved on, so after an error the caller can simply call again
        // and gets the line after it. At the end of the text the error is empty instead.
        if (!error.empty()) return false;
    }
    lineNo = line_;
    error.clear();
    return false;
}

// Skips faulty lines and drops their messages, so false means only that the text has ended.
bool ScriptLines::next(Command& out) {
    std::string error;
    int lineNo = 0;
    while (!next(out, error, lineNo))
        if (error.empty()) return false;
    return true;
}

namespace {

// What the whole script must hold besides each line being right: at most kMaxProbes probes.
struct ScriptChecks {
    std::vector<ProbeKey> probes;
    // Says whether the command may stay. Only `enter` and `collide` can bring in a new probe; one
    // with a tag and name seen before costs nothing, however often it is used. A refused probe is
    // not remembered, so each later line that uses it gets an error of its own.
    bool admit(const Command& c, std::vector<ScriptError>& errors) {
        if ((c.cmd != Cmd::Enter && c.cmd != Cmd::Collide) ||
            std::find(probes.begin(), probes.end(), c.probe) != probes.end())
            return true;
        if (probes.size() == kMaxProbes) {
            errors.push_back({c.line, "more than " + std::to_string(kMaxProbes) +
                                          " distinct probes (tag and name) in one script: "
                                          "move one probe again instead of making another"});
            return false;
        }
        probes.push_back(c.probe);
        return true;
    }
};

}  // namespace

// Goes on after a bad line so that one pass reports all of them, in line order. The returned list
// holds just the commands that passed, so it is the whole script only if nothing was added to
// `errors`.
std::vector<Command> parseScript(std::string_view text, std::vector<ScriptError>& errors) {
    std::vector<Command> commands;
    ScriptChecks checks;
    ScriptLines lines(text);
    Command c;
    std::string error;
    int lineNo = 0;
    for (;;) {
        if (!lines.next(c, error, lineNo)) {
            if (error.empty()) break;
            errors.push_back({lineNo, error});
            continue;
        }
        // After the move c is in no particular state, which does no harm: the next successful
        // parseLine assigns it as a whole.
        if (checks.admit(c, errors)) commands.push_back(std::move(c));
    }
    return commands;
}

// Finds the same errors as parsing the whole script, but holds one command at a time instead of
// building the list.
void checkScript(std::string_view text, int fps, std::vector<ScriptError>& errors) {
    ScriptChecks checks;
    ScriptLines lines(text);
    Command c;
    std::string error;
    int lineNo = 0;
    bool syntax = false;
    // Gathered apart from the syntax errors because they count only if there are none. In that
    // case they replace the contents of `errors`, including anything the caller had put there;
    // otherwise they are dropped.
    std::vector<ScriptError> limits;
    for (;;) {
        if (!lines.next(c, error, lineNo)) {
            if (error.empty()) break;
            errors.push_back({lineNo, error});
            syntax = true;
            continue;
        }
        if (!checks.admit(c, errors)) syntax = true;
        if (std::string why = frameLimitError(c, fps); !why.empty())
            limits.push_back({c.line, std::move(why)});
    }
    // As parseScript then checkFrameLimits: the limits are told once the syntax holds.
    if (!syntax) errors = std::move(limits);
}

}  // namespace coal::app
