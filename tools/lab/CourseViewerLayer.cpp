/*
 * Runs one race track as a test scene: an endless course scrolls under a camera that advances by
 * itself, and taps and buttons act on it. The command-line handlers fill one shared Settings
 * object, which init() and buildCourse() read to make the world, terrain, sky, weather and
 * optional boat. Each update() advances the camera, hands its x to the terrain, then derives the
 * sky, boat, overlay and labels from the result, so that order matters. A track change goes
 * through buildCourse() again, while the panel, labels and buttons stay. With timing on, update()
 * and visit() each measure their share of a frame, and reportTiming() logs the batch.
 */
#include "tools/lab/CourseViewerLayer.h"

#include "app/settings/GlobalSettings.h"
#include "app/sounds/WKLSounds.h"
#include "career/License.h"
#include "career/ProfileSettings.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLLabelBMFont.h"
#include "engine/nodes/VLLayerColor.h"
#include "engine/nodes/VLMenu.h"
#include "engine/nodes/VLScene.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "platform/core/Log.h"
#include "race/course/Box2DHelper.h"
#include "race/course/FastTMXLayer.h"
#include "race/course/QVParticleRain.h"
#include "race/course/QVParticleSnow.h"
#include "race/course/Sky.h"
#include "race/course/SpriteDeco.h"
#include "race/course/Terrain.h"
#include "race/course/TerrainAnimation.h"
#include "race/course/TileCollisionInfos.h"
#include "race/course/TileWorld.h"
#include "race/course/Track.h"
#include "race/course/ZozazTmxObject.h"
#include "tools/lab/LabWidgets.h"
#include "tools/lab/RaceLabLayer.h"

#include <algorithm>
#include <array>
#include <box2d/box2d.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

using platform::LaunchOptions;
using platform::Log;

namespace {

// Phone points; the font's art, and so the panel, is twice as large on a tablet.
constexpr float kLine = 12;
constexpr float kMargin = 6;
// Room for three rows of 12 points and 4 spare, 40 in all. init() puts the labels 12 and 24 points
// below the top edge, and buildButtons() centres the menu 35 below it.
constexpr float kPanelHeight = 3 * kLine + 4;

// The CPU time of this thread, in microseconds.
double threadMicroseconds() {
    // This clock advances only while the thread runs, so time spent sleeping or waiting for the
    // display is not counted. Two seconds and 500 nanoseconds come out as 2000000.5.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Camera speeds the buttons step through, in points per second.
constexpr std::array<float, 9> kSpeeds{0, 60, 120, 240, 480, 720, 960, 1920, 3840};
// The sampled heights stand this far apart on screen.
constexpr float kHeightSpacing = 10;
// The random-track choice of the command line, drawn once the seed is set.
constexpr int kRandomTrack = -1000;

// Accepts the text only when all of it is one number within the limits, both included; out stays
// untouched otherwise. "1.5x" fails because parsing stops before the end, and empty text fails
// with an error code.
bool readNumber(const std::string& text, float low, float high, float& out) {
    float value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The range test is written as a negated "inside" so that NaN, which from_chars can parse and
    // which fails each comparison, is refused too.
    if (problem != std::errc() || end != text.data() + text.size() || !(value >= low && value <= high))
        return false;
    out = value;
    return true;
}

} // namespace

// One object for the whole run, made on the first call. The option handlers write it before a
// layer exists, and update() and visit() read it live, so a change takes effect without a copy to
// refresh.
CourseViewerLayer::Settings& CourseViewerLayer::settings() {
    static Settings chosen;
    return chosen;
}

// No words is valid and leaves the track as it is. A number must fill the whole word: "-1" parses,
// while "+3", " 3" and "3a" are refused, since from_chars skips neither a plus sign nor spaces.
bool CourseViewerLayer::takeArguments(const std::vector<std::string>& words, std::string& error) {
    if (words.empty())
        return true;
    if (words.size() > 1) {
        error = "course wants one track, not also '" + words[1] + "'";
        return false;
    }
    if (words[0] == "random") {
        settings().track = kRandomTrack;
        return true;
    }
    int track = 0;
    const std::string& text = words[0];
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), track);
    if (problem != std::errc() || end != text.data() + text.size()) {
        error = "course wants a track type (a whole number, such as 3) or 'random', not '" + text + "'";
        return false;
    }
    settings().track = track;
    settings().trackGiven = true;
    return true;
}

