// The autoplay bot's hands and eyes: the steering controller, the walking and looking of the
// first-person character, and the player that reads the screen each frame and acts on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/play.h"
#include "platform/engine.h"
#include "platform/input_events.h"
#include "platform/layout.h"
#include "platform/player_input.h"

namespace coal::app::bot {

// -- driving ----------------------------------------------------------------------------------

struct DriveInput {
    float throttle = 0, brake = 0, steer = 0;
};

// Aims the vehicle at a target: steer in proportion to the heading error, throttle when far,
// brake when close and fast. When the vehicle makes no headway (stands still for 2 s, or gets
// no closer for long) it backs up with the wheels turned the other way, drives off to that
// side for a few seconds to get round what stopped it, and aims again.
class Driver {
  public:
    // `now` is game time; `speed` m/s along the vehicle's forward axis.
    DriveInput update(Vec3 position, Vec3 forward, float speed, Vec3 target, double now);
    void reset() { *this = Driver{}; }
    bool reversing() const { return reverseUntil_ > lastNow_; }
    int manoeuvres() const { return manoeuvres_; }

    static constexpr float kCruise = 12;       // m/s on a straight
    static constexpr float kTurnSpeed = 5;     // m/s while the heading error is large
    static constexpr float kSteerGain = 2.2f;  // steer per radian of heading error

  private:
    double stillSince_ = -1;
    double bestSince_ = -1;
    float best_ = 1e30f;
    Vec3 lastTarget_{1e30f, 0, 1e30f};
    double reverseUntil_ = -1;
    float reverseSteer_ = 0;
    double detourUntil_ = -1, lastStuck_ = -1e9;
    Vec3 detourDir_;
    bool detourSet_ = false;
    int detourSide_ = 1, streak_ = 0;
    double lastNow_ = 0;
    int manoeuvres_ = 0;
};

// Signed angle (radians) from `forward` to the direction towards `target`, in the ground
// plane; positive when the target lies to the right (+X of a vehicle facing +Z).
float headingError(Vec3 position, Vec3 forward, Vec3 target);

// -- on foot ----------------------------------------------------------------------------------

// The yaw and pitch (degrees, as the first-person controller takes them) that point a camera
// at `eye` towards `target`.
struct Aim {
    float yaw = 0, pitch = 0;
};
Aim aimFrom(Vec3 eye, Vec3 target);

// The centre of an object's first enabled, solid collider in world space (its position when
// it has none): where the bot looks to hit it with the pointer's ray.
Vec3 colliderCentre(const SceneObject& obj);

// -- hands ------------------------------------------------------------------------------------

// How what the bot means to do reaches the game: straight into the buttons, the walker and the
// ad network (as a script's `press` does), or as input events through the player's input, the
// clicks, keys and drags a person would make (`coalhaul play --input`).
class Hands {
  public:
    virtual ~Hands() = default;
    // Once before the bot looks at the screen.
    virtual void act() {}
    // A tap on the button (which 0), a finger put down on it and kept there until it leaves
    // the screen (1), or that finger lifted (2). False when the button could not be reached.
    virtual bool press(SceneObject& button, int which) = 0;
    // A driving pedal (0 accelerator, 1 brake, 2 steer left, 3 steer right) held or let go;
    // `button` is its button on screen, null once it has left the screen.
    virtual void pedal(int which, SceneObject* button, bool down) = 0;
    virtual void walk(FirstPersonController& walker, Vec2 input) = 0;
    // Turns the view to yaw and pitch; a turn smaller than `slack` degrees may be left undone.
    virtual void turn(FirstPersonController& walker, float yaw, float pitch, float slack) = 0;
    virtual bool closeAd() = 0;
    virtual bool reward() = 0;
};

class DirectHands final : public Hands {
  public:
    explicit DirectHands(Engine& engine) : e_(engine) {}
    bool press(SceneObject& button, int which) override;
    void pedal(int which, SceneObject* button, bool down) override;
    void walk(FirstPersonController& walker, Vec2 input) override { walker.walkInput = input; }
    void turn(FirstPersonController& walker, float yaw, float pitch, float) override {
        walker.yaw = yaw;
        walker.pitch = pitch;
    }
    bool closeAd() override { return e_.ads().closeFullScreen(); }
    bool reward() override { return e_.ads().grantReward(); }

