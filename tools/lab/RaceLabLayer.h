#pragma once

#include "engine/nodes/VLLayer.h"
#include "platform/LaunchOptions.h"

#include <span>
#include <string>
#include <vector>

class GameLayer;
class VLScene;
union SDL_Event;

// The lab's race: the race scene built from race settings the command line gives (--mode, --track,
// --opponents, --roza, --guns), over the whole game. Until the race has input of its own, the Right key holds
// the player's throttle (press it, or script it with --press Right@F). The layer sits over the race without
// drawing and logs the player's boat every second: where it is, its speed, whether it is in the water, the
// camera's zoom.
class RaceLabLayer : public VLLayer {
public:
    static constexpr int kDefaultTrack = 4;
    static constexpr int kDefaultRoza = 23;

    struct Settings {
        int track = kDefaultTrack;
        int opponents = 5;
        int roza = kDefaultRoza;
    };
    static Settings& settings();
    // --track, --opponents and --roza; the game mode and the guns are the course viewer's options.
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

private:
    static int watch(void* self, SDL_Event* event);

    GameLayer* mRace = nullptr; // a sibling in the scene, which outlives this layer's frames
    bool mWatching = false;
    bool mThrottle = false;
    long mFrames = 0;
};
