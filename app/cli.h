// The `coalhaul` command line: `scenario`, `check`, `play` and `monkey`.
#pragma once

#include <iosfwd>
#include <vector>

#include "app/host.h"
#include "platform/display.h"
#include "platform/engine.h"

namespace coal::app {

inline constexpr const char* kVersion = "0.1.0";

// Parses the command line and runs it against `scenes`. Returns the process exit status:
// scenario 0/1/2 as its files ran (the worst of them), check 0 when every file passed, 2 for a
// usage error or a window that cannot be opened. `backends` open the game's window and sound;
// none in a build without them.
int runCli(int argc, const char* const* argv, const std::vector<SceneDef>& scenes,
           std::ostream& out, std::ostream& err, const Backends& backends = {});

}  // namespace coal::app
