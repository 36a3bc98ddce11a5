#pragma once

#include "engine/core/base/VLDelegate.h"
#include "engine/core/base/VLGeometry.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/RefPtr.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <thread>
#include <vector>

class VLActionManager;
class VLDirectorDelegate;
class VLGLView;
class VLScheduler;
class VLStatsDisplay;
class VLTouchDispatcher;

// The process-wide owner of the scene stack, the running scene, the scheduler, the action manager and the
// touch dispatcher. Every scene change goes through it and takes effect at the start of the next frame.
//
// This class runs headless: a frame updates the scheduler, switches scenes and visits the tree with the
// engine's matrix stack, but draws nothing itself. The display side derives from it and fills in the
// virtual hooks: beginFrame() (make the GL context current), clearFrame(), presentFrame() (swap buffers),
// calculateDeltaTime() (from the display's timestamps), the projection, the viewport and the conversion
// between view and GL points; it drives frames by calling drawScene() from the platform's frame loop.
// Tests and fixed-step runs drive frames with stepFrame(dt) instead, which takes the time step as given.
class VLDirector : public Ref {
public:
    static constexpr int Projection2D = 0;
    static constexpr int Projection3D = 1;
    static constexpr int ProjectionCustom = 2;

    using Factory = RefPtr<VLDirector> (*)();
    using StatsFactory = RefPtr<VLStatsDisplay> (*)();
    using CachePurger = void (*)();

    VLDirector();
    ~VLDirector() override;

    // The director, created on first use by the default factory: a headless director unless the display
    // side has installed its own with setDefaultDirector before that.
    static VLDirector* sharedDirector();
    static void setDefaultDirector(Factory factory);
    // Ends and drops the shared director; the next sharedDirector() creates a fresh one.
    static void purgeSharedDirector();
    // What makes the statistics overlay: the labels live above this module, so whoever assembles the
    // engine names them here. Without one, statistics are measured but not shown.
    static void setStatsDisplayFactory(StatsFactory factory);
    // Caches of the modules above this one, emptied at `end` and, when `onMemoryWarning`, by
    // `purgeCachedData` too. Each function is registered once however often it is added.
    static void addCachePurger(CachePurger purge, bool onMemoryWarning);

    std::string description() const override;
    // The GL view drawn to; none without a display.
    virtual VLGLView* view() const { return nullptr; }

    // ---- Frames

    // One frame timed by calculateDeltaTime().
    virtual void drawScene();
    // One frame whose time step is exactly dt (never negative).
    void stepFrame(float dt);
    float deltaTime() const { return _dt; }
    std::uint32_t totalFrames() const { return _totalFrames; }
    double animationInterval() const { return _animationInterval; }
    virtual void setAnimationInterval(double interval) { _animationInterval = interval; }
    // Makes the next frame's time step 0.
    virtual void startAnimation() { _nextDeltaTimeZero = true; }
    virtual void stopAnimation() {}
    bool isAnimating() const { return _isAnimating; }
    bool nextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    void setNextDeltaTimeZero(bool zero) { _nextDeltaTimeZero = zero; }
    // Called at the start of every frame with its time step, paused or not: for work that must go on
    // whatever the scene does, such as feeding the music. An observer may add or remove observers, itself
    // included, while it runs. The number returned removes it again.
    using FrameObserver = std::function<void(float dt)>;
    std::uint64_t addFrameObserver(FrameObserver observer);
    void removeFrameObserver(std::uint64_t id);
    // Only the scheduler stops (and so every timer and action); frames, frame observers and scene changes
    // go on.
    void pause();
    void resume();
    bool isPaused() const { return _isPaused; }
    // Frames that only step: observers, the scheduler and scene changes run, nothing is drawn or presented.
    // For tools that wait for a state and read the tree; a frame observer may switch drawing back on for
    // the frame it runs in.
    void setDrawing(bool drawing) { _drawing = drawing; }
    bool drawing() const { return _drawing; }
    std::thread::id runningThread() const { return _runningThread; }

    // ---- Scenes (any node can be a scene)

    // A null scene is refused with a log line by every scene operation.
    virtual void runWithScene(VLNode* scene);
    void replaceScene(VLNode* scene);
    void pushScene(VLNode* scene);
    // Popping the last scene ends the director; popping an empty stack does nothing.
    void popScene();
    void popToRootScene() { popToSceneStackLevel(1); }
    // Level 0 ends the director; a level at or above the stack's count changes nothing.
    void popToSceneStackLevel(std::size_t level);
    // Makes the next scene the running one; called by the frame.
    void setNextScene();
    virtual void end();

    VLNode* runningScene() const { return _runningScene.get(); }
    VLNode* nextScene() const { return _nextScene.get(); }
    std::size_t sceneStackCount() const { return _scenesStack.size(); }
    bool sendCleanupToScene() const { return _sendCleanupToScene; }
    // Visited after the scene each frame.
    VLNode* notificationNode() const { return _notificationNode.get(); }
    void setNotificationNode(VLNode* node);

    // ---- Owned services