std::span<const LaunchOptions::Extra> CourseViewerLayer::options() {
    // The array is static because the returned span only points at it. The handlers capture
    // nothing and reach the choices through settings(); each returns true to accept its value, or
    // false after filling in the error text.
    static const std::array<LaunchOptions::Extra, 7> extras{{
        {"--zoom", "Z", "course, map: the camera's zoom, 0.42 (the race's widest) to 2 (default 1)",
         [](const std::string& value, std::string& error) {
             if (readNumber(value, kMinZoom, kMaxZoom, settings().zoom))
                 return true;
             error = "--zoom wants a number from 0.42 to 2, not '" + value + "'";
             return false;
         }},
        {"--speed", "S", "course: the camera's speed in points per second, 0 to 20000 (default 480)",
         [](const std::string& value, std::string& error) {
             if (readNumber(value, 0, 20000, settings().speed))
                 return true;
             error = "--speed wants points per second from 0 to 20000, not '" + value + "'";
             return false;
         }},
        {"--boat", "NAME",
         "course: a pixel boat (e.g. cigarboat) floating on the water where the camera looks",
         [](const std::string& value, std::string& error) {
             if (value.empty()) {
                 error = "--boat wants the name of a boat map, such as cigarboat";
                 return false;
             }
             settings().boat = value;
             return true;
         }},
        {"--mode", "M",
         "course, race: the race's game mode, 0 to 7 or its name (none, licence, career, arcade, alone, "
         "training, intro, credits; default 3, an arcade race; the credits have no rewards or coins)",
         [](const std::string& value, std::string& error) {
             if (RaceLabLayer::parseGameMode(value, settings().mode))
                 return true;
             error = "--mode wants a game mode from 0 to 7 or its name, not '" + value + "'";
             return false;
         }},
        {"--guns", "on|off",
         "course, race: whether the race has guns (without, only speed boosts and repairs; a career event "
         "takes its own rule unless this is given)",
         [](const std::string& value, std::string& error) {
             if (value == "on" || value == "off") {
                 settings().guns = value == "on";
                 // guns is true by default, so its value alone cannot tell "--guns on" from no
                 // option at all; this flag keeps that difference.
                 settings().gunsGiven = true;
                 return true;
             }
             error = "--guns wants on or off, not '" + value + "'";
             return false;
         }},
        {"--licence", "ID",
         "course, race, dump ghost: a licence test, 0 to 21 (game mode 1; on the course its gates stand at "
         "its "
         "distances, on its track unless one is given; the race runs the test under its referee)",
         [](const std::string& value, std::string& error) {
             float id = 0;
             // The id is read as a float to share readNumber(), so the floor comparison turns away
             // fractions: 7 passes and 7.5 does not. Ids this small are exact in a float.
             if (readNumber(value, 0, License::kLicenseCount - 1, id) && id == std::floor(id)) {
                 settings().licence = static_cast<int>(id);
                 // A licence implies its game mode. --mode writes the same field, so whichever of
                 // the two handlers runs last decides it.
                 settings().mode = GameSettings::kLicenseTest;
                 return true;
             }
             error = "--licence wants a licence test from 0 to 21, not '" + value + "'";
             return false;
         }},
        {"--timing", "", "course: time the course's work of each frame; median and 99th percentile every 600",
         [](const std::string&, std::string&) { return settings().timing = true; }},
    }};
    return extras;
}

VLScene* CourseViewerLayer::scene() {
    return lab::sceneWith<CourseViewerLayer>();
}

CourseViewerLayer::CourseViewerLayer() = default;

CourseViewerLayer::~CourseViewerLayer() {
    // The terrain's body lives in the world: the terrain goes first.
    if (_terrain)
        _terrain->removeFromParent();
    // The RefPtr still holds the terrain after it has left its parent, so it has to be dropped as
    // well before the world goes on the next line.
    _terrain = nullptr;
    _world.reset();
    // As the race does when it is torn down.
    Terrain::ClearBatchNode();
    Sky::ClearBatchNode();
    TerrainAnimation::ClearBatchNode();
}