  private:
    Engine& e_;
};

// Taps at the middle of a button's rectangle, fingers held there, the keys W, S, A and D for
// the pedals and for walking, drags over the world for turning, a tap on the close button of
// a full-screen ad. Each event reaches the game at once, as the window's would between frames.
class InputHands final : public Hands {
  public:
    // `touch`: no keys; fingers hold the pedals on screen, a thumb works the walk stick.
    InputHands(Engine& engine, input::PlayerInput& input, input::Queue& queue, bool touch = false)
        : e_(engine), input_(input), queue_(queue), touch_(touch) {}
    void act() override;
    bool press(SceneObject& button, int which) override;
    void pedal(int which, SceneObject* button, bool down) override;
    void walk(FirstPersonController& walker, Vec2 input) override;
    void turn(FirstPersonController& walker, float yaw, float pitch, float slack) override;
    bool closeAd() override;
    bool reward() override;

  private:
    void send(const input::Event& e);
    void key(input::Key k, bool down);
    void walkStick(FirstPersonController& walker, Vec2 in);
    int freePointer() const;
    // Where a pointer reaches the button: the middle of its part inside the window.
    bool spot(const SceneObject& button, int& x, int& y);
    bool worldSpot(int& x, int& y);
    struct Finger {
        int pointer;
        ObjectId button;
        int x, y;
    };
    Engine& e_;
    input::PlayerInput& input_;
    input::Queue& queue_;
    Layout layout_;
    std::vector<Finger> fingers_;
    bool touch_;
    int stick_ = -1, stickX_ = 0, stickY_ = 0;  // the thumb on the walk stick
};

// -- buttons ----------------------------------------------------------------------------------

// The buttons of the loaded scenes, found by the operation they are bound to. A button counts
// as on screen only while it can be pressed (platform/input.h).
class Buttons {
  public:
    Buttons(Engine& engine, Hands& hands) : e_(engine), hands_(hands) {}

    // Finds every button of the loaded scenes; call it when a scene has loaded.
    void index();
    // Forgets the presses of buttons that have left the screen; call it once a frame.
    void refresh();

    // The button on screen whose binding (0 click, 1 press, 2 release) runs `op` (with `arg`
    // when it is 0 or more), or null. `op` is a name that stays put (a literal): the buttons
    // bound to it are looked up by name once a scene, then by where the name is.
    SceneObject* ready(const char* op, int which = 0, int arg = -1) const;
    // The first button of this role (a pedal, a steering button) that can be pressed now.
    SceneObject* withRole(ButtonRole role) const;
    // Presses that binding once the button has been on screen for `delay` real seconds, and
    // once per appearance: it must leave the screen before it is pressed again.
    bool pressOnce(const char* op, double delay, int arg = -1, int which = 0);
    // Lets the button be pressed again while it stays on screen.
    void rearm(const char* op);

  private:
    struct Bound {
        ObjectId object;
        const OpInfo* op;
        int which;
    };
    // The bindings of one operation, resolved from its name at the first ask in a scene.
    struct Query {
        const char* op;    // as the caller spelled it
        const char* name;  // the name's first spelling: presses are kept by it
        int which;
        std::vector<uint32_t> bound;  // into bound_
    };
    struct Readiness {
        const char* op;  // a Query's name
        int which, arg;
        uint64_t since;
        bool pressed;
    };
    const Query& query(const char* op, int which) const;
    SceneObject* ready(const Query& q, int arg) const;
    Engine& e_;
    Hands& hands_;
    std::vector<Bound> bound_;
    // By ButtonRole, the scene's buttons that carry one.
    std::vector<ObjectId> roles_[static_cast<size_t>(ButtonRole::Pause) + 1];
    mutable std::vector<Query> queries_;
    std::vector<Readiness> ready_;
};

// The on-screen driving controls as a thumb works them: each button held down or lifted, and
// pressed again only when that changes. Between all-or-nothing buttons a part input (a third of
// the throttle, a touch of steering) is the share of frames its button is held.
class Pedals {
  public:
    Pedals(Engine& engine, Buttons& buttons, Hands& hands)
        : e_(engine), buttons_(buttons), hands_(hands) {}

    bool onScreen();
    // Works the buttons towards `in`; false when the driving controls are not on screen.
    bool drive(const DriveInput& in);
    // Lifts every button that is held.
    void lift() { drive({}); }
    void reset();

  private:
    struct Pedal {
        ButtonRole role;  // which of the driving controls it is
        float owed = 0;   // share of held frames not yet given
        bool held = false;
        ObjectId button{};  // the last button found for it, checked again before each use
        // That button as found at an activity stamp of the engine's: while the stamp stands it
        // is alive and as active as it was.
        SceneObject* found = nullptr;
        uint64_t stamp = ~uint64_t{0};
    };
    // Works pedal `which` towards `want` with its button as found this frame (null: gone).
    void work(int which, float want, SceneObject* button);
    SceneObject* find(Pedal& p) const;
    Engine& e_;
    Buttons& buttons_;
    Hands& hands_;
    Pedal pedals_[4] = {{ButtonRole::Accelerator, 0, false, {}, nullptr, ~uint64_t{0}},
                        {ButtonRole::Brake, 0, false, {}, nullptr, ~uint64_t{0}},
                        {ButtonRole::SteerLeft, 0, false, {}, nullptr, ~uint64_t{0}},
                        {ButtonRole::SteerRight, 0, false, {}, nullptr, ~uint64_t{0}}};
};

// -- the player -------------------------------------------------------------------------------

// What the bot is busy with; the progress line and a stuck report say it in words.
enum class Doing : uint8_t {
    Waiting,
    Menu,
    Selecting,
    Walking,
    Looking,
    Driving,
    Mining,
    Dressing,
    Digging,
    Laboratory,
    ClosingAd,
    PopUp,
    Done,
};

class Player {
  public:
    Player(Engine& engine, const PlayOptions& options, Hands& hands);

