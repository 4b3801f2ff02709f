// The sound, headless: the clip table against the scenes, the clips the game makes, the
// one-shot rule on the frame clock, and the mixer rendering into a buffer.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "frontend/bg_sound_controller.h"
#include "frontend/level_selection.h"
#include "frontend/main_menu.h"
#include "game/scene_table.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/sound_list.h"
#include "scenes/scenes.h"
#include "tests/unit/trace_lines.h"

namespace coal {
namespace {

namespace fs = std::filesystem;
using audio::ClipBank;
using audio::Mixer;

constexpr int kRate = clips::kSampleRate;

// The game's clips, handed to the engine layer as the game does at start-up, before any test.
bool gameClips() {
    clips::useTable(game::clipTable(), game::kEngineClip);
    return true;
}
const bool kGameClips = gameClips();

// Every clip, made once for the whole binary: a minute of music is not free.
const ClipBank& bank() {
    static const ClipBank b;
    b.waitAll();
    return b;
}

// Left channel of `frames` rendered frames (both channels carry the same).
std::vector<int16_t> renderLeft(Mixer& m, int frames) {
    std::vector<int16_t> stereo(static_cast<size_t>(frames) * 2);
    // In device-sized pieces, as the callback would ask.
    for (int done = 0; done < frames; done += 480)
        m.render(stereo.data() + done * 2, std::min(480, frames - done));
    std::vector<int16_t> left(frames);
    for (int i = 0; i < frames; ++i)
        left[i] = stereo[2 * i];
    return left;
}

double rms(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

int nonZero(const std::vector<int16_t>& s) {
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](int16_t v) { return v != 0; }));
}

// ---------------------------------------------------------------------------------------------
// Clips

// Every scene of the game names only clips the game makes (the music player's tracks too), so
// no sound of the game plays silence.
TEST(Clips, EveryClipTheScenesNameExists) {
    fs::path dir = fs::temp_directory_path() / ("coal_clips_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::set<std::string> named;
    {
        EngineConfig config;
        config.storePath = dir / "settings.db";
        Engine e(game::sceneTable(), config);
        e.launch();
        // A level scene makes only the level it plays: each level is loaded in turn.
        for (int scene = 0; scene < static_cast<int>(e.scenes().size()); ++scene)
            for (int level = 0; level < (game::isLevelScene(scene) ? 13 : 1); ++level) {
                game::LevelSelection::levelNumber = level;
                e.requestScene(scene);
                e.runFrame();
                e.forEachObject([&](const SceneObject& o) {
                    if (o.sound) named.insert(o.sound->clip.name);
                });
                if (auto* player = game::BgSoundController::instance.get())
                    for (const Clip& c : player->clips)
                        named.insert(c.name);
            }
        game::LevelSelection::levelNumber = 0;
    }
    fs::remove_all(dir);
    EXPECT_GE(named.size(), 10u);
    for (const std::string& name : named)
        EXPECT_NE(clips::find(name), clips::kNone) << name;
    EXPECT_NE(clips::engineVoice(), clips::kNone);
    EXPECT_EQ(clips::engineVoice(), clips::find(game::kEngineClip));
}

// Made to the table's length, audible, not clipped; a looping clip's last sample steps into its
// first no further than any two neighbours inside it, so the loop point cannot click.
TEST(Clips, MadeToLengthAndLoopsJoinWithoutAStep) {
    const auto table = clips::table();
    for (int id = 0; id < static_cast<int>(table.size()); ++id) {
        SCOPED_TRACE(std::string(table[id].name));
        const std::vector<int16_t>& s = bank().samples(id);
        ASSERT_EQ(static_cast<int>(s.size()), table[id].frames);
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        EXPECT_GT(std::max(-*lo, static_cast<int>(*hi)), 3000);
        EXPECT_LT(std::max(-*lo, static_cast<int>(*hi)), 32000);
        if (!table[id].loop) {
            EXPECT_EQ(s.front(), 0);
            EXPECT_EQ(s.back(), 0);
            continue;
        }
        int largest = 0;
        for (size_t i = 1; i < s.size(); ++i)
            largest = std::max(largest, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), largest);
    }
    EXPECT_GE(table[clips::find("menu_music")].seconds(), 60.0);
}

// ---------------------------------------------------------------------------------------------
// The one-shot rule, on the frame clock

class OneShotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("coal_oneshot_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        EngineConfig config;
        config.storePath = dir_ / "settings.db";
        config.trace = &lines_;
        engine_ = std::make_unique<Engine>(
            std::vector<SceneDef>{{"Sounds",
                                   [](Engine& e) {
                                       e.create("Click")->addSound("button_click");  // 0.08 s
                                       e.create("Rotor")->addSound("rotor", true);
                                       e.create("Jingle")->addSound("level_complete");
                                       e.create("Odd")->addSound("no_such_clip");
                                       e.create("Odd too")->addSound("no_such_clip", true);
                                   }}},
            config);
        engine_->launch();
        engine_->runFrame();
    }
    void TearDown() override {
        engine_.reset();
        fs::remove_all(dir_);
    }
    AudioSource& source(const char* name) { return *engine_->findByName(name)->sound; }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine_->runFrame();
    }
    test::TraceLines lines_;
    fs::path dir_;
    std::unique_ptr<Engine> engine_;
};

// At 60 frames a second a 0.08 s click is still playing 4 frames on and has stopped at the
// 5th, with its stop in the trace; a loop goes on.
TEST_F(OneShotTest, AOneShotStopsWhenItsClipEnds) {
    source("Click").play();
    source("Rotor").play();
    frames(4);
    EXPECT_TRUE(source("Click").playing);
    EXPECT_EQ(lines_.count("sound stop"), 0);
    frames(1);
    EXPECT_FALSE(source("Click").playing);
    EXPECT_EQ(lines_.all.back(), "6 sound stop \"Click\"");
    frames(120);
    EXPECT_TRUE(source("Rotor").playing);
    EXPECT_EQ(lines_.count("sound stop"), 1);
}

// Playing again starts the clip over: the click is heard out in full from its second play.
TEST_F(OneShotTest, PlayingAgainStartsOver) {
    source("Click").play();
    frames(3);
    source("Click").play();
    frames(4);
    EXPECT_TRUE(source("Click").playing);
    frames(1);
    EXPECT_FALSE(source("Click").playing);
    EXPECT_EQ(source("Click").starts, 2u);
}

// The global audio pause holds a source that does not ignore it: the paused frames do not
// count. One that ignores the pause goes on. The time scale does not hold sounds.
TEST_F(OneShotTest, TheAudioPauseHoldsASourceAndTheTimeScaleDoesNot) {
    AudioSource& click = source("Click");
    AudioSource& jingle = source("Jingle");  // 2 s = 120 frames
    jingle.ignorePause = true;
    click.play();
    jingle.play();
    frames(2);
    engine_->setAudioPause(true);
    engine_->setTimeScale(0);
    frames(200);
    EXPECT_TRUE(click.playing);
    EXPECT_FALSE(jingle.playing);
    engine_->setAudioPause(false);
    frames(2);
    EXPECT_TRUE(click.playing);
    frames(1);
    EXPECT_FALSE(click.playing);
}

// A clip the game does not have: one warning for the name however often it plays; a one-shot
// of it lasts no time, a loop of it plays silence until stopped.
TEST_F(OneShotTest, AnUnknownClipWarnsOnceAndLastsNoTime) {
    source("Odd").play();
    source("Odd too").play();
    frames(1);
    source("Odd").play();
    frames(1);
    EXPECT_EQ(lines_.count("warning no sound clip named \"no_such_clip\""), 1);
    EXPECT_FALSE(source("Odd").playing);
    EXPECT_EQ(lines_.count("sound stop \"Odd\""), 2);
    EXPECT_TRUE(source("Odd too").playing);
}

// ---------------------------------------------------------------------------------------------
// The sound list, made after a frame as the draw list is

// Every playing source as it stands and every running engine as a voice of the engine clip,
// pitched by speed; nothing for a source that is not playing or a vehicle that is parked or
// killed; the global audio pause; and no more voices than the list holds.
TEST(SoundListTest, PlayingSourcesAndRunningEnginesAsTheFrameLeftThem) {
    fs::path dir = fs::temp_directory_path() / ("coal_sound_list_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        EngineConfig config;
        config.storePath = dir / "settings.db";
        Engine e({{"Yard",
                   [](Engine& en) {
                       en.create("Music")->addSound("menu_music", true, 0.3f).playOnStart = true;
                       en.create("Click")->addSound("button_click");
                       en.create("Truck")->addVehicle({}).setEnabled(true);
                       en.create("Parked")->addVehicle({});
                       VehicleController& dead = en.create("Dead")->addVehicle({});
                       dead.setEnabled(true);
                       dead.killEngine();
                       for (int i = 0; i < 70; ++i)
                           en.create("Crowd " + std::to_string(i))->addSound("wind", true);
                   }}},
                 config);
        e.launch();
        e.runFrame();
        SoundList list;
        buildSoundList(e, list);
        ASSERT_EQ(list.count, 2);
        EXPECT_FALSE(list.audioPaused);
        const SoundVoice& music = list.voices[0];
        EXPECT_EQ(music.clip, clips::find("menu_music"));
        EXPECT_TRUE(music.playing && music.loop);
        EXPECT_FLOAT_EQ(music.volume, 0.3f);
        EXPECT_FLOAT_EQ(music.pitch, 1.0f);
        EXPECT_EQ(music.starts, 1u);
        const SoundVoice& engine = list.voices[1];
        EXPECT_EQ(engine.clip, clips::engineVoice());
        EXPECT_TRUE(engine.playing && engine.loop);
        EXPECT_FLOAT_EQ(engine.volume, kEngineVoiceVolume);
        EXPECT_FLOAT_EQ(engine.pitch, enginePitch(0));
        EXPECT_NE(engine.source, music.source);

        e.setAudioPause(true);
        e.findByName("Click")->sound->play();
        buildSoundList(e, list);
        EXPECT_TRUE(list.audioPaused);
        ASSERT_EQ(list.count, 3);
        EXPECT_EQ(list.voices[1].clip, clips::find("button_click"));

        e.forEachObject([](SceneObject& o) {
            if (o.name.rfind("Crowd", 0) == 0) o.sound->play();
        });
        buildSoundList(e, list);
        EXPECT_EQ(list.count, SoundList::kMaxVoices);
    }
    fs::remove_all(dir);
}

