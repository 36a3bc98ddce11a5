/*
 * Runs the frames and the scene stack of one shared director, which is made on first use. A frame
 * measures or is given its time step, notifies the observers, updates the scheduler, switches
 * scenes if asked to, then draws and presents. Scene calls change the stack at once but mostly
 * only note the next scene; the running one is swapped between the updates and the drawing, never
 * in the middle of a visit. Ending the director exits the running scene, empties the stack and
 * purges the registered caches.
 */
#include "engine/core/scene/VLDirector.h"

#include "engine/core/base/VLDescription.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/render/VLGLView.h"
#include "engine/core/render/VLMatrixStack.h"
#include "engine/core/scene/VLStatsDisplay.h"
#include "engine/core/scene/VLTransitionSceneProtocol.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/core/time/VLScheduler.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

RefPtr<VLDirector> makeHeadlessDirector() {
    return RefPtr<VLDirector>::make();
}

// What outlives a single director: the factories and cache purgers stay registered when the
// director is purged, so the next one made uses them too.
struct SharedDirector {
    RefPtr<VLDirector> director;
    VLDirector::Factory factory = &makeHeadlessDirector;
    VLDirector::StatsFactory statsFactory = nullptr;
    std::vector<std::pair<VLDirector::CachePurger, bool>> purgers;
};

// Built on the first call, so registering a factory or purger works even during static
// initialisation of other sources.
SharedDirector& shared() {
    static SharedDirector instance;
    return instance;
}

// The draw calls of the frame being drawn; drawing happens on the main thread only.
std::uint32_t frameDrawCalls = 0;

bool isTransition(const VLNode* scene) {
    return dynamic_cast<const VLTransitionSceneProtocol*>(scene) != nullptr;
}

constexpr std::size_t scenesInitialCapacity = 10;

} // namespace

VLDirector::VLDirector()
    : _lastUpdate(Clock::now()), _runningThread(std::this_thread::get_id()),
      _scheduler(RefPtr<VLScheduler>::make()), _actionManager(RefPtr<VLActionManager>::make()),
      _touchDispatcher(RefPtr<VLTouchDispatcher>::make()) {
    _scenesStack.reserve(scenesInitialCapacity);
    // Lowest priority: actions step before every other per-frame update.
    _scheduler->scheduleUpdateForTarget(_actionManager.get(), INT_MIN, false);
}

VLDirector::~VLDirector() {
    if (_scheduler && _actionManager)
        _scheduler->unscheduleUpdateForTarget(_actionManager.get());
}

// The factory is asked only when no director exists. One set later takes effect after the next
// purge.
VLDirector* VLDirector::sharedDirector() {
    SharedDirector& s = shared();
    if (!s.director)
        s.director = s.factory();
    return s.director.get();
}

void VLDirector::setDefaultDirector(Factory factory) {
    shared().factory = factory ? factory : &makeHeadlessDirector;
}

void VLDirector::purgeSharedDirector() {
    SharedDirector& s = shared();
    if (!s.director)
        return;
    // Still the shared one while it ends: the exit calls of its scenes (layers leaving the touch
    // dispatcher, transitions) reach it through sharedDirector() and must not create a fresh director.
    RefPtr<VLDirector> director = s.director;
    director->end();
    // What still runs belongs to nodes no scene holds any more (left without a cleanup): each holds the
    // action manager or the scheduler that holds it, a cycle that would keep the old world alive.
    director->actionManager()->removeAllActions();
    director->scheduler()->unscheduleAll();
    // Ending runs scene code, which may itself have changed the shared director; only the one
    // ended here is forgotten.
    if (s.director == director)
        s.director = nullptr;
}

void VLDirector::setStatsDisplayFactory(StatsFactory factory) {
    shared().statsFactory = factory;
}

