// Built with the game's classes and no others, so every registered class is one of the game's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenes/scenes.h"

namespace coal {
namespace {

TEST(HookOrder, ListsEveryClassOfTheGameOnceAndNothingElse) {
    const std::vector<const char*>& order = game::hookOrder();
    for (const ClassInfo* c : allClasses()) {
        auto n = std::count_if(order.begin(), order.end(),
                               [c](const char* name) { return std::string(name) == c->name; });
        EXPECT_EQ(n, 1) << c->name << " must appear once in the hook order in scenes/registry.cpp";
    }
    EXPECT_TRUE(setHookOrder(order).empty());
    EXPECT_EQ(order.size(), allClasses().size());
}

TEST(HookOrder, HooksRunInTheListedOrder) {
    game::sceneTable();
    const std::vector<const char*>& order = game::hookOrder();
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(findClass(order[i])->order, static_cast<int>(i)) << order[i];
}

}  // namespace
}  // namespace coal
