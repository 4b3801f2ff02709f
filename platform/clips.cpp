/*
 * Keeps the one clip table the game hands over and answers lookups by name from it.
 */
#include "platform/clips.h"

namespace coal::clips {
namespace {

struct Given {
    std::span<const ClipInfo> table;
    int engineVoice = kNone;
};

Given& given() {
    static Given g;
    return g;
}

}  // namespace

void useTable(std::span<const ClipInfo> table, std::string_view engineVoice) {
    given().table = table;
    // Has to follow the table's assignment: find searches the stored table, and the id is an index
    // into it.
    given().engineVoice = find(engineVoice);
}

std::span<const ClipInfo> table() {
    return given().table;
}

int find(std::string_view name) {
    const std::span<const ClipInfo> t = given().table;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].name == name) return static_cast<int>(i);
    return kNone;
}

int engineVoice() {
    return given().engineVoice;
}

}  // namespace coal::clips
