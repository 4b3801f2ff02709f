// The component table as scripts see it: every component is reachable by its word after an
// object and through a component field, and shows its own state.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "platform/engine.h"

namespace coal {
namespace {

// Holds a reference of the two kinds that scripts once could not follow.
class CtHolder : public Behaviour {
    COAL_BEHAVIOUR(CtHolder)
  public:
    RectRef slide;
    WalkerRef feet;
};

COAL_DESCRIBE(CtHolder,
              (std::vector<FieldInfo>{COAL_FIELD(CtHolder, slide), COAL_FIELD(CtHolder, feet)}),
              (std::vector<OpInfo>{}));

void buildEverything(Engine& e) {
    SceneObject* all = e.create("All");
    // One of each, straight from the table, so a new entry is covered without touching this.
#define COAL_X(Type, member, Name, keyword, Holder) all->add<Type>();
    COAL_COMPONENTS(COAL_X)
#undef COAL_X
    all->rect->anchoredPosition = {12, -4.5f};
    all->walker->yaw = 90;
    all->walker->pitch = -10;
    CtHolder* h = e.add<CtHolder>(*all);
    h->slide = all;
    h->feet = all;
    e.create("Bare");
}

std::string run(const std::string& script, std::string& err) {
    std::ostringstream out, errs;
    app::RunOptions options;
    options.err = &errs;
    app::runScenario("t.scn", script, {{"Everything", &buildEverything}}, options, out);
    err = errs.str();
    return out.str();
}

TEST(ComponentTable, EveryKeywordReachesItsComponentAndOnlyWhenPresent) {
    std::string script = "start\nframes 1\n";
    for (const ComponentInfo& c : componentTable()) {
        script += std::string("show object \"All\".") + c.keyword + "\n";
        script += std::string("show object \"Bare\".") + c.keyword + "\n";
    }
    std::string err;
    std::string out = run(script, err);
    ASSERT_TRUE(err.empty()) << err;
    for (const ComponentInfo& c : componentTable()) {
        std::string has = std::string("1 show object \"All\".") + c.keyword + " = active";
        std::string lacks = std::string("1 show object \"Bare\".") + c.keyword + " = none\n";
        EXPECT_NE(out.find(has), std::string::npos) << c.keyword << "\n" << out;
        EXPECT_NE(out.find(lacks), std::string::npos) << c.keyword << "\n" << out;
    }
}

TEST(ComponentTable, RectAndWalkerShowThroughFieldsAndPaths) {
    const std::vector<std::pair<std::string, std::string>> cases{
        // A path ending in .rect gives the element's rectangle in window pixels (1280x720 here).
        {"object \"All\".rect", "active x=8 y=3 w=1280 h=720"},
        {"object \"All\".walker", "active yaw=90 pitch=-10"},
        {"CtHolder.slide", "active anchored=(12, -4.5)"},
        {"CtHolder.feet", "active yaw=90 pitch=-10"},
        {"CtHolder.slide.walker", "active yaw=90 pitch=-10"},
    };
    std::string script = "start\nframes 1\n";
    for (auto& [path, value] : cases)
        script += "show " + path + "\n";
    std::string err;
    std::string out = run(script, err);
    ASSERT_TRUE(err.empty()) << err;
    for (auto& [path, value] : cases)
        EXPECT_NE(out.find("1 show " + path + " = " + value + "\n"), std::string::npos)
            << "want: " << path << " = " << value << "\n"
            << out;
}

}  // namespace
}  // namespace coal