// Builds what outlasts a track change first (panel, labels, buttons, licence) and the course last,
// because buildCourse() ends by writing the labels and passes the licence on to the race settings.
// False from any required step gives up the layer; the shade panel alone may be missing.
bool CourseViewerLayer::init() {
    if (!VLLayer::init())
        return false;
    const Settings& chosen = settings();
    _zoom = chosen.zoom;
    _speed = chosen.speed;
    if (chosen.timing) {
        // Reserving up front keeps vector growth out of the timed frames. For the plain frames the
        // capacity is also the limit: timeFrame() stops adding once it is reached.
        _frameTimes.reserve(kTimedFrames);
        _plainFrames.reserve(kTimedFrames);
        _flashFrames.reserve(kTimedFrames);
    }
    const CGSize screen = VLDirector::sharedDirector()->winSize();

    // A shade under the labels and buttons.
    const float line = lab::points(kLine), margin = lab::points(kMargin),
                panelHeight = lab::points(kPanelHeight);
    if (VLLayerColor* panel = VLLayerColor::layerWithColor({0, 0, 0, 160}, screen.width, panelHeight)) {
        panel->setPosition({0, screen.height - panelHeight});
        addChild(panel, 10);
    }
    _title = lab::label(this, {255, 226, 120}, {0, 0.5f}, {margin, screen.height - line}, 11);
    _cameraLabel =
        lab::label(this, {255, 255, 255}, {1, 0.5f}, {screen.width - margin, screen.height - line}, 11);
    _details = lab::label(this, {200, 225, 255}, {0, 0.5f}, {margin, screen.height - 2 * line}, 11);
    if (!_title || !_cameraLabel || !_details)
        return false;
    buildButtons();

    if (chosen.licence >= 0) {
        _licence = RefPtr<License>::make();
        if (!_licence->initWithName(chosen.licence))
            return false;
    }
    // The random choice is resolved here and not on the command line, so buildCourse() receives a
    // real track type and never the marker value.
    int track = chosen.track == kRandomTrack ? Track::getRandomTrack() : chosen.track;
    if (_licence && !chosen.trackGiven)
        track = _licence->trackName();
    if (!buildCourse(track))
        return false;
    setTouchMode(kVLTouchesOneByOne);
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

// Replaces the whole course and is used both by init() and by the track buttons. Zoom, speed,
// pause and the overlay switch survive; camera, coins and denied rewards start afresh. False can
// leave the layer without a terrain, which is why update(), visit(), floatBoat() and the touch
// handler test for one.
bool CourseViewerLayer::buildCourse(int track) {
    if (_terrain)
        _terrain->removeFromParent();
    if (_sky)
        _sky->removeFromParent();
    if (_weather)
        _weather->removeFromParent();
    // The layer's references go before the batches are cleared and before the old world is
    // replaced below, since the terrain's body lives in that world. The overlay belongs to the old
    // terrain and goes with it.
    _terrain = nullptr;
    _sky = nullptr;
    _weather = nullptr;
    _overlay = nullptr;
    // The former race's shared batches go, as the race scene lets them go when it is torn down.
    Terrain::ClearBatchNode();
    Sky::ClearBatchNode();
    TerrainAnimation::ClearBatchNode();
    const Settings& chosen = settings();
    // The race settings must be in place before the terrain is made, because the worlds take their
    // mode, guns and licence from them.
    ProfileSettings::sharedInstance()->setGame(chosen.mode, 3, 0, track, nullptr, _licence.get(), "", nullptr,
                                               chosen.guns);
    // As the race makes its world: no gravity, never stepped.
    _world = std::make_unique<b2World>(b2Vec2(0, 0));
    Track* course = Track::trackWithName(track);
    // The layer passes itself as the terrain's host, so the terrain gets the hero's x, the coin
    // counter and the licence from here.
    Terrain* terrain = Terrain::terrainWithWorld(_world.get(), course, this);
    if (!terrain) {
        Log::error("course: the water of track %d cannot be built", track);
        return false;
    }
    _terrain = terrain;
    _track = track;
    // Back to the start of the first lap. _denied is reset with the new terrain so that the first
    // press of DENY denies rewards again.
    _cameraX = 0;
    _coins = 0;
    _denied = false;
    addChild(terrain, 0);
    // The sky needs the course length, so it follows the terrain. It is optional: a null sky is
    // skipped wherever it is used.
    _sky = Sky::skyWithTextureSize(256, course, terrain->lenght());
    if (_sky)
        addChild(_sky.get(), -3);
    buildWeather(track);
    // The race builds its boats here, then the worlds.
    terrain->finalizeCreation();
    // Reads the tile worlds and uses both without a null test in its log line, so it has to come
    // after finalizeCreation().
    logWorlds();
    int gates = 0;
    for (const TerrainAnimation* flag : {terrain->flagAnim(), terrain->flagAnim2(), terrain->flagAnim3()})
        gates += flag != nullptr;
    Log::info("course: %d crowds, %d gates%s", (terrain->crowd() != nullptr) + (terrain->crowd2() != nullptr),
              gates, _sky && _sky->hasTileBG() ? ", background scenery" : "");
    // As a child of the terrain the overlay draws in course points and follows the scroll and zoom
    // by itself. It takes over the current switch, so the overlay stays on or off across a track
    // change.
    _overlay = VLDrawNode::node();
    if (_overlay) {
        _overlay->setVisible(_showOverlay);
        terrain->addChild(_overlay.get(), 1);
    }
    _boat = nullptr;
    if (const std::string& boat = settings().boat; !boat.empty()) {
        // The name may come with or without its extension: "cigarboat" and "cigarboat.tmx" open
        // the same map.
        const std::string file = boat.ends_with(".tmx") ? boat : boat + ".tmx";
        _boat = ZozazTmxObject::objectWithTMXFile(file);
        if (!_boat) {
            Log::error("course: the boat %s cannot be built", file.c_str());
            return false;
        }
        terrain->addChild(_boat.get(), 2);
        Log::info("course: boat %s, %d pixels", file.c_str(), _boat->zozazOriginalCount());
        floatBoat();
    }
    const std::string tune = Track::getMusicForTrack(track);
    Log::info("course: track %d \"%s\", %.0f points a lap, tune %s", track,
              Track::getTrackNameForType(track).c_str(), static_cast<double>(terrain->lenght()),
              tune.c_str());
    // During init() the layer is not running yet and onEnter() starts the tune; only a track
    // change on screen has to start it here.
    if (isRunning())
        WKLSounds::startBackGroundMusic(tune, true);
    showLabels();
    return true;
}

// Leaves _weather null on tracks other than the snow and rain ones. The weather hangs on the layer
// and not on the terrain, so it neither scrolls nor zooms with the course.
void CourseViewerLayer::buildWeather(int track) {
    if (track != kSnowTrack && track != kRainTrack)
        return;
    _weather = VLNode::node();
    if (!_weather)
        return;
    // Above the course and below the labels, as the race puts it on its HUD.
    addChild(_weather.get(), 5);
    if (track == kRainTrack) {
        if (QVParticleRain* rain = QVParticleRain::particleWithTotalParticles(1000))
            _weather->addChild(rain);
        return;
    }
    // Two snowfalls side by side, each in a container of its own that the race moves instead of the snow.
    const float width = VLDirector::sharedDirector()->winSize().width;
    for (const float x : {0.0f, width}) {
        VLNode* container = VLNode::node();
        QVParticleSnow* snow = QVParticleSnow::particleWithTotalParticles(300);
        // A snowfall that cannot be made is skipped and the other one still falls; missing weather
        // does not fail the course.
        if (!container || !snow)
            continue;
        container->setPosition({x, 0});
        container->addChild(snow);
        _weather->addChild(container);
    }
}

void CourseViewerLayer::buildButtons() {
    const CGSize screen = VLDirector::sharedDirector()->winSize();
    VLMenu* menu = VLMenu::node();
    if (!menu)
        return;
    lab::button(menu, "PAUSE", [this](VLMenuItem*) {
        _paused = !_paused;
        Log::info("course: %s", _paused ? "paused" : "running");
    });
    lab::button(menu, "ZOOM-", [this](VLMenuItem*) { changeZoom(-1); });
    lab::button(menu, "ZOOM+", [this](VLMenuItem*) { changeZoom(1); });
    lab::button(menu, "SLOWER", [this](VLMenuItem*) { changeSpeed(-1); });
    lab::button(menu, "FASTER", [this](VLMenuItem*) { changeSpeed(1); });
    lab::button(menu, "<TRACK", [this](VLMenuItem*) { changeTrack(-1); });
    lab::button(menu, "TRACK>", [this](VLMenuItem*) { changeTrack(1); });
    lab::button(menu, "OVERLAY", [this](VLMenuItem*) {
        _showOverlay = !_showOverlay;
        if (_overlay)
            _overlay->setVisible(_showOverlay);
        Log::info("course: overlay %s", _showOverlay ? "on" : "off");
    });
    lab::button(menu, "DENY", [this](VLMenuItem*) {
        _denied = !_denied;
        if (_terrain)
            _terrain->changeRewardsTo(_denied);
        Log::info("course: rewards %s", _denied ? "denied" : "allowed");
    });
    // The alignment places the buttons already in the menu, so it comes after the last one is
    // added.
    menu->alignItemsHorizontallyWithPadding(lab::points(14));
    menu->setPosition({screen.width / 2, screen.height - lab::points(3 * kLine - 1)});
    addChild(menu, 12);
}

void CourseViewerLayer::changeTrack(int step) {
    const int count = TrackData::kTrackTypeCount;
    // The remainder of a negative number is negative in C++, hence the added count and second
    // remainder: from track 0 a step of -1 gives -1, then count - 1, the last track.
    const int track = ((_track + step) % count + count) % count;
    buildCourse(track);
}

void CourseViewerLayer::changeZoom(int step) {
    // The factors are reciprocal, so a step in and a step out cancel: 1 to 1.25 and back to 1. At
    // a limit they do not: 1.8 is cut to 2 on the way in and comes back as 1.6.
    _zoom = std::clamp(_zoom * (step > 0 ? 1.25f : 0.8f), kMinZoom, kMaxZoom);
    Log::info("course: zoom %.2f", static_cast<double>(_zoom));
}

// Moves to the neighbouring entry of kSpeeds even when the speed is not in the table: 500 goes up
// to 720 or down to 480. From 480 itself, upper_bound gives 720, while the entry before
// lower_bound is 240. Slower at 0 stays at 0.
void CourseViewerLayer::changeSpeed(int step) {
    if (step > 0) {
        const auto faster = std::upper_bound(kSpeeds.begin(), kSpeeds.end(), _speed);
        _speed = faster == kSpeeds.end() ? kSpeeds.back() : *faster;
    } else {
        const auto slower = std::lower_bound(kSpeeds.begin(), kSpeeds.end(), _speed);
        _speed = slower == kSpeeds.begin() ? 0 : *(slower - 1);
    }
    Log::info("course: speed %.0f", static_cast<double>(_speed));
}

void CourseViewerLayer::onEnter() {
    VLLayer::onEnter();
    WKLSounds::startBackGroundMusic(Track::getMusicForTrack(_track), true);
}

void CourseViewerLayer::onExit() {
    WKLSounds::stopBackGroundMusic();
    VLLayer::onExit();
}

void CourseViewerLayer::update(float dt) {
    if (!_terrain)
        return;
    // Pausing stops only the camera. The terrain's upkeep, the sky and the labels go on, so a
    // bounce or burst can be watched at a standstill.
    if (!_paused)
        _cameraX += _speed * dt;
    // The race's calls of every frame: the worlds' upkeep, the camera's zoom on the course's node, then the
    // course's offset.
    const double start = settings().timing ? threadMicroseconds() : 0;
    _terrain->updateWorld(dt, 100);
    _terrain->setScale(_zoom);
    _terrain->setOffsetX(_cameraX);
    _terrain->adjustAnimationsVisibility({_cameraX, 0});
    if (_sky) {
        // The offset is read back from the terrain, so this must follow setOffsetX(). The sky
        // moves at 6 percent of the course's offset and takes three quarters of a zoom change:
        // zoom 1 gives scale 1, zoom 2 gives 1.75.
        _sky->setOffsetX(0.06f * _terrain->offsetX());
        _sky->setScale(0.25f + 0.75f * _zoom);
    }
    if (settings().timing) {
        // Kept for visit(), which adds the draw time of the same frame to it. The boat, overlay
        // and labels below stay outside the clock.
        _updateTime = threadMicroseconds() - start;
        timeFrame();
    } else if (_sky && _sky->flashCount() != _lastFlashes) {
        _lastFlashes = _sky->flashCount();
        Log::info("course: lightning at frame %u, %zu bolt segments",
                  VLDirector::sharedDirector()->totalFrames(), _sky->currentThunderSprites().size());
    }
    floatBoat();
    if (_showOverlay)
        drawOverlay();
    showLabels();
}

// Called after the terrain has moved, and once from buildCourse() so the boat is placed before the
// first update. It does nothing without a boat.
void CourseViewerLayer::floatBoat() {
    if (!_boat || !_terrain)
        return;
    // The keel stands this far below the boat's centre; it sits a little into the water.
    const float depth = -_boat->homePosition(0, 0).y;
    const float sink = lab::points(3);
    // The hull's ends: the slope between them leans the boat.
    const float reach = _boat->contentSize().width / 2;
    const float back = _terrain->getHeightAtX(_cameraX - reach),
                front = _terrain->getHeightAtX(_cameraX + reach);
    // Adding depth puts the keel level with the water at the camera's x, and taking off sink
    // lowers it by 3 points.
    _boat->setPosition({_cameraX, _terrain->getHeightAtX(_cameraX) + depth - sink});
    // A front higher than the back gives a negative rotation. With the hull 100 points long and
    // the front 10 higher, the angle is atan2(10, 100), about 5.7 degrees, so the boat is set to
    // -5.7.
    _boat->setRotation(-std::atan2(front - back, 2 * reach) * 180 / float(M_PI));
}

// Without timing, or with a world missing, this is the plain visit. With timing the two worlds are
// left out of the normal pass and drawn once afterwards, so the clock covers their drawing and
// nothing else.
void CourseViewerLayer::visit() {
    TileWorld* first = _terrain ? _terrain->tileWorld() : nullptr;
    TileWorld* second = _terrain ? _terrain->tileWorld2() : nullptr;
    if (!settings().timing || !first || !second) {
        VLLayer::visit();
        return;
    }
    // The worlds are drawn on their own, last, under the clock; the rest of the frame as always.
    first->setVisible(false);
    second->setVisible(false);
    VLLayer::visit();
    // Shown again before their own visit below, as a hidden node draws nothing, and so that they
    // do not stay hidden after this frame.
    first->setVisible(true);
    second->setVisible(true);
    // Outside the normal pass the parents' transforms are not applied, so the layer's and then the
    // terrain's are put on the matrix stack by hand, in that order. The push and pop keep them
    // from leaking into later drawing.
    vmGLPushMatrix();
    transform();
    _terrain->transform();
    const double start = threadMicroseconds();
    first->visit();
    second->visit();
    const double drawTime = threadMicroseconds() - start;
    vmGLPopMatrix();
    _frameTimes.push_back(_updateTime + drawTime);
    if (_frameTimes.size() >= std::size_t(kTimedFrames))
        reportTiming();
}

// Called once the list holds kTimedFrames entries, so it is not empty. With 600 sorted times the
// median is entry 300 and the 99th percentile entry 594, which leaves five slower frames above it.
void CourseViewerLayer::reportTiming() {
    // Sorted in place: the list is emptied for the next round anyway.
    std::sort(_frameTimes.begin(), _frameTimes.end());
    const std::size_t n = _frameTimes.size();
    const double median = _frameTimes[n / 2];
    const double p99 = _frameTimes[std::min(n - 1, n * 99 / 100)];
    Log::info("course: the course's work of %zu frames (worlds' upkeep, offset, both worlds' draws): median "
              "%.1f us, 99th percentile %.1f us of CPU time",
              n, median, p99);
    _frameTimes.clear();
    // The plain list is empty on a track without thunder, and then there is no whole-frame line to
    // log.
    if (_plainFrames.empty())
        return;
    std::sort(_plainFrames.begin(), _plainFrames.end());
    // Flash frames are averaged, and an empty list is logged as 0 instead of dividing by zero.
    double flashSum = 0;
    for (const double time : _flashFrames)
        flashSum += time;
    Log::info("course: whole frames without a flash: median %.0f us of CPU time over %zu; with a flash: mean "
              "%.0f us over %zu",
              _plainFrames[_plainFrames.size() / 2], _plainFrames.size(),
              _flashFrames.empty() ? 0.0 : flashSum / static_cast<double>(_flashFrames.size()),
              _flashFrames.size());
    // clear() keeps the reserved capacity, which timeFrame() relies on as its limit for the next
    // round.
    _plainFrames.clear();
    _flashFrames.clear();
}

// Measures from one call to the next, so the first call only sets the clock and the flash count. A
// frame counts as a flash frame when the sky's flash count changed since the last call.
void CourseViewerLayer::timeFrame() {
    if (!_sky || !_sky->hasThunder())
        return;
    // From one update to the next: the timers (the sky's flash among them), the drawing and the actions.
    const double now = threadMicroseconds();
    const bool first = _lastFrameClock == 0;
    const double frame = now - _lastFrameClock;
    _lastFrameClock = now;
    const std::size_t flashes = _sky->flashCount();
    const bool flashed = flashes != _lastFlashes;
    _lastFlashes = flashes;
    if (first)
        return;
    if (flashed) {
        _flashFrames.push_back(frame);
        Log::info("course: a flash with %zu bolt segments; its frame took %.0f us of CPU time",
                  _sky->currentThunderSprites().size(), frame);
    } else if (_plainFrames.size() < _plainFrames.capacity()) {
        // Plain frames beyond the capacity are dropped until the next report; flash frames are all
        // kept.
        _plainFrames.push_back(frame);
    }
}

// Walks every cell of both worlds' tile layers and sorts it by the physics flag of its tile. Each
// comparison adds 0 or 1 to its counter, and a world without a tile layer is left out.
void CourseViewerLayer::logWorlds() const {
    int coins = 0, rewards = 0, obstacles = 0;
    for (const TileWorld* world : {_terrain->tileWorld(), _terrain->tileWorld2()}) {
        const FastTMXLayer* layer = world ? world->tileLayer() : nullptr;
        if (!layer)
            continue;
        for (int x = 0; x < static_cast<int>(layer->layerSize().width); ++x)
            for (int y = 0; y < static_cast<int>(layer->layerSize().height); ++y) {
                const int flag = TileCollisionInfos::getPhysicsFromGid(
                    layer->tileGIDAt({static_cast<float>(x), static_cast<float>(y)}));
                coins += flag == TileCollisionInfos::kCoin;
                rewards += TileCollisionInfos::isReward(flag);
                obstacles += flag == TileCollisionInfos::kObstacle;
            }
    }
    Log::info("course: worlds %s and %s in mode %d, guns %s: %d coins, %d rewards, %d obstacle cells",
              _terrain->tileWorld()->tileSet().c_str(), _terrain->tileWorld2()->tileSet().c_str(),
              settings().mode, settings().guns ? "on" : "off", coins, rewards, obstacles);
}

bool CourseViewerLayer::eatAt(CGPoint course) {
    const TileInfos info = _terrain->getTileInfoAtPoint(course);
    // Coins and pick-ups are taken as one run of flag values from kCoin to kLastReward; a new kind
    // outside that run could not be eaten here.
    if (info.flag < TileCollisionInfos::kCoin || info.flag > TileCollisionInfos::kLastReward)
        return false;
    // The world is looked up by the same x as the tile. _coins is not raised here: it grows
    // through addCoin(), the host's side of the terrain's interface.
    _terrain->eatCoinsAt(info, true, kCoinColour, _terrain->getWorldAtX(static_cast<int>(course.x)));
    Log::info("course: ate flag %d at cell (%.0f, %.0f), burst %d, %d coins", info.flag,
              static_cast<double>(info.pt.x), static_cast<double>(info.pt.y), _terrain->currentPartSysIdx(),
              _coins);
    return true;
}

// Converting into the terrain's space undoes scroll and zoom, so the rest works in course points.
// A pick-up takes the tap before the water does, and false leaves the touch unclaimed.
bool CourseViewerLayer::vlTouchBegan(VLTouch* touch, VLEvent*) {
    if (!_terrain)
        return false;
    const CGPoint world = VLDirector::sharedDirector()->convertToGL(touch->locationInView());
    const CGPoint course = _terrain->convertToNodeSpace(world);
    if (eatAt(course))
        return true;
    // A click in the sky is no landing.
    if (course.y > _terrain->getHeightAtX(course.x) + 8)
        return false;
    _terrain->bounceAtX(course.x, kBounceStrength);
    Log::info("course: bounce at x %.0f", static_cast<double>(course.x));
    return true;
}

void CourseViewerLayer::drawOverlay() {
    if (!_overlay)
        return;
    // The overlay is drawn anew each frame; without this the shapes of earlier frames would pile
    // up.
    _overlay->clear();
    const Terrain& terrain = *_terrain;
    const float lenght = terrain.lenght();
    const float shift = terrain.cameraShiftX();
    // The camera stands shift points from the screen's left edge, and dividing by the zoom turns
    // screen into course points. With camera 1000, shift 100, width 500 and zoom 0.5 the window is
    // 780 to 1820, including 20 spare at each side.
    const float left = _cameraX - shift / _zoom - 20;
    const float right = _cameraX + (static_cast<float>(terrain.screenW()) - shift) / _zoom + 20;
    // Sizes and spacing stay the same on screen whatever the zoom.
    const float line = 0.8f / _zoom;
    const float dot = 1.8f / _zoom;
    // Samples start at a multiple of this step, so between zoom changes the dots keep to fixed
    // places on the water instead of sliding with the camera. At zoom 0.5 the step is 20, and a
    // left edge of 785 starts at 780.
    const float step = kHeightSpacing / _zoom;

    // The heights the boats use, sampled along the window, under the outline that must run through them.
    for (float x = std::floor(left / step) * step; x <= right; x += step)
        _overlay->drawDot({x, terrain.getHeightAtX(x)}, dot, {1, 0.9f, 0.2f, 1});
    // The physics outline, in points, once for every lap in view (a lap's run-up reaches into the last).
    const b2Body* body = terrain.body();
    if (!body || !body->GetFixtureList())
        return;
    // The cast relies on the body's first fixture being a chain shape; a change to how the terrain
    // builds its body must keep that or change this.
    const auto* chain = static_cast<const b2ChainShape*>(body->GetFixtureList()->GetShape());
    const float toPoints = Box2DHelper::pixelsPerMeter();
    // floor() and not a plain cast, which would round toward zero: with a lap of 1000, a left edge
    // of -20 belongs to lap -1. A right edge of 1820 gives lap 1, and the extra one makes 2 the
    // last lap drawn.
    const auto firstLap = static_cast<int>(std::floor(left / lenght));
    const auto lastLap = static_cast<int>(std::floor(right / lenght)) + 1;
    for (int lap = firstLap; lap <= lastLap; ++lap) {
        const float offset = static_cast<float>(lap) * lenght;
        for (int i = 1; i < chain->m_count; ++i) {
            const b2Vec2 from = chain->m_vertices[i - 1], to = chain->m_vertices[i];
            const CGPoint a{from.x * toPoints + offset, from.y * toPoints};
            const CGPoint b{to.x * toPoints + offset, to.y * toPoints};
            // Skips a segment only when both its ends lie beyond the same edge, so one that
            // crosses the edge is still drawn.
            if (std::max(a.x, b.x) < left || std::min(a.x, b.x) > right)
                continue;
            _overlay->drawSegmentFrom(a, b, line, {0.9f, 0.1f, 0.9f, 1});
        }
    }
}

// Run on each update and at the end of buildCourse(). The buffer is shared by the three labels in
// turn, and snprintf cuts an overlong text to fit it.
void CourseViewerLayer::showLabels() {
    if (!_terrain || !_title)
        return;
    char text[160];
    std::snprintf(text, sizeof text, "%s   TRACK %d", Track::getTrackNameForType(_track).c_str(), _track);
    _title->setString(text);
    std::snprintf(text, sizeof text, "ZOOM %.2f   SPEED %.0f%s", static_cast<double>(_zoom),
                  static_cast<double>(_speed), _paused ? "   PAUSED" : "");
    _cameraLabel->setString(text);
    const float lenght = _terrain->lenght();
    const TileWorld* first = _terrain->tileWorld();
    const TileWorld* second = _terrain->tileWorld2();
    // Laps count from 0: at x 2500 on a course of 1000 the label says lap 2, while X shows the
    // camera's whole way and not its place within the lap. A missing world shows 0.
    std::snprintf(text, sizeof text, "LAP %d  X %.0f  LENGTH %.0f  W1 %.0f  W2 %.0f  COINS %d  BURST %d",
                  static_cast<int>(std::floor(_cameraX / lenght)), static_cast<double>(_cameraX),
                  static_cast<double>(lenght), first ? static_cast<double>(first->position().x) : 0.0,
                  second ? static_cast<double>(second->position().x) : 0.0, _coins,
                  _terrain->currentPartSysIdx());
    _details->setString(text);
}