// A purger is kept once. Adding it again changes nothing, not even its memory warning flag.
void VLDirector::addCachePurger(CachePurger purge, bool onMemoryWarning) {
    if (!purge)
        return;
    auto& purgers = shared().purgers;
    for (const auto& entry : purgers)
        if (entry.first == purge)
            return;
    purgers.emplace_back(purge, onMemoryWarning);
}

void VLDirector::purgeRegisteredCaches(bool memoryWarningOnly) {
    // A purge may register another cache; walk a copy.
    const auto purgers = shared().purgers;
    for (const auto& [purge, onMemoryWarning] : purgers)
        if (onMemoryWarning || !memoryWarningOnly)
            purge();
}

void VLDirector::purgeCachedData() {
    purgeRegisteredCaches(true);
}

std::string VLDirector::description() const {
    char text[96];
    std::snprintf(text, sizeof text, " | Size: %0.f x %0.f, view = ", _winSizeInPoints.width,
                  _winSizeInPoints.height);
    std::string head = vlDescribe(this);
    head.pop_back();
    return head + text + vlDescription(view()) + ">";
}

// ---- Frames

void VLDirector::drawScene() {
    calculateDeltaTime();
    drawFrame();
}

// Advances by a step the caller chooses instead of the clock; a negative one counts as zero. The
// clock is read only for the statistics, where calculateMPF measures from it.
void VLDirector::stepFrame(float dt) {
    _dt = std::max(0.0f, dt);
    _nextDeltaTimeZero = false;
    if (_displayStats)
        _lastUpdate = Clock::now();
    drawFrame();
}

void VLDirector::calculateDeltaTime() {
    const Clock::time_point now = Clock::now();
    if (_nextDeltaTimeZero) {
        _dt = 0;
        _nextDeltaTimeZero = false;
    } else {
        _dt = std::max(0.0f, std::chrono::duration<float>(now - _lastUpdate).count());
    }
    _lastUpdate = now;
}

// Ids are handed out in rising order and not reused, so an old id cannot remove a newer observer.
std::uint64_t VLDirector::addFrameObserver(FrameObserver observer) {
    const std::uint64_t id = _nextFrameObserverId++;
    _frameObservers.push_back({id, std::move(observer), false});
    return id;
}

void VLDirector::removeFrameObserver(std::uint64_t id) {
    for (auto it = _frameObservers.begin(); it != _frameObservers.end(); ++it) {
        if (it->id != id)
            continue;
        // One that is running (or may be, further up the stack) is only marked, and goes after the round.
        if (_notifyingFrameObservers)
            it->removed = true;
        else
            _frameObservers.erase(it);
        return;
    }
}

// A nested call returns at once, so observers are not run within their own round. An observer
// removed during the round is skipped if its turn has not come, and erased at the end; one added
// during it joins the end of the list and is still called.
void VLDirector::notifyFrameObservers() {
    if (_frameObservers.empty() || _notifyingFrameObservers)
        return;
    _notifyingFrameObservers = true;
    for (FrameObserverEntry& entry : _frameObservers)
        if (!entry.removed)
            entry.observer(_dt);
    _notifyingFrameObservers = false;
    _frameObservers.remove_if([](const FrameObserverEntry& entry) { return entry.removed; });
}

void VLDirector::drawFrame() {
    beginFrame();
    notifyFrameObservers();
    // A pause stops only the scheduler; observers, scene changes and drawing go on.
    if (!_isPaused)
        _scheduler->update(_dt);
    // With drawing off, scene changes still happen and the frame is counted, but nothing is
    // cleared, visited or presented.
    if (!_drawing) {
        if (_nextScene)
            setNextScene();
        ++_totalFrames;
        return;
    }
    clearFrame();
    // Scene changes asked for during the last frame (or the updates just run) take effect here.
    if (_nextScene)
        setNextScene();
    vmGLPushMatrix();
    if (_runningScene)
        _runningScene->visit();
    if (_notificationNode)
        _notificationNode->visit();
    if (_displayStats)
        showStats();
    vmGLPopMatrix();
    ++_totalFrames;
    presentFrame();
    if (_displayStats)
        calculateMPF();
}

