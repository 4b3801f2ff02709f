// `coalhaul check FILE...` runs each scenario exactly as `coalhaul scenario` does (same options,
// same defaults), captures its trace, and checks the expectations written in the file as
// comments, each on a line of its own (leading blanks allowed):
//
//   #> FRAME KIND TEXT   this exact trace line must appear
//   #>~ KIND TEXT        a trace line with this kind and text must appear, at any frame
//   #!> KIND [TEXT]      no trace line, at any frame, starts with this kind and text
//   #> exit N            the run's exit status; 0 when the file does not say
//
// The text after the marker is compared with the trace line letter for letter (blanks at the
// end of the comment line are ignored). The `#>` and `#>~` lines must match in file order, as a
// subsequence of the trace: each is searched for after the line that matched the one before.
//
// A file that meets all its expectations prints `PASS FILE`. Otherwise the first mismatch in
// file order prints `FAIL FILE:LINE: expected ...` followed by the trace lines around the point
// the search reached; an unexpected syntax error (exit 2) is reported before anything else, as
// then there is no trace to search. The exit status is 0 only when every file passes.
#include "app/check.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "app/runner.h"

namespace coal::app {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool wholeNumber(std::string_view s) {
    return !s.empty() && s.size() < 19 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t nl = s.find('\n', pos);
        if (nl == std::string::npos) nl = s.size();
        lines.push_back(s.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return lines;
}

// A trace line without its frame number: KIND TEXT.
std::string_view withoutFrame(std::string_view line) {
    size_t space = line.find(' ');
    return space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
}

bool matches(const Expectation& e, const std::string& line) {
    if (e.kind == Expectation::Line) return line == e.text;
    std::string_view rest = withoutFrame(line);
    // A forbidden line is a prefix, so `#!> fault` rules out every fault.
    if (e.kind == Expectation::Never) return rest.substr(0, e.text.size()) == e.text;
    return rest == e.text;
}

// Trace lines from..to (clamped), numbered from 1, with `mark` flagged.
void context(std::ostream& out, const std::vector<std::string>& trace, long from, long to,
             long mark) {
    from = std::max(from, 0L);
    to = std::min(to, static_cast<long>(trace.size()));
    for (long i = from; i < to; ++i) {
        std::string n = std::to_string(i + 1);
        out << (i == mark ? "  > " : "    ") << std::string(n.size() < 5 ? 5 - n.size() : 0, ' ')
            << n << "  " << trace[static_cast<size_t>(i)] << '\n';
    }
    if (to < static_cast<long>(trace.size()))
        out << "    ... " << trace.size() - static_cast<size_t>(to)
            << " more; the last is: " << trace.back() << '\n';
}

}  // namespace

std::vector<Expectation> parseExpectations(std::string_view script,
                                           std::vector<std::string>& errors) {
    std::vector<Expectation> out;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= script.size()) {
        size_t nl = script.find('\n', pos);
        std::string_view raw =
            script.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? script.size() + 1 : nl + 1;
        ++lineNo;
        std::string_view line = trim(raw);
        Expectation e;
        e.line = lineNo;
        std::string_view rest;
        if (line.substr(0, 3) == "#>~") {
            e.kind = Expectation::Anywhere;
            rest = trim(line.substr(3));
        } else if (line.substr(0, 3) == "#!>") {
            e.kind = Expectation::Never;
            rest = trim(line.substr(3));
        } else if (line.substr(0, 2) == "#>") {
            e.kind = Expectation::Line;
            rest = trim(line.substr(2));
        } else {
            continue;
        }
        auto where = [&] { return std::to_string(lineNo) + ": "; };
        size_t space = rest.find_first_of(" \t");
        std::string_view first = rest.substr(0, space);
        std::string_view after =
            space == std::string_view::npos ? std::string_view{} : trim(rest.substr(space));
        if (e.kind == Expectation::Line && first == "exit") {
            // Read whole: a number too big for an int must not wrap round to a small status.
            int status = -1;
            if (wholeNumber(after)) {
                const auto [end, ec] =
                    std::from_chars(after.data(), after.data() + after.size(), status);
                if (ec != std::errc() || end != after.data() + after.size()) status = -1;
            }
            if (status < 0 || status > 255) {
                errors.push_back(where() +
                                 "expected `#> exit N` with N a whole number from 0 to 255");
                continue;
            }
            e.kind = Expectation::Exit;
            e.exit = status;
        } else if (e.kind == Expectation::Line) {
            if (!wholeNumber(first) || after.empty()) {
                errors.push_back(where() + "expected `#> FRAME KIND TEXT` or `#> exit N`");
                continue;
            }
            e.text = rest;
        } else {
            if (rest.empty() || (e.kind == Expectation::Anywhere && after.empty())) {
                errors.push_back(where() + "expected `" +
                                 (e.kind == Expectation::Anywhere ? "#>~ KIND TEXT" : "#!> KIND") +
                                 "`");
                continue;
            }
            e.text = rest;
        }
        out.push_back(std::move(e));
    }
    return out;
}

