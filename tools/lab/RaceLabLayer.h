#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/RefPtr.h"

#include <span>
#include <string>
#include <vector>

union SDL_Event;
class Autopilot;
class GameLayer;
class Hero;
class VLScene;

// The lab's race: the race scene built from race settings the command line gives (--mode, --track,
// --opponents, --roza, --laps, --guns), over the whole game, on the career the game loads (loaded at the
// start, saved by the race's save points, on leaving and at the end of the run). The keyboard plays as a
// cabinet: Right holds the throttle, Space or Return (A) too, and the first of them shows the start lights of
// a race that has them (script it with --press Right@F); with --autopilot the computer's driver races the
// player's boat through those same controls. Left Shift (X) is the second fire control; --system mounts an
// active system of that type on the player's boat, fully charged, in place of its own. The layer sits over
// the race without drawing and logs the player's boat every second (where it is, its speed, whether it is in
// the water, the camera's zoom), each lap's time, the best lap and the final order with every racer's time
// once the race is over, and its active system switching on and off, jumping, the opponents its area stun
// holds and the hull it repairs; at the start it logs the all-time best lap the HUD shows. With --event
// CATEGORY,INDEX a career race (--mode career) is that career event: its track, laps and pilots. --gun and
// --gun2 mount guns of those types on the player's boat, full; Left Ctrl (Y) fires the first, and the G key
// puts the next of the 22 gun types in its place, naming it, so that every weapon can be seen.
class RaceLabLayer : public VLLayer {
public:
    static constexpr int kDefaultTrack = 4;
    static constexpr int kDefaultRoza = 23;
    static constexpr int kFirstActiveSystemId = 16000;

    struct Settings {
        int track = kDefaultTrack;
        int opponents = 5;
        int roza = kDefaultRoza;
        int laps = 3;
        bool autopilot = false;
        // The active system's type, 1 to 5; 0 keeps the boat's own.
        int system = 0;
        // A career event by its category (0-3) and its index there; category -1 for none.
        int eventCategory = -1;
        int eventIndex = 0;
        // Gun types 0 to 21 for the player's two guns; -1 keeps the boat's own.
        int gun = -1;
        int gun2 = -1;
    };
    static Settings& settings();
    // --laps, --track, --opponents, --roza, --autopilot, --system and --event; the game mode and the guns are
    // the course viewer's options.
    static std::span<const platform::LaunchOptions::Extra> options();
    // A game mode by number (0 to 7) or name: none, licence, career, arcade, alone, training, intro, credits.
    static bool parseGameMode(const std::string& text, int& mode);

    // Autoreleased: the race scene with this layer over it; null when the race cannot be built.
    [[nodiscard]] static VLScene* scene();

    RaceLabLayer();
    ~RaceLabLayer() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // Mounts a full gun of the type as the player's first or second gun, in place of the one there.
    static void mountGun(Hero& hero, int gunType, bool secondary);

private:
    // The standings once the race is over: place, racer and time.
    void logFinalOrder() const;
    static void mountSystem(Hero& hero, int type);
    // SDL's event watch: counts the G presses.
    static int watchKeys(void* layer, SDL_Event* event);

    GameLayer* mRace = nullptr; // a sibling in the scene, which outlives this layer's frames
    RefPtr<Autopilot> mAutopilot;
    bool mThrottle = false;
    int mLapsSeen = 0;
    bool mOverSeen = false;
    long mFrames = 0;
    bool mSystemOn = false;
    bool mJumping = false;
    int mStunned = 0;
    // G presses not yet handled, counted as the keyboard's events arrive.
    int mGunPresses = 0;
    bool mWatchingKeys = false;
    int mShotsSeen = 0;
    int mHull = 100;
};