void VLDirector::pause() {
    _isPaused = true;
}

void VLDirector::resume() {
    if (!_isPaused)
        return;
    // Restarts the clock, so that time spent paused without frames does not arrive as one big
    // step.
    _lastUpdate = Clock::now();
    _isPaused = false;
    _dt = 0;
}

// ---- Scenes

void VLDirector::runWithScene(VLNode* scene) {
    if (!scene) {
        platform::Log::warning("VLDirector::runWithScene: no scene given");
        return;
    }
    pushScene(scene);
    startAnimation();
}

// The old scene runs on until the next frame. If this is called twice before then, only the second
// scene is ever entered.
void VLDirector::replaceScene(VLNode* scene) {
    if (!scene) {
        platform::Log::warning("VLDirector::replaceScene: no scene given");
        return;
    }
    _sendCleanupToScene = true;
    // With nothing on the stack there is no top to replace: the scene becomes the only one.
    if (_scenesStack.empty())
        _scenesStack.emplace_back(scene);
    else
        _scenesStack.back() = scene;
    _nextScene = scene;
}

void VLDirector::pushScene(VLNode* scene) {
    if (!scene) {
        platform::Log::warning("VLDirector::pushScene: no scene given");
        return;
    }
    // The scene below stays on the stack to be returned to, so it is exited without a cleanup.
    _sendCleanupToScene = false;
    _scenesStack.emplace_back(scene);
    _nextScene = scene;
}

void VLDirector::popScene() {
    if (_scenesStack.empty()) {
        platform::Log::warning("VLDirector::popScene: no scene to pop");
        return;
    }
    // The popped scene, if running, is still held by _runningScene until setNextScene exits it and
    // cleans it up. Popping the last scene ends the director instead.
    _scenesStack.pop_back();
    if (_scenesStack.empty()) {
        end();
        return;
    }
    _sendCleanupToScene = true;
    _nextScene = _scenesStack.back();
}

// The level is the number of scenes to keep: from a stack of four, level 2 drops the top two.
// Level 0 ends the director, and a level at or above the stack's size does nothing.
void VLDirector::popToSceneStackLevel(std::size_t level) {
    if (level == 0) {
        end();
        return;
    }
    if (level >= _scenesStack.size())
        return;
    while (_scenesStack.size() > level) {
        RefPtr<VLNode> current = std::move(_scenesStack.back());
        _scenesStack.pop_back();
        if (current->isRunning()) {
            current->onExitTransitionDidStart();
            current->onExit();
        }
        current->cleanup();
    }
    _nextScene = _scenesStack.back();
    // The dropped scenes had their cleanup in the loop above, so setNextScene must not repeat it.
    _sendCleanupToScene = false;
}

