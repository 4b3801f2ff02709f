// The script parser on any bytes: it never crashes, and what it accepts reads back the same.
// Every command keeps its text as written (blanks collapsed); parsing that text again must
// give the same command. Quoted text is checked on its own too: quote() then readQuoted()
// is the identity for any text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/script.h"

using namespace coal::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string back;
    size_t end = 0;
    const std::string quoted = quote(text);
    if (!readQuoted(quoted, 0, back, end) || back != text || end != quoted.size()) std::abort();

    std::vector<ScriptError> errors;
    const std::vector<Command> commands = parseScript(text, errors);
    if (!errors.empty()) return 0;
    std::string again;
    for (const Command& c : commands)
        again += c.text + "\n";
    std::vector<ScriptError> errors2;
    const std::vector<Command> reread = parseScript(again, errors2);
    if (!errors2.empty() || reread.size() != commands.size()) std::abort();
    for (size_t i = 0; i < commands.size(); ++i)
        if (reread[i].text != commands[i].text || reread[i].cmd != commands[i].cmd) std::abort();
    return 0;
}