// The clips are made off the thread that asks for them: a voice of a clip still being made waits
// at its start and is heard from the start once the clip is ready.
TEST(ClipBankTest, AVoiceWaitsForItsClipAndIsHeardFromItsStart) {
    ClipBank made;
    Mixer m(made);
    const int id = clips::find("menu_music");
    SoundList list;
    SoundVoice& v = *list.add();
    v.source = 1;
    v.clip = static_cast<int16_t>(id);
    v.playing = v.loop = true;
    v.starts = 1;
    m.publish(list);
    const bool early = !made.ready(id);
    std::vector<int16_t> first = renderLeft(m, 480);
    if (early) {
        EXPECT_EQ(nonZero(first), 0) << "heard before it was made";
    }
    made.waitAll();
    std::vector<int16_t> heard = early ? renderLeft(m, 480) : first;
    const std::vector<int16_t>& clip = made.samples(id);
    for (int i = 0; i < 480; ++i)
        ASSERT_NEAR(heard[i], clip[i], 1) << "sample " << i << (early ? ", made late" : "");
}

// ---------------------------------------------------------------------------------------------
// The mixer

// Hand-made clips with exact values: a constant level shows to the sample where a voice sounds.
class MixerTest : public ::testing::Test {
  protected:
    static constexpr int16_t kLevel = 8000;
    static constexpr int kShort = 4800;  // 0.1 s
    MixerTest()
        : fixture_({std::vector<int16_t>(kShort, kLevel), std::vector<int16_t>(kShort, kLevel)}),
          mixer_(fixture_) {}

    static SoundVoice voice(uint64_t source, int clip, bool loop = false) {
        SoundVoice v;
        v.source = source;
        v.clip = static_cast<int16_t>(clip);
        v.playing = true;
        v.loop = loop;
        v.starts = 1;
        return v;
    }
    void publish(std::initializer_list<SoundVoice> voices, bool paused = false) {
        SoundList s;
        for (const SoundVoice& v : voices)
            s.voices[s.count++] = v;
        s.audioPaused = paused;
        mixer_.publish(s);
    }

    ClipBank fixture_;
    Mixer mixer_;
};

// A one-shot sounds for exactly its length at its volume and then is silent while the game
// still calls it playing; a loop sounds on with no gap.
TEST_F(MixerTest, AOneShotEndsAndALoopGoesOn) {
    SoundVoice once = voice(1, 0);
    once.volume = 0.5f;
    publish({once});
    std::vector<int16_t> out = renderLeft(mixer_, 2 * kShort);
    EXPECT_EQ(nonZero(out), kShort);
    EXPECT_EQ(out[10], kLevel / 2);

    publish({voice(2, 1, true)});
    out = renderLeft(mixer_, 3 * kShort);
    EXPECT_EQ(nonZero(out), 3 * kShort);
}

// Under the global audio pause only the voice that ignores it is heard; the other fades out,
// keeps its place, and after the pause plays what was left of its clip.
TEST_F(MixerTest, ThePauseSilencesAllButTheVoicesThatIgnoreIt) {
    SoundVoice held = voice(1, 0), music = voice(2, 1, true);
    music.ignorePause = true;
    music.volume = 0.25f;
    publish({held, music});
    std::vector<int16_t> before = renderLeft(mixer_, 1000);
    EXPECT_EQ(before[500], kLevel + kLevel / 4);

    publish({held, music}, true);
    std::vector<int16_t> paused = renderLeft(mixer_, 2 * kShort);
    EXPECT_EQ(paused.back(), kLevel / 4);  // the music alone

    publish({held, music}, false);
    std::vector<int16_t> after = renderLeft(mixer_, 2 * kShort);
    // What the held voice added, sample by sample: its whole clip in three parts, give or take
    // the 5 ms glide into the pause.
    int heard = 1000;
    for (const auto* part : {&paused, &after})
        for (int16_t v : *part)
            heard += v > kLevel / 4;
    EXPECT_NEAR(heard, kShort, 240);
    EXPECT_EQ(after.back(), kLevel / 4);
}