// Transitions take over part of the work. Going from scene A through transition T to scene B, the
// first switch enters T but leaves A's exit to it; the second exits T and does not enter B, which
// T must have done by then.
void VLDirector::setNextScene() {
    if (!_nextScene)
        return;
    const bool runningIsTransition = _runningScene && isTransition(_runningScene.get());
    const bool newIsTransition = isTransition(_nextScene.get());
    if (!newIsTransition && _runningScene) {
        // A scene that a pop to a stack level has already exited is not exited twice.
        if (_runningScene->isRunning()) {
            _runningScene->onExitTransitionDidStart();
            _runningScene->onExit();
        }
        if (_sendCleanupToScene)
            _runningScene->cleanup();
    }
    _runningScene = std::move(_nextScene);
    _nextScene = nullptr;
    if (!runningIsTransition) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

void VLDirector::end() {
    _touchDispatcher->removeAllDelegates();
    // Moved out first, so exit calls that look at the director no longer find a running scene.
    if (RefPtr<VLNode> running = std::move(_runningScene)) {
        if (running->isRunning()) {
            running->onExitTransitionDidStart();
            running->onExit();
        }
        running->cleanup();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;
    std::vector<RefPtr<VLNode>> stack;
    // The scenes are released from a local copy; anything their destructors ask of the director
    // sees an empty stack.
    stack.swap(_scenesStack);
    stack.clear();
    _scenesStack.reserve(scenesInitialCapacity);
    stopAnimation();
    _statsDisplay = nullptr;
    _delegate = nullptr;
    // Comes last, when the director has let go of its scenes and statistics display, and purges
    // every registered cache, not only those for memory warnings.
    purgeRegisteredCaches(false);
}

void VLDirector::setNotificationNode(VLNode* node) {
    _notificationNode = node;
}

// ---- Owned services

void VLDirector::setScheduler(VLScheduler* scheduler) {
    if (scheduler)
        _scheduler = scheduler;
}

void VLDirector::setActionManager(VLActionManager* actionManager) {
    if (actionManager)
        _actionManager = actionManager;
}

void VLDirector::setTouchDispatcher(VLTouchDispatcher* dispatcher) {
    if (dispatcher)
        _touchDispatcher = dispatcher;
}

// ---- Window and projection

void VLDirector::setWinSize(CGSize points, CGSize pixels) {
    _winSizeInPoints = points;
    _winSizeInPixels = pixels;
}

void VLDirector::setContentScaleFactor(float scale) {
    if (scale == _contentScaleFactor)
        return;
    // Points stay and pixels follow: 480 x 320 points at factor 2 are 960 x 640 pixels. The
    // projection is set again afterwards, so it sees the new size.
    _contentScaleFactor = scale;
    _winSizeInPixels = {_winSizeInPoints.width * scale, _winSizeInPoints.height * scale};
    setProjection(_projection);
}

void VLDirector::reshapeProjection(CGSize size) {
    _winSizeInPoints = _winSizeInPixels = size;
    setProjection(_projection);
}

// The distance depends on the height in points: 320 pixels at factor 1 and 640 at factor 2 both
// give about 276.7.
float VLDirector::getZEye() const {
    return _winSizeInPixels.height / 1.1566f / _contentScaleFactor;
}

CGPoint VLDirector::convertToGL(CGPoint) const {
    return {};
}

CGPoint VLDirector::convertToUI(CGPoint) const {
    return {};
}

// ---- Statistics

void VLDirector::setStatsDisplay(VLStatsDisplay* display) {
    _statsDisplay = display;
}

void VLDirector::createStatsLabel() {
    // The old display goes first, so that the new one can take over its resources.
    _statsDisplay = nullptr;
    if (StatsFactory factory = shared().statsFactory)
        _statsDisplay = factory();
}

void VLDirector::addDrawCalls(std::uint32_t count) {
    frameDrawCalls += count;
}

std::uint32_t VLDirector::drawCallCount() {
    return frameDrawCalls;
}

// The rate is averaged over a little more than 0.1 seconds: four frames of 0.03 seconds give 4 /
// 0.12, about 33. The draw calls shown are those of the current frame alone. The counter is reset
// after the display has drawn, so its own calls do not count towards the next frame.
void VLDirector::showStats() {
    ++_frames;
    _accumDt += _dt;
    if (_accumDt > 0.1f) {
        _frameRate = static_cast<float>(_frames) / _accumDt;
        _frames = 0;
        _accumDt = 0;
        if (_statsDisplay)
            _statsDisplay->refresh(_frameRate, _secondsPerFrame, frameDrawCalls);
    }
    if (_statsDisplay)
        _statsDisplay->draw();
    frameDrawCalls = 0;
}

// Time from the frame's start until after it was presented. As showStats ran earlier in the frame,
// the value appears in a later refresh.
void VLDirector::calculateMPF() {
    _secondsPerFrame = std::chrono::duration<float>(Clock::now() - _lastUpdate).count();
}