int checkScenario(std::string_view fileName, std::string_view script,
                  const std::vector<SceneDef>& scenes, const RunOptions& options,
                  std::ostream& out) {
    std::vector<std::string> errors;
    std::vector<Expectation> expect = parseExpectations(script, errors);
    if (!errors.empty()) {
        out << "FAIL " << fileName << ':' << errors.front() << '\n';
        return 1;
    }

    std::ostringstream captured;
    int status = runScenario(fileName, script, scenes, options, captured);
    std::vector<std::string> trace = splitLines(captured.str());

    int wantExit = 0;
    int exitLine = 0;
    for (const Expectation& e : expect)
        if (e.kind == Expectation::Exit) {
            wantExit = e.exit;
            exitLine = e.line;
        }
    if (!exitLine) {
        // Not written: point at the end of the file, where it would go.
        exitLine = static_cast<int>(std::count(script.begin(), script.end(), '\n')) +
                   (script.empty() || script.back() == '\n' ? 0 : 1);
        exitLine = std::max(exitLine, 1);
    }

    // The first of each kind of mismatch; the earliest in the file is reported.
    const Expectation* missing = nullptr;
    long reached = 0;
    {
        size_t at = 0;
        for (const Expectation& e : expect) {
            if (e.kind != Expectation::Line && e.kind != Expectation::Anywhere) continue;
            size_t i = at;
            while (i < trace.size() && !matches(e, trace[i]))
                ++i;
            if (i == trace.size()) {
                missing = &e;
                reached = static_cast<long>(at);
                break;
            }
            at = i + 1;
        }
    }
    const Expectation* forbidden = nullptr;
    long found = 0;
    for (const Expectation& e : expect) {
        if (e.kind != Expectation::Never) continue;
        auto it = std::find_if(trace.begin(), trace.end(),
                               [&](const std::string& l) { return matches(e, l); });
        if (it != trace.end()) {
            forbidden = &e;
            found = it - trace.begin();
            break;
        }
    }
    bool exitWrong = status != wantExit;

    enum { None, Missing, Forbidden, Exit } report = None;
    int best = 0;
    auto consider = [&](bool wrong, int line, decltype(report) what) {
        if (wrong && (report == None || line < best)) {
            report = what;
            best = line;
        }
    };
    consider(missing != nullptr, missing ? missing->line : 0, Missing);
    consider(forbidden != nullptr, forbidden ? forbidden->line : 0, Forbidden);
    consider(exitWrong, exitLine, Exit);
    if (exitWrong && status == 2) report = Exit;

    long total = static_cast<long>(trace.size());
    switch (report) {
        case None:
            out << "PASS " << fileName << '\n';
            return 0;
        case Missing:
            out << "FAIL " << fileName << ':' << missing->line << ": expected " << missing->text
                << (missing->kind == Expectation::Anywhere ? " (at any frame)" : "") << '\n';
            if (trace.empty()) {
                out << "  the trace is empty\n";
            } else {
                out << "  not found in trace lines " << reached + 1 << "-" << total << " of "
                    << total << "; around where the search began:\n";
                context(out, trace, reached - 3, reached + 6, reached);
            }
            break;
        case Forbidden:
            out << "FAIL " << fileName << ':' << forbidden->line << ": expected no line "
                << forbidden->text << ", but trace line " << found + 1 << " is one:\n";
            context(out, trace, found - 3, found + 3, found);
            break;
        case Exit:
            out << "FAIL " << fileName << ':' << exitLine << ": expected exit " << wantExit
                << ", got " << status << '\n';
            if (trace.empty()) {
                out << "  the trace is empty\n";
            } else {
                out << "  the trace ends with:\n";
                context(out, trace, total - 6, total, -1);
            }
            break;
    }
    out.flush();
    return 1;
}

}  // namespace coal::app