    VLScheduler* scheduler() const { return _scheduler.get(); }
    void setScheduler(VLScheduler* scheduler);
    VLActionManager* actionManager() const { return _actionManager.get(); }
    void setActionManager(VLActionManager* actionManager);
    VLTouchDispatcher* touchDispatcher() const { return _touchDispatcher.get(); }
    void setTouchDispatcher(VLTouchDispatcher* dispatcher);

    // Not owned.
    VLDirectorDelegate* delegate() const { return _delegate.get(); }
    void setDelegate(VLDelegate<VLDirectorDelegate> delegate) { _delegate = delegate; }

    // ---- Window and projection

    CGSize winSize() const { return _winSizeInPoints; }
    CGSize winSizeInPixels() const { return _winSizeInPixels; }
    float contentScaleFactor() const { return _contentScaleFactor; }
    virtual void setContentScaleFactor(float scale);
    // Takes the new window size (in points) and sets the projection again.
    virtual void reshapeProjection(CGSize size);
    int projection() const { return _projection; }
    virtual void setProjection(int projection) { _projection = projection; }
    virtual void setViewport() {}
    // The eye distance of the 3-D projection.
    float getZEye() const;
    // The colour format of the view drawn to (one of VLGLView's format names); empty without a display.
    virtual std::string viewPixelFormat() const { return {}; }
    // Between the view's points (origin top left) and GL points; zero without a display.
    virtual CGPoint convertToGL(CGPoint viewPoint) const;
    virtual CGPoint convertToUI(CGPoint glPoint) const;
    // Drops cached resources on memory pressure: the registered caches here, textures on the display side.
    virtual void purgeCachedData();

    // ---- Statistics

    bool displayStats() const { return _displayStats; }
    void setDisplayStats(bool display) { _displayStats = display; }
    float secondsPerFrame() const { return _secondsPerFrame; }
    float frameRate() const { return _frameRate; }
    VLStatsDisplay* statsDisplay() const { return _statsDisplay.get(); }
    void setStatsDisplay(VLStatsDisplay* display);
    // A fresh statistics display from the factory, replacing the one shown.
    void createStatsLabel();
    // The draw calls of the current frame: every engine draw call adds one; the statistics reset it.
    static void addDrawCalls(std::uint32_t count);
    static std::uint32_t drawCallCount();

    // ---- Older names, kept as forwarders
    [[deprecated("use isPaused")]] bool getIsPaused() const { return isPaused(); }
    [[deprecated("use setDisplayStats")]] void setDisplayFPS(bool display) { setDisplayStats(display); }

protected:
    using Clock = std::chrono::steady_clock;

    // The frame after the time step is known.
    void drawFrame();
    virtual void calculateDeltaTime();
    virtual void beginFrame() {}
    virtual void clearFrame() {}
    virtual void presentFrame() {}
    void showStats();
    void calculateMPF();
    // Runs the registered purgers of the caches above this module.
    static void purgeRegisteredCaches(bool memoryWarningOnly);
    void setDeltaTime(float dt) { _dt = dt; }
    void setAnimating(bool animating) { _isAnimating = animating; }
    void setWinSize(CGSize points, CGSize pixels);
    Clock::time_point lastUpdate() const { return _lastUpdate; }
    void setLastUpdate(Clock::time_point time) { _lastUpdate = time; }

private:
    double _animationInterval = 1.0 / 60.0;
    bool _displayStats = false;
    std::uint32_t _frames = 0;
    std::uint32_t _totalFrames = 0;
    float _secondsPerFrame = 0;
    float _accumDt = 0;
    float _frameRate = 0;
    RefPtr<VLStatsDisplay> _statsDisplay;

    bool _isPaused = false;
    bool _drawing = true;
    bool _isAnimating = false;
    RefPtr<VLNode> _runningScene;
    // The stack holds it too; kept here so that a scene popped in the same frame cannot leave it dangling.
    RefPtr<VLNode> _nextScene;
    RefPtr<VLNode> _notificationNode;
    bool _sendCleanupToScene = false;
    std::vector<RefPtr<VLNode>> _scenesStack;

    Clock::time_point _lastUpdate;
    float _dt = 0;
    bool _nextDeltaTimeZero = false;

    int _projection = Projection3D;
    VLDelegate<VLDirectorDelegate> _delegate;
    CGSize _winSizeInPoints;
    CGSize _winSizeInPixels;
    float _contentScaleFactor = 1.0f;

    struct FrameObserverEntry {
        std::uint64_t id;
        FrameObserver observer;
        bool removed;
    };
    void notifyFrameObservers();
    // A list, so that an observer added while others run moves none of them.
    std::list<FrameObserverEntry> _frameObservers;
    std::uint64_t _nextFrameObserverId = 1;
    bool _notifyingFrameObservers = false;

    std::thread::id _runningThread;
    RefPtr<VLScheduler> _scheduler;
    RefPtr<VLActionManager> _actionManager;
    RefPtr<VLTouchDispatcher> _touchDispatcher;
};
