// Check mode: a scenario file with the trace lines it expects written in it as comments.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "app/runner.h"

namespace coal::app {

struct Expectation {
    enum Kind : uint8_t {
        Line,      // `#> FRAME KIND TEXT`
        Anywhere,  // `#>~ KIND TEXT`
        Never,     // `#!> KIND TEXT`
        Exit,      // `#> exit N`
    } kind = Line;
    int line = 0;
    std::string text;  // the whole line (Line) or KIND TEXT (Anywhere, Never)
    int exit = 0;
};

// The expectations of a script, in file order; malformed ones are listed in `errors`.
std::vector<Expectation> parseExpectations(std::string_view script,
                                           std::vector<std::string>& errors);

// Runs the script with its trace captured and checks it; prints `PASS FILE` or the first
// mismatch on `out`. Returns 0 on a pass, 1 otherwise.
int checkScenario(std::string_view fileName, std::string_view script,
                  const std::vector<SceneDef>& scenes, const RunOptions& options,
                  std::ostream& out);

}  // namespace coal::app