    // Reads the screen and acts: presses buttons, sets the walker's and the vehicle's inputs.
    // Call it between frames.
    void act();

    // The level scene that is running (-1 outside a level) and whether its pop-up shows.
    int level() const { return level_; }
    bool popUpShown() const { return popUpShown_; }
    bool finished() const { return doing_ == Doing::Done; }
    std::string activity() const;
    std::vector<std::string>& notes() { return notes_; }

  private:
    void sceneChanged();
    bool handleAd();
    void inLevel();
    void walk(SceneObject& walkerObj);
    void drive(SceneObject& vehicleObj);
    void dress(SceneObject& walkerObj);
    void laboratory();
    SceneObject* levelRoot() const;
    SceneObject* activeCheckpoint(int& number, int& count);
    // The course's checkpoint `i` (null when there is none).
    SceneObject* checkpointAt(int i) const;
    // Where to aim for the checkpoint `number` at `target`: round the road's turn into the next
    // column first, the way the road goes, rather than across what lies between the columns.
    Vec3 roadTowards(int number, Vec3 target, Vec3 from);
    SceneObject* findInLevel(const char* name) const;
    SceneObject* nearestTagged(const char* tag, Vec3 from);
    // Turns the walker towards `target` and walks there; true when within `reach` metres.
    bool stepTowards(SceneObject& walkerObj, Vec3 target, float reach);
    // Looks at `target` with the walker's camera; true when the camera's ray hits `want`.
    bool lookAt(SceneObject& walkerObj, SceneObject& want);
    void note(std::string text);

    Engine& e_;
    const PlayOptions& options_;
    Hands& hands_;
    int scene_ = -1;
    int level_ = -1;
    bool popUpShown_ = false;
    bool levelsDone_ = false;  // the last level's pop-up has been left
    Doing doing_ = Doing::Waiting;
    Buttons buttons_;
    Pedals pedals_;
    std::vector<ObjectId> walkers_, vehicles_;

    // Full-screen ads.
    ads::AdId adSeen_ = 0;
    double adSince_ = 0;
    bool rewardGranted_ = false;
    bool watchingReward_ = false;

    // Walking.
    std::vector<Vec3> trail_;
    size_t trailAt_ = 0;
    bool trailChecked_ = false;
    Vec3 lastWalkPos_;
    double walkStill_ = -1, sidestepUntil_ = -1;
    // Driving.
    Driver driver_;
    ObjectId driving_;
    BehaviourId courseOwner_;
    const ObjArray* course_ = nullptr;  // the course owner's checkpoints, found with it
    int prunedFor_ = -1;                // the level whose walkers and vehicles alone are kept
    std::vector<SceneObject*> found_;
    // What the level shows, as found at an activity stamp of the engine's.
    struct Seen {
        uint64_t stamp = ~uint64_t{0};  // of the pop-ups
        ObjectId pop, last;
        bool popUp = false, lastPopUp = false;
        uint64_t moversStamp = ~uint64_t{0};
        std::vector<SceneObject*> walkers, vehicles;  // active, in the order found
    } seen_;
    // The checkpoint on show (-1: none) as last found, and the objects' activity it was found at.
    BehaviourId shownOwner_;
    uint64_t shownStamp_ = ~uint64_t{0};
    int shown_ = -1;
    // The excavator's digging point, and the activity it was last looked for at.
    BehaviourId stopPoint_;
    uint64_t stopSearched_ = ~uint64_t{0};
    int checkpoint_ = -1, checkpoints_ = 0;
    int legsFor_ = -1;  // the checkpoint the legs below lead to
    int legs_ = 0, leg_ = 0;
    Vec3 legPoints_[2];
    float targetDistance_ = 0, speed_ = 0;
    // The laboratory: how often the rewarded ad was asked for without one to show.
    int adTries_ = 0;
    bool networkErrorSeen_ = false;
    double miningFill_ = 0;
    std::vector<std::string> notes_;
};

}  // namespace coal::app::bot