// A new start of the same source starts its clip over; a voice gone from the snapshot fades out
// instead of stopping on a step.
TEST_F(MixerTest, ARestartIsHeardAndAStopGlides) {
    publish({voice(1, 0)});
    renderLeft(mixer_, kShort - 100);
    SoundVoice again = voice(1, 0);
    again.starts = 2;
    publish({again});
    EXPECT_EQ(nonZero(renderLeft(mixer_, 2 * kShort)), kShort);

    publish({voice(2, 1, true)});
    renderLeft(mixer_, 100);
    publish({});
    std::vector<int16_t> out = renderLeft(mixer_, 1000);
    EXPECT_GT(out[0], out[100]);
    EXPECT_GT(out[100], 0);
    EXPECT_EQ(out[300], 0);
}

// Pitch plays the clip faster: at 2 a one-shot is over in half its length.
TEST_F(MixerTest, PitchChangesTheRate) {
    SoundVoice fast = voice(1, 0);
    fast.pitch = 2.0f;
    publish({fast});
    EXPECT_EQ(nonZero(renderLeft(mixer_, kShort)), kShort / 2);
    EXPECT_LT(enginePitch(0), enginePitch(10));
}

// The real loops across their loop point: no run of silence, and for the steady ones the level
// just after the join like the level just before (the music's join is a bar line, where a
// new note may well be louder than the last one's tail).
TEST(MixerLoops, RealLoopsRunOnAcrossTheirLoopPoint) {
    for (const char* name : {"rotor", "wind", "coal_crush", "engine", "menu_music"}) {
        SCOPED_TRACE(name);
        const int id = clips::find(name);
        const int frames = clips::table()[id].frames;
        Mixer m(bank());
        SoundList s;
        s.count = 1;
        s.voices[0].source = 1;
        s.voices[0].clip = static_cast<int16_t>(id);
        s.voices[0].playing = true;
        s.voices[0].loop = true;
        s.voices[0].starts = 1;
        m.publish(s);
        // Skip to half a second before the join, then listen across it.
        const int skip = frames - kRate / 2;
        std::vector<int16_t> scratch(2 * 4800);
        for (int done = 0; done < skip; done += 4800)
            m.render(scratch.data(), std::min(4800, skip - done));
        std::vector<int16_t> out = renderLeft(m, kRate);
        int run = 0, longest = 0;
        for (int16_t v : out) {
            run = v == 0 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_LT(longest, 24);
        if (std::string_view(name) == "menu_music") continue;
        const int join = kRate / 2, window = kRate / 20;
        const double lead = rms(out, join - window, join), follow = rms(out, join, join + window);
        EXPECT_GT(follow, lead * 0.6);
        EXPECT_LT(follow, lead / 0.6);
    }
}

// ---------------------------------------------------------------------------------------------
// The real main menu through the mixer: its music heard with the music on, and nothing at all
// with music and sound switched off by the menu's own buttons.

TEST(MixerGame, MenuMusicFollowsTheMenuSettings) {
    fs::path dir = fs::temp_directory_path() / ("coal_mixer_menu_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        EngineConfig config;
        config.storePath = dir / "settings.db";
        Engine e(game::sceneTable(), config);
        e.launch();
        Mixer m(bank());
        SoundList list;
        const auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                e.runFrame();
                buildSoundList(e, list);
                m.publish(list);
            }
        };
        frames(185);  // the splash, then the main menu has started
        ASSERT_EQ(e.activeSceneIndex(), 1);
        EXPECT_GT(rms(renderLeft(m, kRate / 2)), 1000);

        game::MainMenu* menu = nullptr;
        e.forEachBehaviour([&](Behaviour& b) {
            if (auto* mm = dynamic_cast<game::MainMenu*>(&b)) menu = mm;
        });
        ASSERT_NE(menu, nullptr);
        // Sound off alone: the music ignores the audio pause.
        e.dispatch(menu, "HandleSound", [&] { menu->HandleSound(); });
        frames(30);  // the click of the button plays out
        ASSERT_TRUE(e.audioPaused());
        EXPECT_GT(rms(renderLeft(m, kRate / 2)), 1000);

        e.dispatch(menu, "HandleMusic", [&] { menu->HandleMusic(); });
        frames(1);
        renderLeft(m, 480);  // the glide down
        EXPECT_EQ(nonZero(renderLeft(m, kRate / 2)), 0);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace coal
