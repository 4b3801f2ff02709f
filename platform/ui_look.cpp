#include "platform/ui_look.h"

#include <algorithm>
#include <vector>

namespace coal::look {

namespace {
// The game's looks, sorted by name once they are handed over, so a frame finds each sprite's
// look by a binary search.
std::vector<const SpriteLook*> gSorted;
}  // namespace

void setSpriteLooks(std::span<const SpriteLook> looks) {
    gSorted.clear();
    gSorted.reserve(looks.size());
    for (const SpriteLook& l : looks)
        gSorted.push_back(&l);
    std::sort(gSorted.begin(), gSorted.end(),
              [](const SpriteLook* a, const SpriteLook* b) { return a->name < b->name; });
}

const SpriteLook* spriteLook(std::string_view sprite) {
    auto it = std::lower_bound(gSorted.begin(), gSorted.end(), sprite,
                               [](const SpriteLook* l, std::string_view n) { return l->name < n; });
    return it != gSorted.end() && (*it)->name == sprite ? *it : nullptr;
}

}  // namespace coal::look
