// The picture's quality as the game keeps it: the player's stored choice, --quality for one run,
// and what auto found, stored so that a device found too slow for High starts at Low.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/quality_keeper.h"
#include "app/temp_store.h"
#include "game/game_prefs.h"
#include "platform/store.h"

namespace coal {
namespace {

// A window that is told its quality and, asked for auto, times its first frames for as long as
// the test says, then settles on what the test says.
class QualityDisplay final : public Display {
  public:
    std::vector<Quality> asked;
    bool choosing = false;
    Quality drawsAt = Quality::High;

    void setQuality(Quality q) override {
        asked.push_back(q);
        choosing = q == Quality::Auto;
        drawsAt = q == Quality::Low ? Quality::Low : Quality::High;
    }
    Quality quality() const override { return drawsAt; }
    bool choosingQuality() const override { return choosing; }
    void settle(Quality q) {
        choosing = false;
        drawsAt = q;
    }

    Vec2 size() const override { return {1280, 720}; }
    std::string_view driver() const override { return "fake"; }
    std::string_view warning() const override { return {}; }
    void draw(const Engine&) override {}
    bool screenshot(const std::string&, std::string&) override { return false; }
    const SceneObject* worldAt(const Engine&, int, int) override { return nullptr; }
    RenderCounts counts() const override { return {}; }
    bool poll(DisplayEvent&) override { return false; }
    void resize(int, int) override {}
};

class QualitySetting : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(temp.make("coal-quality", why)) << why;
        reopen();
    }
    // The game closed and started again on the same file.
    void reopen() {
        store.reset();
        store = SettingsStore::open(temp.file(), nullptr);
    }
    std::optional<int32_t> stored(const char* key) const {
        if (!store->has(key)) return std::nullopt;
        return store->getInt(key);
    }
    app::TempStore temp;
    std::unique_ptr<SettingsStore> store;
};

// Auto keeps what it found each time it settles. Low is for good: the next start draws at Low
// at once. High goes on being watched: the next start is auto again, and a scene found too slow
// later (in that run or the next) drops it to Low, kept.
TEST_F(QualitySetting, AutoKeepsWhatItFoundAndLowIsForGood) {
    for (Quality found : {Quality::Low, Quality::High}) {
        store->clear();
        {
            QualityDisplay d;
            app::QualityKeeper k;
            k.start(false, Quality::Auto, store.get(), d);
            EXPECT_EQ(d.asked, std::vector<Quality>{Quality::Auto});
            for (int i = 0; i < 3; ++i)
                k.turn(d);
            EXPECT_FALSE(stored(game::kMeasuredQualityKey)) << "kept before auto has chosen";
            d.settle(found);
            k.turn(d);
            k.turn(d);
            EXPECT_EQ(stored(game::kMeasuredQualityKey),
                      found == Quality::Low ? game::kQualityLow : game::kQualityHigh);
        }
        reopen();
        QualityDisplay d;
        app::QualityKeeper k;
        k.start(false, Quality::Auto, store.get(), d);
        const uint64_t before = store->changes();
        for (int i = 0; i < 3; ++i)
            k.turn(d);
        EXPECT_EQ(d.asked,
                  std::vector<Quality>{found == Quality::Low ? Quality::Low : Quality::Auto});
        EXPECT_FALSE(stored(game::kQualityKey)) << "auto stays the player's choice";
        if (found == Quality::Low) {
            EXPECT_EQ(store->changes(), before) << "measured again";
            continue;
        }
        // High so far: the menu holds it, so nothing new is written...
        d.settle(Quality::High);
        k.turn(d);
        EXPECT_EQ(store->changes(), before);
        // ...until a heavier scene is timed and found too slow.
        d.choosing = true;
        k.turn(d);
        d.settle(Quality::Low);
        k.turn(d);
        EXPECT_EQ(stored(game::kMeasuredQualityKey), game::kQualityLow);
    }
}

TEST_F(QualitySetting, TheStoredChoiceOrTheFlagSaysWhatTheWindowStartsAt) {
    struct Case {
        const char* what;
        std::optional<int32_t> choice, measured;
        std::optional<Quality> flag;  // --quality
        Quality starts;
        bool measures;
    } const cases[] = {
        {"never chosen", {}, {}, {}, Quality::Auto, true},
        {"low chosen", game::kQualityLow, {}, {}, Quality::Low, false},
        {"high chosen, over an old measure",
         game::kQualityHigh,
         game::kQualityLow,
         {},
         Quality::High,
         false},
        {"auto, measured high before: watched again",
         game::kQualityAuto,
         game::kQualityHigh,
         {},
         Quality::Auto,
         true},
        {"auto, measured low before",
         game::kQualityAuto,
         game::kQualityLow,
         {},
         Quality::Low,
         false},
        {"a value the game does not know reads as auto", 7, {}, {}, Quality::Auto, true},
        {"--quality low over a stored high",
         game::kQualityHigh,
         {},
         Quality::Low,
         Quality::Low,
         false},
        {"--quality auto measures but keeps nothing", {}, {}, Quality::Auto, Quality::Auto, false},
    };
    for (const Case& c : cases) {
        store->clear();
        if (c.choice) store->setInt(game::kQualityKey, *c.choice);
        if (c.measured) store->setInt(game::kMeasuredQualityKey, *c.measured);
        QualityDisplay d;
        app::QualityKeeper k;
        k.start(c.flag.has_value(), c.flag.value_or(Quality::Auto), store.get(), d);
        EXPECT_EQ(d.asked, std::vector<Quality>{c.starts}) << c.what;
        k.turn(d);
        d.settle(Quality::Low);
        k.turn(d);
        EXPECT_EQ(stored(game::kMeasuredQualityKey),
                  c.measures ? std::optional<int32_t>(game::kQualityLow) : c.measured)
            << c.what;
        EXPECT_EQ(stored(game::kQualityKey), c.choice) << c.what << ": the choice was rewritten";
    }
}

// The settings panel writes the store; the window follows at the next turn, even in a run
// started with --quality, and auto chosen again measures again.
TEST_F(QualitySetting, AChoiceMadeWhilePlayingReachesTheWindow) {
    QualityDisplay d;
    app::QualityKeeper k;
    store->setInt(game::kMeasuredQualityKey, game::kQualityLow);
    k.start(true, Quality::High, store.get(), d);
    k.turn(d);
    store->setInt(game::kQualityKey, game::kQualityLow);
    k.turn(d);
    store->setInt(game::kQualityKey, game::kQualityHigh);
    k.turn(d);
    store->setInt(game::kQualityKey, game::kQualityAuto);
    store->setInt(game::kMeasuredQualityKey, game::kQualityNotMeasured);
    k.turn(d);
    k.turn(d);
    EXPECT_EQ(d.asked,
              (std::vector<Quality>{Quality::High, Quality::Low, Quality::High, Quality::Auto}));
    d.settle(Quality::High);
    k.turn(d);
    EXPECT_EQ(stored(game::kMeasuredQualityKey), game::kQualityHigh);
    store->setInt("Music", 1);  // another setting changes nothing here
    k.turn(d);
    EXPECT_EQ(d.asked.size(), 4u);
}

}  // namespace
}  // namespace coal
