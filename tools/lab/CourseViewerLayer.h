#pragma once

#include "engine/core/base/VLTypes.h"
#include "engine/nodes/VLLayer.h"
#include "platform/core/LaunchOptions.h"
#include "platform/core/RefPtr.h"
#include "race/course/TerrainHost.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class Sky;
class b2World;
class Terrain;
class VLDrawNode;
class VLLabelBMFont;
class VLScene;
class ZozazTmxObject;

// The lab's course viewer: one track's whole course scrolling lap after lap under a camera that advances at a
// chosen speed and zoom, making the calls the race makes every frame with the camera's x as the player's boat
// (the worlds' upkeep, the node's scale, Terrain::setOffsetX, the crowds' and flags' visibility, then the
// sky's offset and scale), so that the sky's gradient, its decorations and background worlds move with
// parallax, the crowds and the start gate stand at the start of every lap, and it thunders on the storm track
// (--seed repeats the flashes). A click on a
// coin or a pick-up eats it with a coin burst and counts it (an eaten reward slot comes back at random); a
// click on the water starts a bounce. Buttons pause, zoom, change the speed and the track, deny rewards
// (their markers show) and show an overlay of the physics outline and of the sampled water heights, which
// must lie on each other. Labels give the track's name, the lap, the camera's x, the course length, both
// worlds' x, the coins eaten and the last burst used, and the track's tune plays; it snows on the arctic
// track and rains on the storm track. --mode and --guns set up the race settings the worlds read (the credits
// have neither rewards nor coins, nor crowds and flags); --licence runs a licence test (game mode 1) whose
// gates stand at its distances. With --boat a pixel boat floats where the camera looks, on the water's height
// and leaning with its slope, without boat physics; with --timing the course's work of every frame is timed
// and summed up every 600 frames, with the CPU time of whole frames with and without a lightning flash. It
// stands in for the race as the course's host.
class CourseViewerLayer : public VLLayer, public TerrainHost {
public:
    static constexpr float kBounceStrength = 40;
    static constexpr float kMinZoom = 0.42f;
    static constexpr float kMaxZoom = 2;

    // What the command line chose; the words after the scene's name and its own options set them.
    struct Settings {
        int track = 3;
        float zoom = 1;
        float speed = 480; // points per second
        std::string boat;  // a boat map's name, floated on the water when set
        int mode = 3;      // the race settings' game mode
        bool guns = true;
        bool gunsGiven = false; // a career event takes its own rule unless --guns says otherwise
        bool timing = false;
        int licence = -1; // a licence test's id, with game mode 1; -1 for none
        bool trackGiven = false;
    };
    // The colour the boats eat coins in.
    static constexpr vlColor4F kCoinColour{0.88f, 0.92f, 0, 1};
    static constexpr int kSnowTrack = 12;
    static constexpr int kRainTrack = 13;
    // Frames summed up in one line of the timing.
    static constexpr int kTimedFrames = 600;
    static Settings& settings();
    // "TRACK": a whole number, or "random" for a track drawn as the race draws one. False with `error` set
    // for anything else.
    static bool takeArguments(const std::vector<std::string>& words, std::string& error);
    // --zoom, --speed, --boat, --mode, --guns, --licence and --timing.
    static std::span<const platform::LaunchOptions::Extra> options();

    // Autoreleased, with the layer in it; null when the course cannot be built.
    [[nodiscard]] static VLScene* scene();

    CourseViewerLayer();
    ~CourseViewerLayer() override;
    [[nodiscard]] bool init() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit() override;
    bool vlTouchBegan(VLTouch* touch, VLEvent* event) override;
    unsigned touchPhases() const override { return 0; }

    // ---- The course's host
    float heroX() const override { return _cameraX; }
    void addCoin(int n) override { _coins += n; }
    License* currentLicense() const override { return _licence.get(); }

private:
    bool buildCourse(int track);
    void buildButtons();
    void changeTrack(int step);
    void changeZoom(int step);
    void changeSpeed(int step);
    void drawOverlay();
    // The arctic track's snow and the storm track's rain, as the race builds them.
    void buildWeather(int track);
    // Says what the worlds hold.
    void logWorlds() const;
    // Eats the pick-up under a course point; false when there is none.
    bool eatAt(CGPoint course);
    void reportTiming();
    // Whole frames' CPU time on a thundering track, by whether a flash came in the frame.
    void timeFrame();
    // The chosen boat at the camera's x, standing on the water and leaning with its slope.
    void floatBoat();
    void showLabels();

    std::unique_ptr<b2World> _world;
    RefPtr<Terrain> _terrain;
    RefPtr<VLDrawNode> _overlay;
    RefPtr<ZozazTmxObject> _boat;
    RefPtr<Sky> _sky;
    RefPtr<License> _licence;
    RefPtr<VLNode> _weather;         // the snow or the rain, over the course
    VLLabelBMFont* _title = nullptr; // children of this layer
    VLLabelBMFont* _cameraLabel = nullptr;
    VLLabelBMFont* _details = nullptr;
    int _track = 0;
    float _cameraX = 0;
    float _zoom = 1;
    float _speed = 0;
    bool _paused = false;
    bool _showOverlay = false;
    bool _denied = false;
    int _coins = 0;
    // CPU microseconds of the course's work in each timed frame; made once.
    std::vector<double> _frameTimes;
    double _updateTime = 0;
    // Whole frames: the CPU clock at the last update, the sky's flashes then, and the times of frames with
    // and without a flash; made once.
    double _lastFrameClock = 0;
    std::size_t _lastFlashes = 0;
    std::vector<double> _plainFrames;
    std::vector<double> _flashFrames;
};
