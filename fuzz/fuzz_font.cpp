// The interface's font loader on any bytes: it bakes the letters or refuses the file with a
// reason, and never reads outside it. A refused font leaves the atlas solid.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "window/font.h"

using coal::win::Font;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Font font;
    std::string why;
    const bool loaded = font.load(bytes, "fuzz.ttf", why);
    if (loaded != font.loaded() || (!loaded && why.empty())) std::abort();
    if (font.atlas().size() != static_cast<size_t>(Font::kAtlas) * Font::kAtlas) std::abort();
    // Texts lay out from whatever was baked.
    font.layout("Play \xE2\x96\xB6 ?", 0, 0, 20, [](const coal::win::GlyphQuad& q) {
        if (q.u1 > 1 || q.v1 > 1) std::abort();
    });
    return 0;
}
